#pragma once

#include <QtGlobal>

// A piece is named by a colour and an index 0-11 within the colour, alike on the board and in the
// game data every copy of the program reads.
namespace Pieces {

enum Colour : qint16 { Black = 0, White = 1 };

constexpr int PerColour = 12;
constexpr int Count = 2 * PerColour;

// Colour codes as they travel: 0 is black, any other code white.
constexpr Colour colourOf(qint32 code) { return code == Black ? Black : White; }
constexpr bool isIndex(qint32 index) { return index >= 0 && index < PerColour; }

struct Piece
{
    Colour colour = Black;
    int index = 0;

    friend bool operator==(const Piece &a, const Piece &b)
    {
        return a.colour == b.colour && a.index == b.index;
    }
};

// Black 0-11 are 0-11, white 0-11 are 12-23: the order of the positions message.
constexpr int slotOf(Piece piece) { return (piece.colour == Black ? 0 : PerColour) + piece.index; }

} // namespace Pieces
