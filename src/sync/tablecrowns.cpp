// The table's crowns (kings) and the last move shown.
#include "sync/table.h"

#include "board/boardgeometry.h"
#include "sync/boardversion.h"
#include "sync/tableroom.h"

using Pieces::slotOf;

Table::Drop Table::crown(Pieces::Piece piece, bool crowned)
{
    const QString blocked = m_room.blockedReason();
    if (!blocked.isEmpty()) {
        emit notice(blocked);
        return Drop::Blocked;
    }
    const PiecePlace at = m_board.at(piece.colour, piece.index);
    if ((crowned && !BoardGeometry::standsOnBoard(at.left, at.top)) || m_crowns.has(piece) == crowned)
        return Drop::Placed;
    setCrown(piece, crowned);
    m_resentCrowns.erase(slotOf(piece));
    if (!sendCrown(piece, crowned))
        return Drop::Placed;
    if (m_inStay)
        m_ownCrowns[slotOf(piece)] = crowned;
    return Drop::Sent;
}

bool Table::sendCrown(Pieces::Piece piece, bool crowned)
{
    if (!m_room.mayPlay())
        return false;
    const DataValue message =
        GameMessages::crownMessage(piece, crowned, m_keeper.stampForOwnMove(), m_crowns);
    if (!m_room.send(ParticipantRef::WholeRoom, message))
        return false;
    m_keeper.ownCrownSent(piece, crowned);
    return true;
}

void Table::setCrown(Pieces::Piece piece, bool crowned)
{
    const PiecePlace at = m_board.at(piece.colour, piece.index);
    crowned = crowned && BoardGeometry::standsOnBoard(at.left, at.top);
    if (m_state.crowns().has(piece) != crowned)
        m_state.crown(piece, crowned, 0);
    if (m_crowns.has(piece) == crowned)
        return;
    m_crowns.set(piece, crowned);
    emit this->crowned(piece, crowned);
}

void Table::applyCrowns(Crowns crowns)
{
    for (Pieces::Colour colour : {Pieces::Black, Pieces::White})
        for (int i = 0; i < Pieces::PerColour; ++i)
            setCrown({colour, i}, crowns.has({colour, i}));
}

std::optional<BoardStamp> Table::comparable(const GameMessages::Received &received) const
{
    if (!received.stamp)
        return std::nullopt;
    BoardStamp stamp = *received.stamp;
    stamp.digest = BoardVersion::withCrowns(stamp.digest, received.crowns.value_or(m_crowns));
    return stamp;
}

void Table::setLastMove(std::optional<LastMove> move)
{
    if (!move && !m_lastMove)
        return;
    m_lastMove = move;
    emit lastMoveChanged();
}

