#pragma once

#include "board/pieces.h"

#include <QtGlobal>

#include <optional>

// Who plays which colour in the current game, as far as this copy has seen: the first member
// seen moving a piece of a colour onto the board (not into a dead-piece area, which is where a
// player puts the pieces he takes) plays that colour. A member plays one colour at most: a player
// who moves a piece of the other colour (to show something, or playing both sides alone) takes no
// second seat. Everybody else watches; a watcher who moves a piece is an outsider to the game.
//
// The program enforces nothing with this: it names who plays in the member list, tells of a
// third member's move, and lets only the other player answer a request to take back a move.
//
// @code
//   Seats seats;
//   seats.moved(alice, Pieces::Black, true);   // Alice plays black
//   seats.moved(cy, Pieces::Black, true);      // Outsider: Alice has black
//   seats.opponentOf(alice);                   // empty until someone moves white
// @endcode
class Seats
{
public:
    enum class Move {
        Claimed, // the mover took the seat of the piece's colour with it
        Player,  // the mover already plays a colour
        Outsider // the mover plays no colour and took no seat
    };

    // A member moved a piece of `colour`; ontoBoard is false for a move into a dead-piece area.
    Move moved(qint32 member, Pieces::Colour colour, bool ontoBoard);

    std::optional<qint32> player(Pieces::Colour colour) const;
    std::optional<Pieces::Colour> colourOf(qint32 member) const;
    bool plays(qint32 member) const { return colourOf(member).has_value(); }
    // The member who plays the other colour than `member`, when both play.
    std::optional<qint32> opponentOf(qint32 member) const;
    bool anyTaken() const { return m_black || m_white; }

    // A new game: nobody plays yet.
    void clear();
    // A member left the room: his seat is free for whoever moves that colour next.
    void memberLeft(qint32 member);
    // Every seat but this member's is freed (the room's members are counted anew).
    void keepOnly(std::optional<qint32> member);

    friend bool operator==(const Seats &a, const Seats &b)
    {
        return a.m_black == b.m_black && a.m_white == b.m_white;
    }
    friend bool operator!=(const Seats &a, const Seats &b) { return !(a == b); }

private:
    std::optional<qint32> &seat(Pieces::Colour colour)
    {
        return colour == Pieces::Black ? m_black : m_white;
    }

    std::optional<qint32> m_black;
    std::optional<qint32> m_white;
};
