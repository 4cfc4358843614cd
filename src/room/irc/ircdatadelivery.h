#pragma once

#include "room/data/datavalue.h"

#include <QList>
#include <QString>

#include <optional>

// Game data whose fate is not known yet. A server answers a PRIVMSG it refuses with a numeric and
// one it passes on with nothing, and it handles one client's lines in order, so a PING sent right
// after the data line marks the point past which no refusal of it can come: its PONG confirms the
// data, and a refusal of a message to the same target before that PONG is a refusal of the data.
//
// @code
//   link.send("PRIVMSG", {"#room"}, ctcp);
//   link.send("PING", {}, delivery.sent(fold("#room"), std::nullopt, value));
//   ... on ":srv PONG srv :tessarin-data-1":  delivery.confirmed("tessarin-data-1");
//   ... on ":srv 404 me #room :No CTCP":      if (auto lost = delivery.refused(fold("#room"))) ...
// @endcode
class IrcDataDelivery
{
public:
    // A server that never answers PING leaves data unconfirmed; the oldest go beyond this.
    static constexpr int kMaxPending = 64;

    struct Pending
    {
        quint32 serial = 0;
        QString target;                 // as the caller folded it
        std::optional<qint32> recipient; // empty: the whole room
        DataValue value;
    };

    // Data went to target; returns the token of the PING to send right after it.
    QString sent(const QString &target, std::optional<qint32> recipient, const DataValue &value);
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
};
