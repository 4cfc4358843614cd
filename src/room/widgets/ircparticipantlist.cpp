#include "room/widgets/ircparticipantlist.h"

#include "room/irc/ircformatting.h"
#include "room/irc/ircsession.h"

#include <QElapsedTimer>

IrcParticipantList::IrcParticipantList(const IrcSession &session, QWidget *parent)
    : QListWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("participants"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    m_fillTimer.setSingleShot(true);
    connect(&m_fillTimer, &QTimer::timeout, this, [this] { fill(kFillSliceMs); });
}

std::optional<qint32> IrcParticipantList::selectedMember() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.first()->data(Qt::UserRole).toInt();
}

bool IrcParticipantList::selectMember(qint32 participant)
{
    QListWidgetItem *item = itemFor(participant);
    if (!item)
        return false;
    setCurrentItem(item);
    item->setSelected(true);
    return true;
}

QListWidgetItem *IrcParticipantList::itemFor(qint32 participant)
{
    if (!m_waiting.isEmpty())
        fill(-1);
    return m_items.value(participant);
}

void IrcParticipantList::addMember(qint32 participant)
{
    m_waiting.append(participant);
    if (!m_fillTimer.isActive())
        m_fillTimer.start(0);
}

void IrcParticipantList::removeMember(qint32 participant)
{
    QListWidgetItem *item = m_items.take(participant);
    if (!item) {
        m_waiting.removeOne(participant);
        return;
    }
    const bool wasSelected = item->isSelected();
    delete item;
    // The selection never passes on to a neighbour by itself.
    if (wasSelected)
        clearSelection();
}

void IrcParticipantList::clearMembers()
{
    m_fillTimer.stop();
    m_waiting.clear();
    m_items.clear();
    clear();
}

// Lists announced members until budgetMs has passed (all of them for a negative budget), in
// the order they came, with the view's updates held back meanwhile; what is left waits for the
// next turn of the event loop.
void IrcParticipantList::fill(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    qsizetype done = 0;
    while (done < m_waiting.size() && (budgetMs < 0 || clock.elapsed() < budgetMs)) {
        const qint32 participant = m_waiting.at(done++);
        if (m_items.contains(participant) || !m_session.participant(participant))
            continue;
        auto *item = new QListWidgetItem;
        item->setData(Qt::UserRole, participant);
        refreshItem(item, participant);
        addItem(item);
        m_items.insert(participant, item);
    }
    m_waiting.remove(0, done);
    setUpdatesEnabled(updates);
    if (m_waiting.isEmpty())
        m_fillTimer.stop();
    else if (!m_fillTimer.isActive())
        m_fillTimer.start(0);
}

void IrcParticipantList::refreshMember(qint32 participant)
{
    // A member still waiting to be listed is shown as he is by then.
    if (QListWidgetItem *item = m_items.value(participant))
        refreshItem(item, participant);
}

void IrcParticipantList::refreshItem(QListWidgetItem *item, qint32 participant)
{
    const std::optional<IrcSession::Participant> p = m_session.participant(participant);
    if (!p)
        return;
    item->setText(p->prefixes.left(1) + IrcFormatting::strip(p->nick));
    QFont itemFont = font();
    itemFont.setItalic(p->ignored);
    itemFont.setBold(p->id == m_session.ownParticipantId());
    item->setFont(itemFont);
    // A tool tip that looks like markup is shown as markup: the nickname, from outside, is escaped
    // inside a paragraph, so that it always shows as typed.
    const QString tip = p->ignored ? tr("%1 (ignored)").arg(p->nick) : p->nick;
    item->setToolTip(QStringLiteral("<p>%1</p>").arg(tip.toHtmlEscaped()));
}
