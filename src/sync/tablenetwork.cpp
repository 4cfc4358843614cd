// What the network did to the table's messages: the server's refusals, a netsplit and its heal,
// game data let through again.
#include "sync/table.h"

#include "room/data/chatcodes.h"
#include "sync/tableroom.h"

using Pieces::slotOf;

// A move of ours goes back where it stood, and the turn indicator to what it showed before, so
// that the board shows what the room has; a request for the positions is the keeper's.
void Table::refused(qint32 recipient, const DataValue &data, const QString &reason)
{
    const GameMessages::Received refused = GameMessages::classify(data);
    if (refused.kind == GameMessages::Received::Kind::Positions && recipient == ParticipantRef::WholeRoom
        && m_boardBeforeNewGame) {
        // Our new game never reached the room: the board goes back to the room's game, unless
        // it has moved on since.
        const Positions before = *std::exchange(m_boardBeforeNewGame, std::nullopt);
        m_keeper.newGameRefused();
        if (m_board == refused.positions) {
            applyCrowns(m_crownsBeforeNewGame);
            applyPositions(before);
            emit boardLaidOut(m_board, false, std::nullopt);
        }
        if (std::exchange(m_takebackSent, false))
            emit notice(tr("The takeback did not reach the room (%1), so the board went back.").arg(reason));
        else
            emit notice(tr("Your new game did not reach the room (%1), so the board went back.").arg(reason));
        return;
    }
    if (refused.kind == GameMessages::Received::Kind::Crown && recipient == ParticipantRef::WholeRoom) {
        // Only a crown that still stands as our message set it.
        const Pieces::Piece piece = refused.move.piece();
        if (m_resentCrowns.count(slotOf(piece))) {
            m_keeper.sentAgainCrownRefused(piece, refused.crowned);
            return;
        }
        if (m_crowns.has(piece) == refused.crowned) {
            setCrown(piece, !refused.crowned);
            m_keeper.ownMoveRefused(refused.stamp);
            m_ownCrowns.erase(slotOf(piece));
        }
        emit notice(tr("Your crown did not reach the room (%1), so it was undone.").arg(reason));
        return;
    }
    if (refused.kind != GameMessages::Received::Kind::Move || recipient != ParticipantRef::WholeRoom) {
        m_keeper.dataRefused(recipient, refused.kind);
        return;
    }
    const GameMessages::Move &move = refused.move;
    const std::optional<SentMoves::TakenBack> taken = m_sentMoves.takeBack(move, refused.stamp);
    if (!taken) {
        m_keeper.sentAgainRefused(move); // sent again at a heal, if it is anything
        return;
    }
    const SentMoves::Sent &sent = taken->sent;
    // Only a piece still where the move put it; a later move or board has moved it since.
    if (m_board.at(move.colour, move.index) == move.place) {
        if (m_lastMove && m_lastMove->piece == move.piece() && m_lastMove->to == move.place)
            setLastMove(std::nullopt);
        movePiece({move.colour, move.index, sent.from}, std::nullopt);
        const auto own = m_ownMoves.find(slotOf(move.piece()));
        // A copy sent again after an entry, when one left before it: that one may have reached
        // the room, and the board of whoever we answered since may be the room's, the move with it.
        m_keeper.ownMoveRefused(sent.firstCopy ? refused.stamp : std::optional<BoardStamp>(), move);
        // Our move of the piece before it, if it put the piece there, is our latest again: it
        // reached the room, and a heal may still have to send it again; or it was made while we
        // were out, and goes after the entry.
        if (own != m_ownMoves.end() && own->second.move == move && own->second.before.size() > 1
            && own->second.before.last() == sent.from) {
            own->second.before.removeLast();
            own->second.move.place = sent.from;
            own->second.left = false; // settled as made while out, which it may have been
        } else if (own != m_ownMoves.end()) {
            m_ownMoves.erase(own);
        }
    }
    // A later move of ours that still stands set the indicator since.
    if (taken->wasLatest)
        setTurn(sent.turnBefore);
    emit notice(tr("Your move did not reach the room (%1), so the piece went back.").arg(reason));
}

void Table::netsplitBegan()
{
    m_keeper.netsplitBegan();
}

void Table::netsplitHealed()
{
    // Any move of ours in this stay that no member has moved on from may have reached one side
    // only: made during the split, on its way when it began, or made after we entered on one
    // side of it.
    for (const auto &[slot, own] : m_ownMoves)
        if (!own.offline)
            m_keeper.resendAfterSplit(own.move);
    for (const auto &[slot, crowned] : m_ownCrowns)
        m_keeper.resendCrownAfterSplit(
            {slot < Pieces::PerColour ? Pieces::Black : Pieces::White, slot % Pieces::PerColour},
            crowned);
    m_keeper.netsplitHealed();
}

bool Table::ownMoveStands(const GameMessages::Move &move)
{
    const PiecePlace now = m_board.at(move.colour, move.index);
    if (now == move.place)
        return true;
    const auto own = m_ownMoves.find(slotOf(move.piece()));
    if (own == m_ownMoves.end() || own->second.offline || !(own->second.move == move)
        || !own->second.before.contains(now))
        return false;
    movePiece(move, std::nullopt);
    return true;
}

void Table::gameDataAllowed()
{
    m_keeper.gameDataAllowed();
}
