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
        // As it left: two moves of one piece to one place (the second made after the first
        // arrived, or after the piece came back there) differ by it.
        std::optional<BoardStamp> stamp;
        // No copy of the move left before this one (a drop, or a move made while cut off that
        // went after the entry): a refusal of it means that the room never had the move.
        bool firstCopy = true;
    };

    void add(const Sent &sent)
    {
        if (m_sent.size() >= kMax)
            m_sent.removeFirst();
        m_sent.append(sent);
    }
    struct TakenBack
    {
        Sent sent;
        // No later move of ours awaits delivery: the turn indicator is this move's to restore.
        bool wasLatest = true;
    };
    // The oldest move that matches the refused one, stamp and all (refusals come in the order
    // the moves left, and an older move of the piece to the same place may have arrived long
    // ago); empty when none does. The later moves stay: each has a refusal of its own or
    // arrived. The next one's turn before becomes this one's, since this one never happened, and
    // so does the start of the piece's next move.
    std::optional<TakenBack> takeBack(const GameMessages::Move &refused, std::optional<BoardStamp> stamp)
    {
        for (qsizetype i = 0; i < m_sent.size(); ++i) {
            if (!(m_sent.at(i).move == refused) || m_sent.at(i).stamp != stamp)
                continue;
            const Sent sent = m_sent.takeAt(i);
            if (i < m_sent.size())
                m_sent[i].turnBefore = sent.turnBefore;
            // A later move of the same piece started where this one ended: taken back in turn,
            // it goes to where the piece stood before both.
            for (qsizetype j = i; j < m_sent.size(); ++j) {
                Sent &later = m_sent[j];
                if (later.move.piece() == refused.piece() && later.from == refused.place) {
                    later.from = sent.from;
                    break;
                }
            }
            return TakenBack{sent, i == m_sent.size()};
        }
        return std::nullopt;
    }

    void clear() { m_sent.clear(); }

    // Another member moved the piece: our moves of it that may still be refused are overtaken,
    // and a refusal of one of them leaves the piece where that member put it (which may be the
    // very place ours did).
    void overtaken(Pieces::Piece piece)
    {
        m_sent.removeIf([piece](const Sent &sent) { return sent.move.piece() == piece; });
    }

    // The move is known to have left: a refusal of a copy sent again takes nothing back.
    void forget(const GameMessages::Move &move)
    {
        m_sent.removeIf([&move](const Sent &sent) { return sent.move == move; });
    }

private:
    QList<Sent> m_sent;
};
