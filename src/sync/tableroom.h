#pragma once

#include "room/data/chatcodes.h"
#include "room/data/datavalue.h"

#include <QString>

#include <optional>

// The room as the game core sees it: what it asks and where it sends, in plain values. The
// program's room is the chat control; a test or a simulation gives the core a room of its own.
// What happens in the room reaches the core through Table's calls (received, memberJoined, …).
class TableRoom
{
public:
    virtual ~TableRoom() = default;

    // The connection state (ChatState codes); empty when it cannot be read.
    virtual std::optional<qint16> connectionState() const = 0;
    virtual std::optional<qint32> ownMember() const = 0;
    // While the room blocks game data, the sentence that says so and what can be done; empty
    // otherwise.
    virtual QString gameDataBlockedReason() const = 0;
    // To the whole room (ParticipantRef::WholeRoom) or to one member. False when it did not leave.
    virtual bool send(qint32 recipient, const DataValue &data) = 0;

    // Whether game data may be sent: in the room, or in a state that cannot be read (the step
    // is tried and may fail on its own).
    bool mayPlay() const
    {
        const std::optional<qint16> state = connectionState();
        return !state || *state == ChatState::Connected;
    }
    // In the room, as far as can be told, and the room refuses game data: the sentence why.
    QString blockedReason() const
    {
        const std::optional<qint16> state = connectionState();
        return state && *state == ChatState::Connected ? gameDataBlockedReason() : QString();
    }
};
