#pragma once

#include "room/data/chatcodes.h"
#include "room/data/datavalue.h"
#include "room/irc/irccommands.h"
#include "room/irc/ircctcpresponder.h"
#include "room/irc/ircend.h"
#include "room/irc/ircentry.h"
#include "room/irc/irclink.h"
#include "room/irc/ircnetsplitwatch.h"
#include "room/irc/ircpaneline.h"
#include "room/irc/ircreconnect.h"
#include "room/irc/ircroomgamedata.h"
#include "room/irc/ircroommodes.h"
#include "room/irc/ircroster.h"
#include "room/irc/ircsendqueue.h"
#include "room/irc/ircserverfeatures.h"
#include "room/irc/roompath.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QVector>

#include <optional>

struct IrcMessage;

// One client's way into one IRC channel: connection, registration, the channel's members, the
// game data and the conversation, on the thread's event loop. It owns no widgets; the chat
// control shows what it reports.
//
// @code
//   IrcSession session;
//   connect(&session, &IrcSession::roomEntered, ...);
//   session.enterRoom("//irc.example.net/#Checkers", "alice", {});
//   ...
//   session.sendData(ParticipantRef::WholeRoom, DataValue::int16Array({0, 1, 7, 1755, 3255}));
// @endcode
//
// State (ChatState): disconnected, connecting (from enterRoom until the name list has ended),
// connected (in the room). Every way out of a room (exitRoom, a kick, a dropped link, a time-out,
// an ERROR) ends disconnected, reports ended() with the reason and says it in a pane line.
//
// The session wires its parts and reads what others say in the room: IrcLink carries the lines,
// IrcEntry takes the steps from connecting to the end of the name list and keeps the room, alias
// and key, IrcRoster keeps the members, IrcCommands sends what the user sends, IrcCtcpResponder
// answers CTCP requests, IrcRoomGameData follows whether game data can pass and what the server
// refused of it, IrcReconnect tries a lost link again (while it waits the state is disconnected,
// and enterRoom, cancelEntering and exitRoom end the wait), IrcNetsplitWatch notices netsplits,
// and IrcEnd makes the sentences about an end.
class IrcSession : public QObject
{
    Q_OBJECT
public:
    using Participant = IrcRoster::Participant;

    // The link's (connecting, keep-alive), the entry's, and the hold that starts reconnecting's
    // back-off again.
    struct Timeouts : IrcLink::Timeouts
    {
        int entryMs = 120000; // from enterRoom until the name list has ended
        int heldMs = 60000;   // a stay this long was no tight loop of reconnecting
    };

    explicit IrcSession(QObject *parent = nullptr);
    ~IrcSession() override;

    // Settings; they hold for later entries too.
    // Empty: the alias; refused as IrcEntry::setRealName says.
    bool setRealName(const QString &realName) { return m_entry.setRealName(realName); }
    QString realName() const { return m_entry.realName(); }
    void addCaCertificates(const QList<QSslCertificate> &certificates) { m_link.addCaCertificates(certificates); }
    void setPacing(const IrcSendQueue::Pacing &pacing) { m_link.setPacing(pacing); }
    IrcSendQueue::Pacing pacing() const { return m_link.pacing(); }
    void setTimeouts(const Timeouts &timeouts) { m_timeouts = timeouts; }
    Timeouts timeouts() const { return m_timeouts; }
    // The account to log in to from the next entry on (SASL during registration), in memory only;
    // an empty one logs in to none. With one, an entry over plain TCP to another computer is
    // refused before anything is sent.
    // The account to log in to, from the next connection on, on the server it was given for
    // (IrcLogin::host) and on no other: an entry elsewhere goes without it.
    void setLogin(const IrcLogin &login) { m_login = login; }
    const IrcLogin &login() const { return m_login; }
    bool hasLogin() const { return !m_login.isEmpty(); }
    QString loginAccount() const { return m_login.account; }
    QString loggedInAccount() const { return m_entry.loggedInAccount(); }
    void setRefuseWhispers(bool refuse) { m_refuseWhispers = refuse; }
    bool refusesWhispers() const { return m_refuseWhispers; }

    qint16 state() const { return m_reportedState; }
    qint32 ownParticipantId() const { return m_roster.ownId(); }
    QString nickname() const { return m_roster.ownNick(); }
    // The room last entered as it was given, trimmed; empty before any entry passed the checks.
    QString roomPath() const { return m_roomPath; }
    QString channel() const { return m_entry.path().channel; }
    QString topic() const { return m_topic; }
    bool isRegistered() const { return m_entry.isRegistered(); }
    bool isInRoom() const { return m_entry.isInRoom(); }
    bool isWaitingToReconnect() const { return m_reconnect.isWaiting(); }
    QVector<Participant> participants() const { return m_roster.participants(); }
    std::optional<Participant> participant(qint32 id) const { return m_roster.participant(id); }
    std::optional<qint32> participantIdByNick(const QString &nick) const { return m_roster.idOf(nick); }
    int participantCount() const { return m_roster.count(); }
    int queuedLines() const { return m_link.queuedLines(); }

    // Each returns false, and most say why in a pane line, when refused.
    // roomPath as parseRoomAddress reads it: a room path or an irc:// or ircs:// link.
    bool enterRoom(const QString &roomPath, const QString &alias, const QString &key);
    // The room last entered, with the same alias and key; refused before any entry.
    bool enterAgain();
    bool cancelEntering();
    bool exitRoom();
    bool setTopic(const QString &topic) { return m_commands.setTopic(topic); }
    bool setRoomModes(const QStringList &arguments) { return m_commands.setRoomModes(arguments); }
    bool requestRealName(const QString &nick) { return m_commands.requestRealName(nick); }
    bool setIgnored(qint32 participant, bool ignored);
    // recipient ParticipantRef::WholeRoom: the room; otherwise one participant of the room.
    // Refused while the room blocks game data and the data is for the room.
    bool sendData(qint32 recipient, const DataValue &value) { return m_gameData.send(recipient, value); }
    // While in a room that blocks game data: the sentence that says so and what can be done;
    // empty otherwise.
    QString gameDataBlockedReason() const { return m_gameData.blockedReason(); }
    const IrcRoomModes &roomModes() const { return m_roomModes; }
    bool sendMessage(const QString &text) { return m_commands.sendMessage(text); }
    bool sendAction(const QString &text) { return m_commands.sendAction(text); }
    bool sendWhisper(const QString &nick, const QString &text) { return m_commands.sendWhisper(nick, text); }

    // Bytes the text of a PRIVMSG to target may take so that the line others receive, with the
    // prefix the server puts in front, stays within 512 bytes.
    int textBudget(const QString &target) const { return m_commands.textBudget(target); }

signals:
    void stateChanged(qint16 state);
    void entryReset();
    void participantAdded(qint32 id, const QString &nick, const QString &prefixes);
    void participantRemoved(qint32 id);
    void participantChanged(qint32 id); // nick, prefixes or ignore flag
    void participantsCleared();
    void roomEntered();
    void dataReceived(qint32 sender, const DataValue &value, qint16 scope); // a DataScope
    void topicChanged(const QString &topic);
    void realNameReceived(const QString &nick, const QString &realName);
    void paneLine(const IrcPaneLine &line);
    // After the pane line that says why; for the ends the user asked for, after stateChanged.
    void ended(Irc::EndReason reason);
    // A new attempt to enter follows in ms milliseconds.
    void reconnectScheduled(int ms);
    // Members left with a netsplit's QUIT (the two servers' names); the first of them is back, and
    // the others had a moment to follow.
    void netsplitBegan();
    void netsplitHealed();
    void gameDataBlockedChanged(bool blocked);
    // The server refused data sent with sendData; recipient as sendData had it. reason is a
    // clause, already shown in the pane.
    void dataRefused(qint32 recipient, const DataValue &value, const QString &reason);

private:
    friend class IrcSessionSeam;
    using Phase = IrcEntry::Phase;

    void onPhaseChanged(Phase phase);
    void say(const IrcPaneLine &line) { emit paneLine(line); }
    void end(const IrcEnd &end, const QByteArray &farewell = {});
    void endAndRetry(const IrcEnd &end);
    IrcEnd endOf(Irc::EndReason reason, const QString &text = {}) const;
    void openLink();
    void retry();
    void onEntered();
    void reclaimNick(const IrcMessage &m);

    void handleLine(const QByteArray &line);
    void handleNumeric(const IrcMessage &m);
    void handleMemberLine(const IrcMessage &m);
    void handleTopic(const IrcMessage &m);
    void handleMessageOrNotice(const IrcMessage &m, bool notice);
    void handleCtcp(const IrcMessage &m, const QString &text, bool toChannel, bool notice);
    bool isShown(bool toChannel) const;

    // Settings
    Timeouts m_timeouts;
    bool m_refuseWhispers = false;
    IrcLogin m_login; // handed to each attempt as it starts

    // The current stay
    qint16 m_reportedState = ChatState::Disconnected;
    QString m_roomPath;
    QString m_topic;
    QString m_caseMappingSaid; // the unknown case mapping the pane was told of

    // The parts
    IrcServerFeatures m_features;
    IrcLink m_link;
    IrcRoster m_roster{m_features};
    IrcRoomModes m_roomModes{m_features};
    IrcEntry m_entry{m_link, m_roster, m_features};
    IrcCommands m_commands{m_link, m_roster, m_entry};
    IrcCtcpResponder m_ctcp;
    IrcRoomGameData m_gameData{m_link, m_roster, m_features, m_roomModes, m_commands};
    IrcReconnect m_reconnect{m_link};
    IrcNetsplitWatch m_netsplits{m_roster, m_features};
};
