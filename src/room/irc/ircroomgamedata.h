#pragma once

#include "room/data/datavalue.h"
#include "room/irc/ircdatadelivery.h"
#include "room/irc/ircpaneline.h"

#include <QByteArray>
#include <QObject>

class IrcCommands;
class IrcLink;
class IrcRoomModes;
class IrcRoster;
class IrcServerFeatures;
struct IrcMessage;

// Game data in the room: whether the room lets it pass, what became of what was sent, and the
// server's refusals of it. Game data travels as CTCP, which some rooms block (+C). Once in the
// room the room's modes are asked for (MODE -> 324); while they block CTCP an operator lifts the
// block (once a stay), anyone else is told, and data for the whole room is refused here. Data the
// server refuses all the same (a numeric before the PONG of the PING that follows the data, see
// IrcDataDelivery) is said in the pane and reported as refused(). No sockets: the session feeds
// it parsed lines and tells it when the room's modes or our status changed.
//
// @code
//   IrcRoomGameData data(link, roster, features, modes, commands);
//   data.askRoomModes();                                 // once in the room
//   ... on a 324 or MODE that changed modes:             data.followRoomModes();
//   data.send(ParticipantRef::WholeRoom, value);         // false while the room blocks it
//   ... on a numeric:                                    data.handleRefusal(m);
//   ... on a PONG:                                       data.handlePong(m);
// @endcode
class IrcRoomGameData : public QObject
{
    Q_OBJECT
public:
    // All of them belong to the caller and outlive this.
    IrcRoomGameData(IrcLink &link, const IrcRoster &roster, const IrcServerFeatures &features,
                    const IrcRoomModes &modes, IrcCommands &commands, QObject *parent = nullptr);

    bool isBlocked() const { return m_blocked; }
    // While the room blocks game data: the sentence that says so and what can be done; empty
    // otherwise.
    QString blockedReason() const;

    // recipient ParticipantRef::WholeRoom: the room; otherwise one participant. Refused while the
    // room blocks game data and the data is for the room.
    bool send(qint32 recipient, const DataValue &value);

    // Asks for the room's modes; the 324 tells whether game data can pass.
    void askRoomModes();
    // In the room, whenever the room's modes or our own status changed.
    void followRoomModes();
    // The PING line to write now that what waited has left, when data sent so far awaits one.
    QByteArray deliveryCheckLine();
    // The PING line to write just before line leaves, when it must be told apart from game data
    // (or text) to the same target that left before it.
    QByteArray lineBeforeWriting(const QByteArray &line);
    void handlePong(const IrcMessage &m);
    // A refusal of game data: said in the pane and reported; true when it was one.
    bool handleRefusal(const IrcMessage &m);
    // The stay has ended. True when the room blocked game data until now; the caller reports
    // that the block is gone once the rest of the stay has been cleared.
    bool clear();

signals:
    void paneLine(const IrcPaneLine &line);
    void blockedChanged(bool blocked);
    // recipient ParticipantRef::WholeRoom: the room. reason is a clause, already in the pane.
    void refused(qint32 recipient, const DataValue &value, const QString &reason);

private:
    bool isOperator() const;

    IrcLink &m_link;
    const IrcRoster &m_roster;
    const IrcServerFeatures &m_features;
    const IrcRoomModes &m_modes;
    IrcCommands &m_commands;

    bool m_blocked = false;
    bool m_liftSent = false; // the lifting MODE of this stay; never sent twice against other operators
    IrcDataDelivery m_delivery;
};
