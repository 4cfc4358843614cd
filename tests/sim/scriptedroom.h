#pragma once

#include "room/data/chatcodes.h"
#include "sync/gamemessages.h"
#include "sync/tableroom.h"

#include <QList>

// A room for one game core in a test: it answers what it is told to and keeps what the core sent.
class ScriptedRoom : public TableRoom
{
public:
    std::optional<qint16> state = ChatState::Connected;
    std::optional<qint32> own = 1;
    QString blocked;
    bool sendFails = false;
    bool roomSendFails = false; // what goes to the whole room does not leave; to one member it does

    struct Sent
    {
        qint32 recipient;
        DataValue data;
        GameMessages::Received read() const { return GameMessages::classify(data); }
    };
    QList<Sent> sent;

    std::optional<qint16> connectionState() const override { return state; }
    std::optional<qint32> ownMember() const override { return own; }
    QString gameDataBlockedReason() const override { return blocked; }
    bool send(qint32 recipient, const DataValue &data) override
    {
        if (sendFails || (roomSendFails && recipient == ParticipantRef::WholeRoom))
            return false;
        sent.append({recipient, data});
        return true;
    }

    // What went to recipient, of one kind.
    QList<Sent> sentTo(qint32 recipient, GameMessages::Received::Kind kind) const
    {
        QList<Sent> found;
        for (const Sent &s : sent)
            if (s.recipient == recipient && s.read().kind == kind)
                found.append(s);
        return found;
    }
};
