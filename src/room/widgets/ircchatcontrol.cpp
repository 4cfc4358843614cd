/*
 * Ties an IRC session to the conversation pane: calls from the program are checked here and handed
 * to the session, and the session's signals come back to update the member list and history before
 * or while they are passed on as the control's own. State about the room stays in the session;
 * kept here are the back colour and the bookkeeping for accounts looked up in the keyring. An
 * entry may pause for that lookup, so entering, cancelling and giving a login share a counter and
 * a host name that tell whether a late answer still counts and whose account the session holds.
 */
#include "room/widgets/ircchatcontrol.h"

#include "room/irc/ircformatting.h"
#include "room/irc/ircpanetext.h"
#include "room/irc/ircsession.h"
#include "room/irc/ircslashcommand.h"
#include "room/irc/roompath.h"
#include "room/widgets/irchistoryview.h"
#include "room/widgets/ircparticipantlist.h"
#include "room/widgets/logindialog.h"
#include "room/accounts/accountkeyring.h"
#include "toolkit/olecolor.h"
#include "toolkit/twipsunit.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTime>
#include <QVBoxLayout>

namespace {

// The pane sits at the bottom of a fixed window, 6450 x 1560 twips.
constexpr QSize kPaneSize(6450 / Twips::PerPixel, 1560 / Twips::PerPixel);
// The list's starting width in pixels; the history gets the rest of the pane, and the user can
// move the splitter afterwards.
constexpr int kListWidth = 104;
// QLineEdit cuts off what goes beyond this, pasted text included.
constexpr int kMaxInputLength = 2000;

} // namespace

// The session is made before the list because the list takes a reference to it. History, input and
// list start without a parent and get one when they are put into the layout and the splitter
// below.
IrcChatControl::IrcChatControl(QWidget *parent)
    : ChatControl(parent)
    , m_session(new IrcSession(this))
    , m_splitter(new QSplitter(Qt::Horizontal, this))
    , m_history(new IrcHistoryView)
    , m_input(new QLineEdit)
    , m_list(new IrcParticipantList(*m_session))
    , m_backColor(palette().color(QPalette::Base))
{
    // With this policy the widget only reports the request, so the handler below can add its own
    // entries to the standard text menu.
    m_history->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_history, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu *menu = m_history->createStandardContextMenu(at);
        // The caller owns the menu it gets from createStandardContextMenu, and popup() returns at
        // once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        // No reason to show and no re-entry: an account given this way waits for a later entry,
        // even if the user is in a room now.
        QAction *login = menu->addAction(tr("Log In to an Account..."), this, [this] { askForLogin({}, false); });
        login->setObjectName(QStringLiteral("loginAction"));
        // The side panel's topic and history tools, at the mouse.
        menu->addSeparator();
        QAction *topic = menu->addAction(tr("Room Topic..."), this, &IrcChatControl::askForTopic);
        topic->setObjectName(QStringLiteral("topicAction"));
        // Decided once, when the menu opens; a room entered or left while it is open does not
        // change it.
        topic->setEnabled(m_session->isInRoom());
        QAction *clear = menu->addAction(tr("Clear History"), this, [this] { ClearHistory(); });
        clear->setObjectName(QStringLiteral("clearHistoryAction"));
        // The position arrives in the viewport's coordinates, not the frame's, so the viewport
        // must do the mapping.
        menu->popup(m_history->viewport()->mapToGlobal(at));
    });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &IrcChatControl::showMemberMenu);

    m_input->setObjectName(QStringLiteral("input"));
    m_input->setMaxLength(kMaxInputLength);
    m_input->setPlaceholderText(tr("Type a message; Enter sends it to the room"));
    m_input->setClearButtonEnabled(false);

    m_list->setToolTip(tr("Participants; select one for the room tools"));

    // For screen readers: what each part is.
    m_history->setAccessibleName(tr("Conversation"));
    m_input->setAccessibleName(tr("Message to the room"));
    // Reads the placeholder back, so it has to come after the placeholder is set; the list's
    // description depends on its tool tip in the same way.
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
    // Extra width goes to the conversation when the window grows, while the list keeps its own.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    // Neither side can be dragged down to nothing, which would leave the user without the input
    // line or the list.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(3);
    m_splitter->setSizes({kPaneSize.width() - kListWidth, kListWidth});

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    // Giving focus to the control as a whole puts the cursor in the input line.
    setFocusProxy(m_input);

    connect(m_input, &QLineEdit::returnPressed, this, &IrcChatControl::submitInput);

    connect(m_session, &IrcSession::stateChanged, this, &ChatControl::StateChanged);
    // The list is emptied before the signal goes out, so a receiver of EntryReset does not meet
    // members of the earlier entry in it.
    connect(m_session, &IrcSession::entryReset, this, [this] {
        m_list->clearMembers();
        emit EntryReset();
    });
    connect(m_session, &IrcSession::participantAdded, this,
            [this](qint32 id, const QString &nick, const QString &prefixes) {
                // Added to the list first, so that a receiver of ParticipantAdded can already
                // select the newcomer.
                m_list->addMember(id);
                emit ParticipantAdded(id, nick, QVariant(prefixes));
            });
    connect(m_session, &IrcSession::participantRemoved, this, [this](qint32 id) {
        // Taken off the list first, so that during ParticipantRemoved the id can no longer be the
        // selected one.
        m_list->removeMember(id);
        emit ParticipantRemoved(id);
    });
    connect(m_session, &IrcSession::netsplitBegan, this, &ChatControl::NetsplitBegan);
    connect(m_session, &IrcSession::netsplitHealed, this, &ChatControl::NetsplitHealed);
    connect(m_session, &IrcSession::gameDataBlockedChanged, this, &ChatControl::GameDataBlockedChanged);
    connect(m_session, &IrcSession::dataRefused, this, &ChatControl::DataRefused);
    connect(m_session, &IrcSession::participantChanged, m_list, &IrcParticipantList::refreshMember);
    connect(m_session, &IrcSession::participantsCleared, m_list, &IrcParticipantList::clearMembers);
    connect(m_session, &IrcSession::roomEntered, this, &ChatControl::RoomEntered);
    connect(m_session, &IrcSession::dataReceived, this,
            [this](qint32 sender, const DataValue &value, qint16 scope) {
                emit DataReceived(sender, value, QVariant(scope));
            });
    connect(m_session, &IrcSession::topicChanged, this, &ChatControl::TopicChanged);
    connect(m_session, &IrcSession::realNameReceived, this, &ChatControl::RealNameReceived);
    connect(m_session, &IrcSession::paneLine, this, &IrcChatControl::appendLine);
    connect(m_session, &IrcSession::ended, this, &IrcChatControl::onEnded);

    // Comes last because it sets the palettes of the history and the list, which must exist by
    // then.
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
    // This read and those after it ask the session each time; no copy is kept here that could fall
    // behind.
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

// Red is the lowest byte: 0x000000FF is pure red. A value such as 0x80000005, negative as a
// qint32, has its high byte set, so the call returns false and the present colour stays.
bool IrcChatControl::SetBackColor(qint32 colour)
{
    // &H00BBGGRR only; system colours (high byte set) have no meaning here.
    if (quint32(colour) & 0xFF000000u)
        return false;
    m_backColor = OleColor::toQColor(quint32(colour));
    applyColours();
    return true;
}

// The text colour follows from lightness, the mean of the strongest and the weakest channel. Grey
// 100 gives about 0.39 and white text; grey 128 gives about 0.50 and black text.
void IrcChatControl::applyColours()
{
    // Text stays readable on the dark state colours as well as on light ones.
    const QColor text = m_backColor.lightnessF() < 0.45 ? QColor(Qt::white) : QColor(Qt::black);
    for (QWidget *w : {static_cast<QWidget *>(m_history), static_cast<QWidget *>(m_list)}) {
        // Starts from the widget's own palette, so roles not set here, such as the selection
        // colours, stay as they were.
        QPalette p = w->palette();
        p.setColor(QPalette::Base, m_backColor);
        p.setColor(QPalette::Window, m_backColor);
        p.setColor(QPalette::Text, text);
        w->setPalette(p);
    }
    QPalette own = palette();
    own.setColor(QPalette::Window, m_backColor);
    setPalette(own);
    // A plain child widget does not paint its Window colour unless told to; without this the gaps
    // between the parts would show the parent's background.
    setAutoFillBackground(true);
}

// True means only that the session took the request. The participant is named either by alias,
// used as given, or by a reference that has to resolve to someone the session knows.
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
            // Only a missing selection is something the user can put right, so only that gets a
            // notice; an unknown id just fails.
            if (participant == ParticipantRef::Selected)
                info(tr("Select a participant in the list first."));
            return false;
        }
        // resolveParticipant has just found this id in the session, so there is a value to
        // dereference.
        nick = m_session->participant(*id)->nick;
    }
    if (nick.isEmpty())
        return false;
    return m_session->requestRealName(nick);
}

bool IrcChatControl::ClearHistory()
{
    m_history->clearConversation();
    return true;
}

// Either enters at once and returns the session's answer, or asks the keyring first and returns
// true. In the second case true says only that the lookup has begun: what the session later
// answers is not reported through this result.
bool IrcChatControl::EnterRoom(const QString &roomPath, const QString &password,
                               const QString &alias, const QString &access, qint16 flags,
                               qint16 mode)
{
    Q_UNUSED(access);
    Q_UNUSED(flags);
    Q_UNUSED(mode);
    // A remembered account is asked for again at each entry, for that entry's server.
    if (!m_rememberedLoginHost.isEmpty()) {
        // The session's login and the host name are dropped together. The name is set only for
        // accounts that came from the keyring, so a login the user typed is not touched here.
        m_session->setLogin({});
        m_rememberedLoginHost.clear();
    }
    const RoomPathResult path = parseRoomAddress(roomPath);
    // A login given before any room was known is for the first server the user enters; the join
    // dialog says which (LoginNote). One given for a server goes to no other (IrcSession).
    if (m_session->hasLogin() && m_session->login().host.isEmpty() && path.status == RoomPathStatus::Ok
        && m_session->state() == ChatState::Disconnected)
        m_session->setLogin(m_session->login().givenFor(path.path.host));
    // One of these is enough to skip the keyring: there is none, the address does not parse, the
    // session already holds a login for this host, the link may not carry a password, or the
    // session is not disconnected. An address that does not parse still goes to the session, whose
    // result is returned.
    if (!m_keyring || path.status != RoomPathStatus::Ok || m_session->login().belongsTo(path.path.host)
        || !IrcLogin::maySendPassword(path.path.host, path.path.tls) || m_session->state() != ChatState::Disconnected)
        return m_session->enterRoom(roomPath, alias, password);
    // The keyring answers on the event loop; the entry follows its answer.
    const QString host = path.path.host;
    // Numbers start at 1, which leaves 0 to mean that nothing is waiting. If entry 2 starts while
    // 1 waits, the answer for 1 finds 2 here and does nothing; after a cancel it finds 0.
    const quint64 entry = ++m_keyringEntries;
    m_keyringEntry = entry;
    // The strings are captured by copy, since this call has returned, and its reference arguments
    // may be gone, when the answer comes.
    m_keyring->look(host, this, [this, entry, host, roomPath, alias, password](AccountKeyring::Status,
                                                                              const std::optional<IrcLogin> &login) {
        if (m_keyringEntry != entry)
            return; // cancelled, or another entry came after it
        // Cleared before the session starts, so that a later CancelEntering reports on the session
        // and not on a lookup that is over.
        m_keyringEntry = 0;
        // The login is looked at again because the user may have given one for this host in the
        // dialog while the keyring was being asked; that one is kept.
        if (login && !m_session->login().belongsTo(host)) {
            m_session->setLogin(login->givenFor(host));
            m_rememberedLoginHost = host;
            info(tr("You will log in to %1, the account remembered for %2.").arg(login->account, host));
        }
        // Reached with or without a remembered account: a keyring that fails or holds nothing for
        // this host does not stop the entry.
        m_session->enterRoom(roomPath, alias, password);
    });
    return true;
}

// Reacts only to endings that have to do with accounts; the rest need nothing from the control
// here.
void IrcChatControl::onEnded(Irc::EndReason reason)
{
    using R = Irc::EndReason;
    switch (reason) {
    case R::RegisteredNickNeeded:
        // Asks only when no login was held. If one was and the room still refused, the dialog does
        // not open again by itself.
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

// Foretells what EnterRoom would do with the login now held, and is empty when there is nothing to
// tell. With an account held for a.example and a room on b.example, the note says that the entry
// goes without it, unless that account came from the keyring.
QString IrcChatControl::LoginNote(const QString &roomPath) const
{
    const IrcLogin &login = m_session->login();
    const RoomPathResult path = parseRoomAddress(roomPath);
    if (login.isEmpty() || path.status != RoomPathStatus::Ok)
        return {};
    const QString host = path.path.host;
    // A login without a host counts for whichever server is entered next, as EnterRoom binds it to
    // that one.
    if (login.host.isEmpty() || login.belongsTo(host))
        return tr("You will log in to the account %1 on %2.").arg(login.account, host);
    if (!m_rememberedLoginHost.isEmpty())
        return {}; // the keyring is asked for the new server's own
    return tr("The account %1 is for %2 only: you will enter %3 without logging in.")
        .arg(login.account, login.host, host);
}

LoginDialog *IrcChatControl::loginDialog() const
{
    return m_loginDialog;
}

void IrcChatControl::askForLogin(const QString &why, bool reenter)
{
    // One login dialog at a time: a new request replaces the open one together with what was typed
    // in it. Deleting a null pointer does nothing, so the first request needs no check.
    delete m_loginDialog;
    const RoomPathResult path = parseRoomAddress(m_session->roomPath());
    // The fallback words are only for display; the empty forHost below is what marks a login as
    // not yet tied to a server.
    const QString host = path.status == RoomPathStatus::Ok ? path.path.host : tr("the server");
    m_loginDialog = new LoginDialog(host, why, this);
    // Remembered for a server only, never before one is known.
    m_loginDialog->setKeyring(path.status == RoomPathStatus::Ok ? m_keyring : nullptr);
    connect(m_loginDialog, &LoginDialog::rememberChosen, this, [this, host](const IrcLogin &login) {
        // The keyring is looked up when the user decides, not when the dialog opened, and may have
        // been unset in between.
        if (!m_keyring)
            return;
        // Only the account name is carried along for the notice; the password is not kept in the
        // callback.
        m_keyring->remember(host, login, this, [this, host, account = login.account](AccountKeyring::Status status) {
            const QString problem = AccountKeyring::problem(status);
            if (problem.isEmpty())
                info(tr("The account %1 for %2 is remembered in the desktop's keyring.").arg(account, host));
            else
                info(problem);
        });
    });
    // Given for this room's server; with no room yet, for the next one the user enters.
    const QString forHost = path.status == RoomPathStatus::Ok ? path.path.host : QString();
    connect(m_loginDialog, &LoginDialog::loginChosen, this, [this, reenter, forHost](const IrcLogin &login) {
        // This account was given by hand. If the host name stayed set, the next EnterRoom would
        // take the account for a remembered one and drop it.
        m_rememberedLoginHost.clear();
        m_session->setLogin(login.givenFor(forHost));
        if (reenter && m_session->state() == ChatState::Disconnected && !m_session->roomPath().isEmpty()) {
            // Goes straight to the session and past EnterRoom, so the keyring is not asked and the
            // account just given is the one used.
            m_session->enterAgain();
            return;
        }
        info(m_session->state() == ChatState::Disconnected
                 ? tr("You will log in to %1 when you enter a room.").arg(login.account)
                 : tr("You will log in to %1 the next time you enter a room.").arg(login.account));
    });
    // Returns at once; the outcome arrives through the signals connected above.
    m_loginDialog->open();
}

// The waiting flag is read before the number is reset. The session's cancel stands first in the
// result so that it runs in both cases; the other way round, a waiting lookup would skip it.
bool IrcChatControl::CancelEntering()
{
    // An entry still waiting for the keyring's answer is called off with it.
    const bool waiting = m_keyringEntry != 0;
    m_keyringEntry = 0;
    return m_session->cancelEntering() || waiting;
}

bool IrcChatControl::ExitRoom()
{
    return m_session->exitRoom();
}

// Handles two kinds, whispers to oneself and ignoring another; any other kind, or a mode that does
// not fit the kind, returns false and changes nothing.
bool IrcChatControl::SetParticipantMode(qint32 participant, qint16 kind, qint16 mode)
{
    if (kind == ParticipantMode::Whispers) {
        const bool known =
            mode == ParticipantMode::RefuseWhispers || mode == ParticipantMode::Off;
        // The id is compared as given, without resolving a selection, because refusing whispers
        // concerns only the user himself.
        if (participant != m_session->ownParticipantId() || !known)
            return false;
        const bool refuse = mode == ParticipantMode::RefuseWhispers;
        // Setting the mode already in force succeeds without a second notice in the pane.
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

// For the whole room the recipient is not looked at. For a participant it is resolved first, and
// an unknown one makes the call fail before anything is sent.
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
    return m_list->selectedMember();
}

bool IrcChatControl::selectParticipant(qint32 participant)
{
    return m_list->selectMember(participant);
}

// Turns a caller's reference into an id the session knows at this moment. The selection stands for
// the selected member, a positive number for itself, and other values give nothing.
std::optional<qint32> IrcChatControl::resolveParticipant(qint32 participant) const
{
    const std::optional<qint32> id = participant == ParticipantRef::Selected
        ? selectedParticipant()
        : (participant > 0 ? std::optional<qint32>(participant) : std::nullopt);
    // An id kept by a caller may belong to someone who has left since, so it is checked against
    // the session on each call.
    if (!id || !m_session->participant(*id))
        return std::nullopt;
    return id;
}

QString IrcChatControl::historyText() const
{
    return m_history->conversation();
}

// History

void IrcChatControl::info(const QString &sentence)
{
    appendLine(IrcPaneLine::info(sentence));
}

bool IrcChatControl::StopReconnecting()
{
    // Unlike CancelEntering, this acts only during the wait between attempts; an entry under way
    // at another time is left alone and the call returns false.
    return m_session->isWaitingToReconnect() && m_session->cancelEntering();
}

QString IrcChatControl::GameDataBlockedReason() const
{
    return m_session->gameDataBlockedReason();
}

bool IrcChatControl::ShowNotice(const QString &text)
{
    info(text);
    return true;
}

std::optional<QString> IrcChatControl::ParticipantAlias(qint32 participant) const
{
    const std::optional<IrcSession::Participant> p = m_session->participant(participant);
    if (!p)
        return std::nullopt;
    // Formatting codes are taken out for display. Requests to the server, as in RequestRealName,
    // use the nick unchanged.
    return IrcFormatting::strip(p->nick);
}

// Both the session's lines and the control's own notices pass through here, so they share one
// stamp: the local time of appending, such as "14:05 ", not a time from the server.
void IrcChatControl::appendLine(const IrcPaneLine &line)
{
    m_history->append(IrcPaneText::of(line, QTime::currentTime().toString(QStringLiteral("HH:mm")) + u' '));
}

// Input line
