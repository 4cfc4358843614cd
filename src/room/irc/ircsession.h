#pragma once

#include "room/data/chatcodes.h"
#include "room/data/datavalue.h"
#include "room/irc/irclinebuffer.h"
#include "room/irc/ircpaneline.h"
#include "room/irc/ircsendqueue.h"
#include "room/irc/ircserverfeatures.h"
#include "room/irc/roompath.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>
#include <QVector>

#include <optional>

struct IrcMessage;
class QTcpSocket;

// One client's way into one IRC channel: connection, registration, the channel's members, the
// game data and the conversation, on the thread's event loop. It owns no widgets; the chat
// control shows what it reports.
//
// @code
//   IrcSession session;
//   connect(&session, &IrcSession::roomEntered, ...);
//   session.enterRoom("//irc.example.net/#Checkers", "alice", {});
//   ...
//   session.sendData(std::nullopt, DataValue::int16Array({0, 1, 7, 1755, 3255}));
// @endcode
//
// State: 1 disconnected, 2 connecting (from enterRoom until the name list has ended), 3 in the
// room. Every way out of a room (exitRoom, a kick, a dropped link, a time-out, an ERROR) ends in
// state 1, and all but exitRoom/cancelEntering say why in a pane line.
class IrcSession : public QObject
{
    Q_OBJECT
public:
    struct Participant
    {
        qint32 id = 0;
        QString nick;
        QString prefixes; // channel-status symbols, highest first, e.g. "@+"
        bool ignored = false;
    };

    struct Timeouts
    {
        int connectMs = 30000;     // TCP and TLS handshake
        int pingAfterMs = 60000;   // silence before we send a PING
        int giveUpAfterMs = 60000; // further silence after that PING before giving up
        int entryMs = 120000;      // from enterRoom until the name list has ended
    };

    explicit IrcSession(QObject *parent = nullptr);
    ~IrcSession() override;

    // Settings; they hold for later entries too.
    bool setRealName(const QString &realName); // empty: the alias; refused with CR, LF or NUL
    QString realName() const { return m_realName; }
    void addCaCertificates(const QList<QSslCertificate> &certificates);
    void setPacing(const IrcSendQueue::Pacing &pacing) { m_pacing = pacing; }
    IrcSendQueue::Pacing pacing() const { return m_pacing; }
    void setTimeouts(const Timeouts &timeouts) { m_timeouts = timeouts; }
    Timeouts timeouts() const { return m_timeouts; }
    void setRefuseWhispers(bool refuse) { m_refuseWhispers = refuse; }
    bool refusesWhispers() const { return m_refuseWhispers; }

    qint16 state() const;
    qint32 ownParticipantId() const { return m_ownId; }
    QString nickname() const { return m_nick; }
    QString roomPath() const { return m_roomPath; }
    QString channel() const { return m_path.channel; }
    QString topic() const { return m_topic; }
    bool isRegistered() const;
    QVector<Participant> participants() const { return m_participants; }
    std::optional<Participant> participant(qint32 id) const;
    std::optional<qint32> participantIdByNick(const QString &nick) const;
    int participantCount() const { return m_participants.size(); }
    int queuedLines() const { return m_queue.size(); }

    // Each returns false, and most say why in a pane line, when refused.
    bool enterRoom(const QString &roomPath, const QString &alias, const QString &key);
    bool cancelEntering();
    bool exitRoom();
    bool setTopic(const QString &topic);
    bool requestRealName(const QString &nick);
    bool setIgnored(qint32 participant, bool ignored);
    // recipient empty: the whole room; otherwise one participant of the room.
    bool sendData(std::optional<qint32> recipient, const DataValue &value);
    bool sendMessage(const QString &text);
    bool sendAction(const QString &text);
    bool sendWhisper(const QString &nick, const QString &text);

    // Bytes the text of a PRIVMSG to target may take so that the line others receive, with the
    // prefix the server puts in front, stays within 512 bytes.
    int textBudget(const QString &target) const;

signals:
    void stateChanged(qint16 state);
    void entryReset();
    void participantAdded(qint32 id, const QString &nick, const QString &prefixes);
    void participantRemoved(qint32 id);
    void participantChanged(qint32 id); // nick, prefixes or ignore flag
    void participantsCleared();
    void roomEntered();
    void dataReceived(qint32 sender, const DataValue &value, qint16 scope); // scope 0 room, 1 private
    void topicChanged(const QString &topic);
    void realNameReceived(const QString &nick, const QString &realName);
    void paneLine(const IrcPaneLine &line);

private:
    enum class Phase { Idle, Connecting, Registering, Joining, Listing, InRoom };

    void setPhase(Phase phase);
    void say(IrcPaneLine::Kind kind, const QString &text);
    bool fail(const QString &sentence); // pane line, state 1, returns false
    void endConnection(const QString &sentence, const QByteArray &farewell = {});
    qint32 allocateId();

    void onConnected();
    void onReadyRead();
    void onSocketError();
    void onSslErrors(const QList<QSslError> &errors);
    void onSilence();
    void pumpQueue();
    bool queueLine(const QString &command, const QStringList &middle,
                   const std::optional<QString> &trailing,
                   IrcSendQueue::Priority priority = IrcSendQueue::Priority::Normal);
    bool sendText(const QString &target, const QString &text, bool action);
    void startRegistration();
    void sendJoin();

    void handleLine(const QByteArray &line);
    void handleNumeric(const IrcMessage &m);
    void handleJoinRefused(const IrcMessage &m);
    void handleJoin(const IrcMessage &m);
    void handlePart(const IrcMessage &m);
    void handleQuit(const IrcMessage &m);
    void handleKick(const IrcMessage &m);
    void handleNick(const IrcMessage &m);
    void handleMode(const IrcMessage &m);
    void handleTopic(const IrcMessage &m);
    void handlePrivmsg(const IrcMessage &m, bool notice);
    void handleCtcp(const IrcMessage &m, const QString &text, bool toChannel, bool notice);
    void handleNames(const IrcMessage &m);
    void handleEndOfNames(const IrcMessage &m);

    bool isOwnNick(const QString &nick) const;
    bool isOurChannel(const QString &name) const;
    bool isIgnoredNick(const QString &nick) const;
    qint32 addParticipant(const QString &nick, const QString &prefixes);
    void removeParticipant(const QString &nick);
    int indexOfParticipant(qint32 id) const;
    void clearParticipants();
    void enterInRoom();

    // Settings
    QString m_realName;
    QList<QSslCertificate> m_extraCaCertificates;
    IrcSendQueue::Pacing m_pacing;
    Timeouts m_timeouts;
    bool m_refuseWhispers = false;

    // Identity
    qint32 m_nextId = 1;
    const qint32 m_ownId;
    QString m_alias;
    QString m_nick;
    QString m_ownUser;
    QString m_ownHost;
    int m_nickAttempt = 0;

    // The current entry
    Phase m_phase = Phase::Idle;
    qint16 m_reportedState = ChatState::Disconnected;
    QString m_roomPath;
    RoomPath m_path;
    QString m_key;
    QString m_topic;
    QPointer<QTcpSocket> m_socket; // a QSslSocket for rooms over TLS
    IrcLineBuffer m_buffer;
    IrcSendQueue m_queue;
    IrcServerFeatures m_features;
    QString m_chanModes[4]; // CHANMODES groups A, B, C, D
    QElapsedTimer m_clock;
    QTimer m_sendTimer;
    QTimer m_silenceTimer;
    QTimer m_entryTimer;
    QTimer m_joinTimer;
    bool m_pingOutstanding = false;
    qint64 m_lastAutoReplyMs = -1;

    QVector<Participant> m_participants;
    QHash<QString, qint32> m_idByNick; // folded nick -> id
    QSet<QString> m_ignoredNicks;      // folded
};
