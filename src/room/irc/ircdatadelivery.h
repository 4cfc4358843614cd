#pragma once

#include "room/data/chatcodes.h"
#include "room/data/datavalue.h"

#include <QList>
#include <QString>

#include <optional>

// Game data whose fate is not known yet. A server answers a PRIVMSG it refuses with a numeric and
// one it passes on with nothing, and it handles one client's lines in order, so a PING sent after
// the data lines marks the point past which no refusal of them can come: its PONG confirms them,
// and a refusal of a message to the same target before that PONG is a refusal of the oldest of
// them. One PING covers all data sent before it, so a burst of data costs one.
//
// @code
//   delivery.sent(fold("#room"), ParticipantRef::WholeRoom, value);
//   link.send("PRIVMSG", {"#room"}, ctcp);
//   ... once the lines have left:            link.write("PING :" + *delivery.markerToken());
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
    };

    // Data goes to target.
    void sent(const QString &target, qint32 recipient, const DataValue &value);
    // The data last reported by sent() did not leave after all.
    void withdrawLast();
    // The token of a PING to send now that the data sent so far has left, when some of it is
    // covered by no PING yet.
    std::optional<QString> markerToken();
    // A PONG came back with token. True when the token was one of ours: everything sent before it
    // arrived.
    bool confirmed(QStringView token);
    // The server refused a message to target: the oldest data to it not yet confirmed, now settled.
    std::optional<Pending> refused(const QString &target);
    void clear() { m_pending.clear(); }
    int pendingCount() const { return int(m_pending.size()); }

private:
    QList<Pending> m_pending; // oldest first
    quint32 m_nextSerial = 1;
    quint32 m_markedSerial = 0; // the last serial a PING covers
};
