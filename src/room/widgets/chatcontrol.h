#pragma once

#include "room/data/chatcodes.h"
#include "room/data/datavalue.h"

#include <QVariant>
#include <QWidget>

#include <optional>

// The conversation pane and the program's only way to the chat service.
//
// Every member can fail and says so: reads give an empty optional, calls give false. Callers
// decide what a failure means to them; nothing here throws. Notifications are plain signals
// that carry values.
//
// Participant identifiers are positive; in their place a call takes ParticipantRef::Selected
// (the member selected in the pane's participant list) or ParticipantRef::ByAlias (the
// participant named by the alias argument). The codes are those of room/data/chatcodes.h.
class ChatControl : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual std::optional<qint16> ConnectionState() const = 0;
    virtual std::optional<qint32> ParticipantCount() const = 0;
    virtual std::optional<qint32> OwnParticipantID() const = 0;
    virtual std::optional<QString> UserName() const = 0;
    virtual std::optional<QString> RoomPath() const = 0;
    virtual std::optional<QString> Topic() const = 0;
    virtual bool SetTopic(const QString &topic) = 0;
    // Colour as &H00BBGGRR.
    virtual bool SetBackColor(qint32 colour) = 0;

    virtual bool RequestRealName(qint32 participant, const QString &alias, bool wait,
                                 QString &realName) = 0;
    virtual bool ClearHistory() = 0;
    virtual bool EnterRoom(const QString &roomPath, const QString &password,
                           const QString &alias, const QString &access, qint16 flags,
                           qint16 mode) = 0;
    virtual bool CancelEntering() = 0;
    virtual bool ExitRoom() = 0;
    // Kind Ignore: mode Ignored ignores the participant, Off stops ignoring;
    // kind Whispers on the own participant: mode RefuseWhispers refuses whispers, Off accepts them.
    virtual bool SetParticipantMode(qint32 participant, qint16 kind, qint16 mode) = 0;
    // Recipient ParticipantRef::WholeRoom with DataScope::Room, or one participant with
    // DataScope::Participant.
    virtual bool SendData(qint32 recipient, qint16 scope, const DataValue &data) = 0;

    // Beyond the members above, for keeping boards alike through faults. Both fail when there is
    // nothing to do.
    virtual bool StopReconnecting() { return false; } // ends the wait to enter the room again
    virtual bool ShowNotice(const QString &text) { Q_UNUSED(text) return false; } // a line in the pane
    // The alias a participant goes by now, for telling the user who did something.
    virtual std::optional<QString> ParticipantAlias(qint32 participant) const
    {
        Q_UNUSED(participant) return std::nullopt;
    }
    // Marks the players in the member list: the member who plays white and the one who plays
    // black (0 for nobody); every other member watches, once anyone plays.
    virtual bool ShowPlayers(qint32 white, qint32 black)
    {
        Q_UNUSED(white) Q_UNUSED(black) return false;
    }
    // While the room blocks game data (CTCP), the sentence that says so and what can be done;
    // empty otherwise. Meanwhile SendData to the whole room fails and sends nothing.
    virtual QString GameDataBlockedReason() const { return {}; }
    // Which account an entry into roomPath would log in to, and on which server, or that the one
    // given is for another server and stays unused; empty without one. The join dialog shows it.
    virtual QString LoginNote(const QString &roomPath) const
    {
        Q_UNUSED(roomPath) return {};
    }

signals:
    void StateChanged(qint16 newState);
    void EntryReset();
    void ParticipantAdded(qint32 participant, const QString &name, const QVariant &extra);
    void RoomEntered();
    void DataReceived(qint32 sender, const DataValue &data, const QVariant &extra);
    void TopicChanged(const QString &topic);
    void RealNameReceived(const QString &alias, const QString &realName);
    // Beyond the notifications above: a participant left the room; members were cut off by a
    // netsplit, and came back.
    void ParticipantRemoved(qint32 participant);
    void NetsplitBegan();
    void NetsplitHealed();
    // The room began or stopped blocking game data (GameDataBlockedReason).
    void GameDataBlockedChanged(bool blocked);
    // The server refused data that SendData had sent, after SendData returned true: it never
    // arrived. recipient is ParticipantRef::WholeRoom for the room; reason is already in the pane.
    void DataRefused(qint32 recipient, const DataValue &data, const QString &reason);
};
