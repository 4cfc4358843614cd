#include "room/widgets/ircchatcontrol.h"

#include "room/irc/ircformatting.h"
#include "room/irc/ircsession.h"
#include "room/irc/nickname.h"
#include "room/irc/roompath.h"
#include "room/widgets/logindialog.h"
#include "toolkit/olecolor.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The pane sits at the bottom of a fixed window: 6450 x 1560 twips.
constexpr QSize kPaneSize(430, 104);
constexpr int kListWidth = 104;
constexpr int kMaxHistoryBlocks = 2000;
constexpr int kMaxInputLength = 2000;
// The longest the participant list fills in one turn of the event loop: a frame then waits at
// most this long for it.
constexpr int kListFillSliceMs = 15;
// How long a pane line waits at most for the window to paint it.
constexpr int kPendingLinesMs = 50;

// Formatting codes and other control characters, which only rich text can render.
bool hasFormattingCodes(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// The words of a pane line: a lead in bold (one's own nick), then the rest in one look. As plain
// text, or as HTML when the network text needs rich text to show its formatting.
struct Sentence
{
    enum class Look { Plain, Bold, Italic };
    QString boldLead;
    QString text;
    Look look = Look::Plain;
};

Sentence sentence(const IrcPaneLine &line, bool html)
{
    using Kind = IrcPaneLine::Kind;
    using Look = Sentence::Look;
    // The sentence's own words are escaped before the names and the text go in.
    auto words = [html](const QString &pattern) { return html ? pattern.toHtmlEscaped() : pattern; };
    auto name = [html](const QString &nick) {
        const QString plain = IrcFormatting::strip(nick);
        return html ? plain.toHtmlEscaped() : plain;
    };
    const QString nick = name(line.nick);
    const QString other = name(line.other);
    const QString text = html ? IrcFormatting::toHtml(line.text) : line.text;
    const QString reason = line.text.isEmpty() ? QString() : words(QStringLiteral(" (%1)")).arg(text);
    switch (line.kind) {
    case Kind::Message:
        if (line.own)
            return {words(QStringLiteral("<%1>")).arg(nick), u' ' + text};
        return {{}, words(QStringLiteral("<%1> %2")).arg(nick, text)};
    case Kind::Action:
        return {{}, words(QStringLiteral("* %1 %2")).arg(nick, text)};
    case Kind::Notice:
        return {{}, words(QStringLiteral("-%1- %2")).arg(nick, text)};
    case Kind::WhisperIn:
        return {{}, words(QStringLiteral("*%1* %2")).arg(nick, text), Look::Italic};
    case Kind::WhisperOut:
        return {{}, words(QStringLiteral("-> *%1* %2")).arg(other, text), Look::Italic};
    case Kind::ActionIn:
        return {{}, words(IrcChatControl::tr("* %1 %2 (private)")).arg(nick, text), Look::Italic};
    case Kind::Join:
        return {{}, words(IrcChatControl::tr("%1 joined")).arg(nick)};
    case Kind::Part:
        return {{}, words(IrcChatControl::tr("%1 left%2")).arg(nick, reason)};
    case Kind::Quit:
        return {{}, words(IrcChatControl::tr("%1 quit%2")).arg(nick, reason)};
    case Kind::NickChange:
        return {{}, line.own ? words(IrcChatControl::tr("You are now known as %1")).arg(other)
                             : words(IrcChatControl::tr("%1 is now known as %2")).arg(nick, other)};
    case Kind::Topic:
        if (line.nick.isEmpty())
            return {{}, line.text.isEmpty() ? words(IrcChatControl::tr("No topic is set"))
                                            : words(IrcChatControl::tr("Topic: %1")).arg(text)};
        return {{}, words(IrcChatControl::tr("%1 set the topic: %2")).arg(nick, text)};
    case Kind::Kick:
        return {{}, words(IrcChatControl::tr("%1 removed %2 from the room%3")).arg(nick, other, reason)};
    case Kind::Mode:
        return {{}, words(IrcChatControl::tr("%1 set mode %2")).arg(nick, text)};
    case Kind::Info:
        return {{}, text};
    case Kind::Error:
        return {{}, text, Look::Bold};
    }
    return {{}, text};
}

} // namespace

IrcChatControl::IrcChatControl(QWidget *parent)
    : ChatControl(parent)
    , m_session(new IrcSession(this))
    , m_splitter(new QSplitter(Qt::Horizontal, this))
    , m_history(new QTextBrowser)
    , m_input(new QLineEdit)
    , m_list(new QListWidget)
    , m_backColor(palette().color(QPalette::Base))
{
    m_history->setObjectName(QStringLiteral("history"));
    m_history->setOpenLinks(false);
    m_history->setOpenExternalLinks(false);
    m_history->setUndoRedoEnabled(false);
    m_history->document()->setMaximumBlockCount(kMaxHistoryBlocks);
    m_history->document()->setDocumentMargin(2);
    m_history->setFocusPolicy(Qt::ClickFocus);
    m_history->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_history->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_history, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu *menu = m_history->createStandardContextMenu(at);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        QAction *login = menu->addAction(tr("Log In to an Account..."), this, [this] { askForLogin({}, false); });
        login->setObjectName(QStringLiteral("loginAction"));
        menu->popup(m_history->viewport()->mapToGlobal(at));
    });

    m_input->setObjectName(QStringLiteral("input"));
    m_input->setMaxLength(kMaxInputLength);
    m_input->setPlaceholderText(tr("Type a message; Enter sends it to the room"));
    m_input->setClearButtonEnabled(false);

    m_list->setObjectName(QStringLiteral("participants"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setToolTip(tr("Participants; select one for the room tools"));

    // For screen readers: what each part is.
    m_history->setAccessibleName(tr("Conversation"));
    m_input->setAccessibleName(tr("Message to the room"));
    m_input->setAccessibleDescription(m_input->placeholderText());
    m_list->setAccessibleName(tr("Participants"));
    m_list->setAccessibleDescription(m_list->toolTip());

    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(1);
    leftLayout->addWidget(m_history, 1);
    leftLayout->addWidget(m_input);

    m_splitter->addWidget(left);
    m_splitter->addWidget(m_list);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(3);
    m_splitter->setSizes({kPaneSize.width() - kListWidth, kListWidth});

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    setFocusProxy(m_input);

    connect(m_input, &QLineEdit::returnPressed, this, &IrcChatControl::submitInput);
    m_fillTimer.setSingleShot(true);
    connect(&m_fillTimer, &QTimer::timeout, this, [this] { fillList(kListFillSliceMs); });
    // The most a line waits for the window to paint: a hidden pane, or a window that holds its
    // paints while a room is entered, still takes its lines in.
    m_pendingTimer.setSingleShot(true);
    m_pendingTimer.setInterval(kPendingLinesMs);
    connect(&m_pendingTimer, &QTimer::timeout, this, &IrcChatControl::showPendingLines);

    connect(m_session, &IrcSession::stateChanged, this, &ChatControl::StateChanged);
    connect(m_session, &IrcSession::entryReset, this, [this] {
        clearList();
        emit EntryReset();
    });
    connect(m_session, &IrcSession::participantAdded, this,
            [this](qint32 id, const QString &nick, const QString &prefixes) {
                addListItem(id);
                emit ParticipantAdded(id, nick, QVariant(prefixes));
            });
    connect(m_session, &IrcSession::participantRemoved, this, [this](qint32 id) {
        removeListItem(id);
        emit ParticipantRemoved(id);
    });
    connect(m_session, &IrcSession::netsplitBegan, this, &ChatControl::NetsplitBegan);
    connect(m_session, &IrcSession::netsplitHealed, this, &ChatControl::NetsplitHealed);
    connect(m_session, &IrcSession::gameDataBlockedChanged, this, &ChatControl::GameDataBlockedChanged);
    connect(m_session, &IrcSession::dataRefused, this, &ChatControl::DataRefused);
    connect(m_session, &IrcSession::participantChanged, this, &IrcChatControl::refreshListItem);
    connect(m_session, &IrcSession::participantsCleared, this, &IrcChatControl::clearList);
    connect(m_session, &IrcSession::roomEntered, this, &ChatControl::RoomEntered);
    connect(m_session, &IrcSession::dataReceived, this,
            [this](qint32 sender, const DataValue &value, qint16 scope) {
                emit DataReceived(sender, value, QVariant(scope));
            });
    connect(m_session, &IrcSession::topicChanged, this, &ChatControl::TopicChanged);
    connect(m_session, &IrcSession::realNameReceived, this, &ChatControl::RealNameReceived);
    connect(m_session, &IrcSession::paneLine, this, &IrcChatControl::appendLine);
    connect(m_session, &IrcSession::ended, this, [this](Irc::EndReason reason) { onEnded(int(reason)); });

    applyColours();
}

IrcChatControl::~IrcChatControl()
{
    // The session goes with its parent; its signals must not reach half-destroyed widgets.
    m_session->disconnect(this);
}

QSize IrcChatControl::sizeHint() const
{
    return kPaneSize;
}

QSize IrcChatControl::minimumSizeHint() const
{
    return {200, 60};
}

// Reads

std::optional<qint16> IrcChatControl::ConnectionState() const
{
    return m_session->state();
}

std::optional<qint32> IrcChatControl::ParticipantCount() const
{
    return m_session->participantCount();
}

std::optional<qint32> IrcChatControl::OwnParticipantID() const
{
    return m_session->ownParticipantId();
}

std::optional<QString> IrcChatControl::UserName() const
{
    return m_session->nickname();
}

std::optional<QString> IrcChatControl::RoomPath() const
{
    return m_session->roomPath();
}

std::optional<QString> IrcChatControl::Topic() const
{
    return m_session->topic();
}

// Calls

bool IrcChatControl::SetTopic(const QString &topic)
{
    return m_session->setTopic(topic);
}

bool IrcChatControl::SetBackColor(qint32 colour)
{
    // &H00BBGGRR only; system colours (high byte set) have no meaning here.
    if (quint32(colour) & 0xFF000000u)
        return false;
    m_backColor = OleColor::toQColor(quint32(colour));
    applyColours();
    return true;
}

void IrcChatControl::applyColours()
{
    // Text stays readable on the dark state colours as well as on light ones.
    const QColor text = m_backColor.lightnessF() < 0.45 ? QColor(Qt::white) : QColor(Qt::black);
    for (QWidget *w : {static_cast<QWidget *>(m_history), static_cast<QWidget *>(m_list)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, m_backColor);
        p.setColor(QPalette::Window, m_backColor);
        p.setColor(QPalette::Text, text);
        w->setPalette(p);
    }
    QPalette own = palette();
    own.setColor(QPalette::Window, m_backColor);
    setPalette(own);
    setAutoFillBackground(true);
}

bool IrcChatControl::RequestRealName(qint32 participant, const QString &alias, bool wait,
                                     QString &realName)
{
    Q_UNUSED(wait);
    realName.clear();
    QString nick;
    if (participant == ParticipantRef::ByAlias) {
        nick = alias;
    } else {
        const std::optional<qint32> id = resolveParticipant(participant);
        if (!id) {
            if (participant == ParticipantRef::Selected)
                info(tr("Select a participant in the list first."));
            return false;
        }
        nick = m_session->participant(*id)->nick;
    }
    if (nick.isEmpty())
        return false;
    return m_session->requestRealName(nick);
}

bool IrcChatControl::ClearHistory()
{
    m_pendingLines.clear();
    m_history->clear();
    return true;
}

bool IrcChatControl::EnterRoom(const QString &roomPath, const QString &password,
                               const QString &alias, const QString &access, qint16 flags,
                               qint16 mode)
{
    Q_UNUSED(access);
    Q_UNUSED(flags);
    Q_UNUSED(mode);
    return m_session->enterRoom(roomPath, alias, password);
}

void IrcChatControl::onEnded(int reason)
{
    using R = Irc::EndReason;
    switch (R(reason)) {
    case R::RegisteredNickNeeded:
        if (!m_session->hasLogin())
            askForLogin(tr("%1 lets in only people logged in to an account.").arg(m_session->channel()), true);
        break;
    case R::LoginFailed:
    case R::LoginNotOffered:
    case R::LoginNeedsSecureLink:
        // The next entry goes without it, unless another is given.
        m_session->setLogin({});
        info(tr("Type /login to give an account again, or enter without one."));
        break;
    default:
        break;
    }
}

LoginDialog *IrcChatControl::loginDialog() const
{
    return m_loginDialog;
}

void IrcChatControl::askForLogin(const QString &why, bool reenter)
{
    delete m_loginDialog;
    const RoomPathResult path = parseRoomPath(m_session->roomPath());
    const QString host = path.status == RoomPathStatus::Ok ? path.path.host : tr("the server");
    m_loginDialog = new LoginDialog(host, why, this);
    connect(m_loginDialog, &LoginDialog::loginChosen, this, [this, reenter](const IrcLogin &login) {
        m_session->setLogin(login);
        if (reenter && m_session->state() == ChatState::Disconnected && !m_session->roomPath().isEmpty()) {
            m_session->enterAgain();
            return;
        }
        info(m_session->state() == ChatState::Disconnected
                 ? tr("You will log in to %1 when you enter a room.").arg(login.account)
                 : tr("You will log in to %1 the next time you enter a room.").arg(login.account));
    });
    m_loginDialog->open();
}

bool IrcChatControl::CancelEntering()
{
    return m_session->cancelEntering();
}

bool IrcChatControl::ExitRoom()
{
    return m_session->exitRoom();
}

bool IrcChatControl::SetParticipantMode(qint32 participant, qint16 kind, qint16 mode)
{
    if (kind == ParticipantMode::Whispers) {
        const bool known =
            mode == ParticipantMode::RefuseWhispers || mode == ParticipantMode::Off;
        if (participant != m_session->ownParticipantId() || !known)
            return false;
        const bool refuse = mode == ParticipantMode::RefuseWhispers;
        if (refuse != m_session->refusesWhispers()) {
            m_session->setRefuseWhispers(refuse);
            info(refuse ? tr("Whispers to you are now refused.")
                        : tr("Whispers to you are accepted again."));
        }
        return true;
    }
    if (kind == ParticipantMode::Ignore
        && (mode == ParticipantMode::Ignored || mode == ParticipantMode::Off)) {
        const std::optional<qint32> id = resolveParticipant(participant);
        if (!id) {
            if (participant == ParticipantRef::Selected)
                info(tr("Select a participant in the list first."));
            return false;
        }
        return m_session->setIgnored(*id, mode == ParticipantMode::Ignored);
    }
    return false;
}

bool IrcChatControl::SendData(qint32 recipient, qint16 scope, const DataValue &data)
{
    if (scope == DataScope::Room)
        return m_session->sendData(ParticipantRef::WholeRoom, data);
    if (scope != DataScope::Participant)
        return false;
    const std::optional<qint32> id = resolveParticipant(recipient);
    return id && m_session->sendData(*id, data);
}

// Beyond the boundary

void IrcChatControl::addCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_session->addCaCertificates(certificates);
}

bool IrcChatControl::setRealName(const QString &realName)
{
    return m_session->setRealName(realName);
}

std::optional<qint32> IrcChatControl::selectedParticipant() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.first()->data(Qt::UserRole).toInt();
}

bool IrcChatControl::selectParticipant(qint32 participant)
{
    QListWidgetItem *item = itemFor(participant);
    if (!item)
        return false;
    m_list->setCurrentItem(item);
    item->setSelected(true);
    return true;
}

std::optional<qint32> IrcChatControl::resolveParticipant(qint32 participant) const
{
    const std::optional<qint32> id = participant == ParticipantRef::Selected
        ? selectedParticipant()
        : (participant > 0 ? std::optional<qint32>(participant) : std::nullopt);
    if (!id || !m_session->participant(*id))
        return std::nullopt;
    return id;
}

QString IrcChatControl::historyText() const
{
    showPendingLines();
    return m_history->toPlainText();
}

// Participant list

QListWidgetItem *IrcChatControl::itemFor(qint32 participant)
{
    // Whoever asks for an item (a selection, say) finds every announced member listed.
    if (!m_pendingItems.isEmpty())
        fillList(-1);
    return m_items.value(participant);
}

void IrcChatControl::addListItem(qint32 participant)
{
    m_pendingItems.append(participant);
    if (!m_fillTimer.isActive())
        m_fillTimer.start(0);
}

void IrcChatControl::removeListItem(qint32 participant)
{
    QListWidgetItem *item = m_items.take(participant);
    if (!item) {
        m_pendingItems.removeOne(participant);
        return;
    }
    const bool wasSelected = item->isSelected();
    delete item;
    // The selection never passes on to a neighbour by itself.
    if (wasSelected)
        m_list->clearSelection();
}

void IrcChatControl::clearList()
{
    m_fillTimer.stop();
    m_pendingItems.clear();
    m_items.clear();
    m_list->clear();
}

// Lists announced members until budgetMs has passed (all of them for a negative budget), in
// the order they came, with the view's updates held back meanwhile; what is left waits for the
// next turn of the event loop.
void IrcChatControl::fillList(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    const bool updates = m_list->updatesEnabled();
    m_list->setUpdatesEnabled(false);
    qsizetype done = 0;
    while (done < m_pendingItems.size() && (budgetMs < 0 || clock.elapsed() < budgetMs)) {
        const qint32 participant = m_pendingItems.at(done++);
        if (m_items.contains(participant) || !m_session->participant(participant))
            continue;
        auto *item = new QListWidgetItem;
        item->setData(Qt::UserRole, participant);
        refreshItem(item, participant);
        m_list->addItem(item);
        m_items.insert(participant, item);
    }
    m_pendingItems.remove(0, done);
    m_list->setUpdatesEnabled(updates);
    if (m_pendingItems.isEmpty())
        m_fillTimer.stop();
    else if (!m_fillTimer.isActive())
        m_fillTimer.start(0);
}

void IrcChatControl::refreshListItem(qint32 participant)
{
    // A member still waiting to be listed is shown as he is by then.
    if (QListWidgetItem *item = m_items.value(participant))
        refreshItem(item, participant);
}

void IrcChatControl::refreshItem(QListWidgetItem *item, qint32 participant)
{
    const std::optional<IrcSession::Participant> p = m_session->participant(participant);
    if (!p)
        return;
    item->setText(p->prefixes.left(1) + IrcFormatting::strip(p->nick));
    QFont font = m_list->font();
    font.setItalic(p->ignored);
    font.setBold(p->id == m_session->ownParticipantId());
    item->setFont(font);
    // A tool tip that looks like markup is shown as markup: the nickname, from outside, is escaped
    // inside a paragraph, so that it always shows as typed.
    const QString tip = p->ignored ? tr("%1 (ignored)").arg(p->nick) : p->nick;
    item->setToolTip(QStringLiteral("<p>%1</p>").arg(tip.toHtmlEscaped()));
}

// History

void IrcChatControl::info(const QString &sentence)
{
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::Info;
    line.text = sentence;
    appendLine(line);
}

bool IrcChatControl::StopReconnecting()
{
    return m_session->isWaitingToReconnect() && m_session->cancelEntering();
}

QString IrcChatControl::GameDataBlockedReason() const
{
    return m_session->gameDataBlockedReason();
}

bool IrcChatControl::ShowNotice(const QString &text)
{
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::Info;
    line.text = text;
    appendLine(line);
    return true;
}

std::optional<QString> IrcChatControl::ParticipantAlias(qint32 participant) const
{
    const std::optional<IrcSession::Participant> p = m_session->participant(participant);
    if (!p)
        return std::nullopt;
    return IrcFormatting::strip(p->nick);
}

void IrcChatControl::appendLine(const IrcPaneLine &line)
{
    const bool html = hasFormattingCodes(line.text);
    const Sentence words = sentence(line, html);
    const QString stamp = QTime::currentTime().toString(QStringLiteral("HH:mm")) + u' ';
    PendingLine pending;
    if (html) {
        QString body = words.text;
        if (words.look == Sentence::Look::Bold)
            body = QStringLiteral("<b>%1</b>").arg(body);
        else if (words.look == Sentence::Look::Italic)
            body = QStringLiteral("<i>%1</i>").arg(body);
        if (!words.boldLead.isEmpty())
            body.prepend(QStringLiteral("<b>%1</b>").arg(words.boldLead));
        pending.html = stamp + body;
    } else {
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        QTextCharFormat look;
        if (words.look == Sentence::Look::Bold)
            look = bold;
        else if (words.look == Sentence::Look::Italic)
            look.setFontItalic(true);
        pending.runs.append({stamp, QTextCharFormat()});
        if (!words.boldLead.isEmpty())
            pending.runs.append({words.boldLead, bold});
        pending.runs.append({words.text, look});
    }
    m_pendingLines.append(std::move(pending));
    if (!m_pendingTimer.isActive())
        m_pendingTimer.start();
    // The window's next paint takes the line in (see eventFilter).
    m_history->viewport()->update();
}

void IrcChatControl::showEvent(QShowEvent *event)
{
    ChatControl::showEvent(event);
    QWidget *top = window();
    if (top == m_paintedWindow)
        return;
    if (m_paintedWindow)
        m_paintedWindow->removeEventFilter(this);
    m_paintedWindow = top;
    top->installEventFilter(this);
}

bool IrcChatControl::eventFilter(QObject *watched, QEvent *event)
{
    // Before the window paints what changed, the waiting lines go in, so that the same paint
    // shows them.
    if (watched == m_paintedWindow && event->type() == QEvent::UpdateRequest)
        showPendingLines();
    return ChatControl::eventFilter(watched, event);
}

void IrcChatControl::showPendingLines() const
{
    if (m_pendingLines.isEmpty())
        return;
    QScrollBar *bar = m_history->verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum() - 2;
    QTextCursor cursor(m_history->document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (const PendingLine &line : std::exchange(m_pendingLines, {})) {
        if (!m_history->document()->isEmpty())
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        if (line.runs.isEmpty())
            cursor.insertHtml(line.html);
        for (const auto &[text, format] : line.runs)
            cursor.insertText(text, format);
    }
    cursor.endEditBlock();
    if (atBottom)
        bar->setValue(bar->maximum());
}

// Input line

void IrcChatControl::submitInput()
{
    const QString input = m_input->text();
    if (input.trimmed().isEmpty())
        return;
    if (runCommand(input))
        m_input->clear();
}

bool IrcChatControl::runCommand(const QString &input)
{
    const bool inRoom = m_session->state() == ChatState::Connected;
    if (input.startsWith(u'/') && !input.startsWith(QStringLiteral("//"))) {
        const qsizetype space = input.indexOf(u' ');
        const QString command = input.mid(1, space < 0 ? -1 : space - 1).toLower();
        const QString rest = space < 0 ? QString() : input.mid(space + 1);
        if (command == u"me") {
            if (rest.trimmed().isEmpty()) {
                info(tr("Type /me followed by what you do."));
                return false;
            }
            if (!inRoom) {
                info(tr("You are not in a room."));
                return false;
            }
            return m_session->sendAction(rest);
        }
        if (command == u"msg") {
            const qsizetype gap = rest.indexOf(u' ');
            const QString nick = rest.left(gap);
            const QString text = gap < 0 ? QString() : rest.mid(gap + 1);
            if (nick.isEmpty() || text.trimmed().isEmpty()) {
                info(tr("Type /msg, a nickname and the text to whisper."));
                return false;
            }
            if (!inRoom) {
                info(tr("You are not in a room."));
                return false;
            }
            return m_session->sendWhisper(nick, text);
        }
        if (command == u"mode") {
            if (!inRoom) {
                info(tr("You are not in a room."));
                return false;
            }
            return m_session->setRoomModes(rest.split(u' ', Qt::SkipEmptyParts));
        }
        if (command == u"login") {
            askForLogin({}, false);
            return true;
        }
        if (command == u"logout") {
            m_session->setLogin({});
            info(tr("No account will be logged in to from the next entry on."));
            return true;
        }
        if (command == u"help") {
            info(tr("Enter sends to the room. /me text: an action. /msg nick text: a whisper. "
                    "/mode %1 -C: lets game data through, for an operator of the room. /login: log in to an "
                    "account from the next entry on. "
                    "//text: a message that starts with a slash.")
                     .arg(m_session->channel().isEmpty() ? QStringLiteral("#room") : m_session->channel()));
            return true;
        }
        if (command == u"join" || command == u"part" || command == u"leave" || command == u"quit"
            || command == u"connect" || command == u"server" || command == u"nick") {
            info(tr("Use the room buttons to enter or leave a room and to choose your alias."));
            return false;
        }
        info(tr("/%1 is not available here; type /help for what is.").arg(command));
        return false;
    }
    if (!inRoom) {
        info(tr("You are not in a room, so the message was not sent."));
        return false;
    }
    return m_session->sendMessage(input.startsWith(QStringLiteral("//")) ? input.mid(1) : input);
}
