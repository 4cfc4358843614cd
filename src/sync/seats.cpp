/*
 * Keeps two seats, black and white, each empty or holding a member's number. A seat fills on a
 * move onto the board and empties through the clearing methods; the lookups compare a member with
 * both.
 */
#include "sync/seats.h"

Seats::Move Seats::moved(qint32 member, Pieces::Colour colour, bool ontoBoard)
{
    if (plays(member))
        return Move::Player;
    // A reference, so that the assignment below fills the seat itself.
    std::optional<qint32> &taken = seat(colour);
    if (!ontoBoard || taken)
        return Move::Outsider;
    taken = member;
    return Move::Claimed;
}

std::optional<qint32> Seats::player(Pieces::Colour colour) const
{
    return colour == Pieces::Black ? m_black : m_white;
}

std::optional<Pieces::Colour> Seats::colourOf(qint32 member) const
{
    if (m_black == member)
        return Pieces::Black;
    if (m_white == member)
        return Pieces::White;
    return std::nullopt;
}

std::optional<qint32> Seats::opponentOf(qint32 member) const
{
    const std::optional<Pieces::Colour> colour = colourOf(member);
    if (!colour)
        return std::nullopt;
    return player(*colour == Pieces::Black ? Pieces::White : Pieces::Black);
}

void Seats::clear()
{
    m_black.reset();
    m_white.reset();
}

void Seats::memberLeft(qint32 member)
{
    if (m_black == member)
        m_black.reset();
    if (m_white == member)
        m_white.reset();
}

void Seats::keepOnly(std::optional<qint32> member)
{
    // An empty member differs from a taken seat, so both are freed.
    if (m_black != member)
        m_black.reset();
    if (m_white != member)
        m_white.reset();
}
