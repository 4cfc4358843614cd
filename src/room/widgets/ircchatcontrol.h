#pragma once

#include "room/irc/ircend.h"
#include "room/irc/ircpaneline.h"
#include "room/widgets/chatcontrol.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QSslCertificate>

class IrcHistoryView;
class IrcParticipantList;
class IrcSession;
class AccountKeyring;
class LoginDialog;
class QLineEdit;
class QSplitter;

// The chat control over IRC: the conversation pane (IrcHistoryView, IrcParticipantList, the input
// line read by IrcSlashCommand) on top of an IrcSession that speaks to the server.
//
// @code
//   auto *chat = new IrcChatControl(window);
//   connect(chat, &ChatControl::RoomEntered, window, &Main::onRoomEntered);
//   chat->EnterRoom("//irc.example.net/#Checkers", "", "alice",
//                   EnterRoomArgs::access(), EnterRoomArgs::Flags, EnterRoomArgs::Mode);
// @endcode
//
// The input line sends to the room on Enter; "/me text" is an action, "/msg nick text" a whisper,
// "/mode #room modes" changes the room's modes, "/login" asks for an account to log in to from the
// next entry on (also on the history's context menu), "/logout" forgets it, "//text" sends text
// that starts with a slash. A room that lets in only people logged in to an account asks for one
// (LoginDialog) and, given one, enters again. ParticipantRef::Selected in a call is the member
// selected in the list.
//
// The room tools are also at the mouse: the member list's context menu asks for the member's real
// name, ignores him or stops ignoring him, or starts a whisper to him in the input line; the
// history's context menu changes the room's topic and clears the history. They call the same
// members as the side panel's tools do.
//
// With a keyring (setKeyring), the login dialog offers to remember the account there, and an entry
// into a room on a server with a remembered account logs in to it without asking, when the link
// may carry its password.
class IrcChatControl : public ChatControl
{
    Q_OBJECT
public:
    explicit IrcChatControl(QWidget *parent = nullptr);
    ~IrcChatControl() override;

    // Accounts remembered in the desktop's keyring, from now on; keyring belongs to the caller and
    // outlives the control.
    void setKeyring(AccountKeyring *keyring) { m_keyring = keyring; }

    std::optional<qint16> ConnectionState() const override;
    std::optional<qint32> ParticipantCount() const override;
    std::optional<qint32> OwnParticipantID() const override;
    std::optional<QString> UserName() const override;
    std::optional<QString> RoomPath() const override;
    QString LoginNote(const QString &roomPath) const override;
    std::optional<QString> Topic() const override;
    bool SetTopic(const QString &topic) override;
    bool SetBackColor(qint32 colour) override;

    // Asynchronous whatever `wait` says: the answer comes as RealNameReceived; realName is cleared.
    bool RequestRealName(qint32 participant, const QString &alias, bool wait,
                         QString &realName) override;
    bool ClearHistory() override;
    // password is the channel key (empty for none); access, flags and mode are accepted and unused.
    bool EnterRoom(const QString &roomPath, const QString &password, const QString &alias,
                   const QString &access, qint16 flags, qint16 mode) override;
    bool CancelEntering() override;
    bool ExitRoom() override;
    bool SetParticipantMode(qint32 participant, qint16 kind, qint16 mode) override;
    bool SendData(qint32 recipient, qint16 scope, const DataValue &data) override;
    bool StopReconnecting() override;
    bool ShowNotice(const QString &text) override;
    std::optional<QString> ParticipantAlias(qint32 participant) const override;
    QString GameDataBlockedReason() const override;
    bool ShowPlayers(qint32 white, qint32 black) override;

    // Certificate authorities trusted for TLS besides the system's, from the next entry on.
    void addCaCertificates(const QList<QSslCertificate> &certificates);
    // The real name sent at registration; empty means the alias. Refused with CR, LF or NUL.
    bool setRealName(const QString &realName);

    // The list's selection, which ParticipantRef::Selected stands for in calls.
    std::optional<qint32> selectedParticipant() const;
    bool selectParticipant(qint32 participant);

    // The conversation as plain text, one line per entry, time stamps included.
    QString historyText() const;
    QColor backColor() const { return m_backColor; }
    // Pacing, time-outs and the connection itself, for tests and tuning.
    IrcSession *session() const { return m_session; }
    // The login dialog while it is open; null otherwise.
    LoginDialog *loginDialog() const;
    // Opens the login dialog; with reenter, the room that refused us is entered again once an
    // account is given.
    void askForLogin(const QString &why, bool reenter);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void appendLine(const IrcPaneLine &line);
    void submitInput();
    bool runInput(const QString &input);
    void info(const QString &sentence);
    std::optional<qint32> resolveParticipant(qint32 participant) const;
    void applyColours();
    void onEnded(Irc::EndReason reason);
    void showMemberMenu(const QPoint &at);
    void askForTopic();

    IrcSession *m_session;
    QSplitter *m_splitter;
    IrcHistoryView *m_history;
    QLineEdit *m_input;
    IrcParticipantList *m_list;
    QColor m_backColor;
    QPointer<LoginDialog> m_loginDialog;
    QPointer<QWidget> m_topicDialog;
    AccountKeyring *m_keyring = nullptr;
    QString m_rememberedLoginHost; // the host whose remembered account the session holds, if any
    quint64 m_keyringEntries = 0;  // entries that asked the keyring, counted
    quint64 m_keyringEntry = 0;    // the one waiting for its answer; 0: none
};
