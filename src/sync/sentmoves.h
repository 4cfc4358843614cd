#pragma once

#include "room/data/chatcodes.h"
#include "sync/gamemessages.h"
#include "sync/turn.h"

#include <QList>

#include <optional>

// Our latest moves that left for the room, until the server could have refused them: where each
// piece stood and what the turn indicator showed before, to undo a move that never arrived.
class SentMoves
{
public:
    // As many as the chat control checks for delivery at once; an older move is no longer
    // refused.
    static constexpr int kMax = DataDelivery::MaxAwaiting;

    struct Sent
    {
        GameMessages::Move move;
        PiecePlace from;
        Turn turnBefore = Turn::Open;
    };

    void add(const Sent &sent)
    {
        if (m_sent.size() >= kMax)
            m_sent.removeFirst();
        m_sent.append(sent);
    }
    // The latest move that matches the refused one, forgotten with every later one; empty when
    // none does.
    std::optional<Sent> takeBack(const GameMessages::Move &refused)
    {
        for (qsizetype i = m_sent.size() - 1; i >= 0; --i) {
            const Sent sent = m_sent.at(i);
            if (!(sent.move == refused))
                continue;
            m_sent.remove(i, m_sent.size() - i);
            return sent;
        }
        return std::nullopt;
    }

    // The move is known to have left: a refusal of a copy sent again takes nothing back.
    void forget(const GameMessages::Move &move)
    {
        m_sent.removeIf([&move](const Sent &sent) { return sent.move == move; });
    }

private:
    QList<Sent> m_sent;
};
