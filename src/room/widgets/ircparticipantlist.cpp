#include "room/widgets/ircparticipantlist.h"

#include "room/irc/ircformatting.h"
#include "room/irc/ircsession.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>

namespace {
// The side of a mark before a member's name, in pixels of the layout.
constexpr int kMarkPixels = 10;

QPixmap drawMark(IrcParticipantList::Mark mark, int scale)
{
    using Mark = IrcParticipantList::Mark;
    QPixmap pixmap(kMarkPixels * scale, kMarkPixels * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(1, 1, kMarkPixels - 2, kMarkPixels - 2);
    switch (mark) {
    case Mark::None:
        break;
    case Mark::White:
        // Outlined, so that it shows on the pane's light and dark colours alike.
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
        p.setBrush(Qt::white);
        p.drawEllipse(disc);
        break;
    case Mark::Black:
        p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
        p.setBrush(Qt::black);
        p.drawEllipse(disc);
        break;
    case Mark::Watching: {
        // An eye: two arcs and the pupil.
        const qreal w = kMarkPixels, h = kMarkPixels;
        QPainterPath eye;
        eye.moveTo(0.5, h / 2);
        eye.quadTo(w / 2, -0.5, w - 0.5, h / 2);
        eye.quadTo(w / 2, h + 0.5, 0.5, h / 2);
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
        p.setBrush(Qt::white);
        p.drawPath(eye);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x30, 0x30, 0x30));
        p.drawEllipse(QPointF(w / 2, h / 2), 1.8, 1.8);
        break;
    }
    }
    return pixmap;
}
} // namespace

QIcon IrcParticipantList::markIcon(Mark mark)
{
    QIcon icon;
    for (int scale : {1, 2, 3})
        icon.addPixmap(drawMark(mark, scale));
    return icon;
}

IrcParticipantList::IrcParticipantList(const IrcSession &session, QWidget *parent)
    : QListWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("participants"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setIconSize(QSize(kMarkPixels, kMarkPixels));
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

void IrcParticipantList::setPlayers(qint32 white, qint32 black)
{
    if (white == m_white && black == m_black)
        return;
    m_white = white;
    m_black = black;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        refreshItem(it.value(), it.key());
}

IrcParticipantList::Mark IrcParticipantList::markOf(qint32 participant) const
{
    if (participant == m_white && m_white > 0)
        return Mark::White;
    if (participant == m_black && m_black > 0)
        return Mark::Black;
    return m_white > 0 || m_black > 0 ? Mark::Watching : Mark::None;
}

std::optional<qint32> IrcParticipantList::memberAt(const QPoint &viewportPoint) const
{
    const QListWidgetItem *item = itemAt(viewportPoint);
    if (!item)
        return std::nullopt;
    return item->data(Qt::UserRole).toInt();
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
    const QString shown = p->prefixes.left(1) + IrcFormatting::strip(p->nick);
    item->setText(shown);
    QFont itemFont = font();
    itemFont.setItalic(p->ignored);
    itemFont.setBold(p->id == m_session.ownParticipantId());
    item->setFont(itemFont);
    // A tool tip that looks like markup is shown as markup: the nickname, from outside, is escaped
    // inside a paragraph, so that it always shows as typed.
    QString tip = p->ignored ? tr("%1 (ignored)").arg(p->nick) : p->nick;
    // The mark, and what a screen reader says for it.
    static const QIcon marks[] = {markIcon(Mark::None), markIcon(Mark::White),
                                  markIcon(Mark::Black), markIcon(Mark::Watching)};
    const Mark mark = markOf(participant);
    item->setIcon(marks[int(mark)]);
    QString role;
    switch (mark) {
    case Mark::None:
        break;
    case Mark::White:
        role = tr("plays white");
        break;
    case Mark::Black:
        role = tr("plays black");
        break;
    case Mark::Watching:
        role = tr("watches");
        break;
    }
    if (role.isEmpty()) {
        item->setData(Qt::AccessibleTextRole, QVariant());
    } else {
        item->setData(Qt::AccessibleTextRole, tr("%1, %2").arg(shown, role));
        tip = tr("%1, %2").arg(tip, role);
    }
    item->setToolTip(QStringLiteral("<p>%1</p>").arg(tip.toHtmlEscaped()));
}
