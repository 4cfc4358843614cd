#pragma once

#include "room/data/chatcodes.h"
#include "room/data/datavalue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Game data whose fate is not known yet. A server answers a PRIVMSG it refuses with a numeric and
// one it passes on with nothing, and it handles one client's lines in order, so a PING sent after
// the data lines marks the point past which no refusal of them can come: its PONG confirms them.
// One PING covers all data written before it, so a burst of data costs one.
//
// A refusal does not say which line it refuses, only the target. Between two of our PINGs the
// lines to one target are therefore kept of one kind: before game data follows text to the same
// target (or text follows game data), a PING goes first. A refusal belongs to the oldest stretch
// of lines whose PONG has not come back; it is a refusal of game data only when that stretch
// holds game data to its target, and then of the oldest of it. A room that refuses text but
// lets game data pass (a colour filter, a member who lost voice between a move and a line of
// chat) never takes back a move that arrived.
//
// @code
//   delivery.sent(fold("#room"), ParticipantRef::WholeRoom, value);   // queued
//   ... before each PRIVMSG or NOTICE leaves:
//       if (auto token = delivery.writing(fold(target), isGameData)) link.write("PING :" + *token);
//   ... once the queue has drained:          if (auto token = delivery.markerToken()) ...
//   ... on ":srv PONG srv :tessarin-data-1": delivery.confirmed("tessarin-data-1");
//   ... on ":srv 404 me #room :No CTCP":     if (auto lost = delivery.refused(fold("#room"))) ...
// @endcode
class IrcDataDelivery
{
public:
    // A server that never answers PING leaves data unconfirmed; the oldest go beyond this.
    static constexpr int kMaxPending = DataDelivery::MaxAwaiting;

    struct Pending
    {
        quint32 serial = 0;
        QString target;                 // as the caller folded it
        qint32 recipient = 0; // a participant, or ParticipantRef::WholeRoom
        DataValue value;
        quint32 stretch = 0; // the stretch it was written in; 0 while it waits in the queue
    };

    // Data goes to target: it waits in the send queue.
    void sent(const QString &target, qint32 recipient, const DataValue &value);
    // The data last reported by sent() did not leave after all.
    void withdrawLast();
    // A PRIVMSG or NOTICE to target is about to leave: game data (the oldest data waiting for
    // target) or anything else. The token of a PING to write before it, when the line would
    // share a stretch with lines of the other kind to the same target.
    std::optional<QString> writing(const QString &target, bool gameData);
    // The token of a PING to write now that the queue has drained, when data written so far is
    // covered by no PING yet.
    std::optional<QString> markerToken();
    // A PONG came back with token. True when the token was one of ours: everything written before
    // it arrived.
    bool confirmed(QStringView token);
    // The server refused a message to target: the game data it refused, now settled; empty when
    // the refusal was of something else.
    std::optional<Pending> refused(const QString &target);
    void clear();
    int pendingCount() const { return int(m_pending.size()); }

private:
    enum Kind : quint8 { Text = 1, GameData = 2 };
    struct Stretch
    {
        quint32 number = 0;
        QHash<QString, quint8> kinds; // target -> Kind bits written in this stretch
    };

    // Ends the open stretch with a PING; its token.
    QString closeStretch();

    QList<Pending> m_pending; // oldest first
    QList<Stretch> m_stretches; // not yet confirmed, oldest first; the last one is open
    quint32 m_nextSerial = 1;
    quint32 m_nextStretch = 1;
};
