#pragma once

#include "board/pieces.h"

#include <array>

// A piece's Left and Top in whole twips of the main window's client area, as they travel.
struct PiecePlace
{
    qint16 left = 0;
    qint16 top = 0;

    friend bool operator==(const PiecePlace &a, const PiecePlace &b)
    {
        return a.left == b.left && a.top == b.top;
    }
    friend bool operator!=(const PiecePlace &a, const PiecePlace &b) { return !(a == b); }
};

// The places of all 24 pieces, every one 0, 0 until set.
//
// @code
//   Positions positions;
//   positions.at(Pieces::White, 7) = {1755, 3255};
//   for (const PiecePlace &p : positions.all()) ...   // black 0-11, then white 0-11
// @endcode
class Positions
{
public:
    using Places = std::array<PiecePlace, Pieces::Count>;

    // The index must lie in 0-11.
    PiecePlace &at(Pieces::Colour colour, int index) { return m_places[slot(colour, index)]; }
    const PiecePlace &at(Pieces::Colour colour, int index) const
    {
        return m_places[slot(colour, index)];
    }

    // Black 0-11, then white 0-11: the order of the positions message.
    const Places &all() const { return m_places; }
    Places &all() { return m_places; }

    friend bool operator==(const Positions &a, const Positions &b)
    {
        return a.m_places == b.m_places;
    }
    friend bool operator!=(const Positions &a, const Positions &b) { return !(a == b); }

private:
    static size_t slot(Pieces::Colour colour, int index)
    {
        Q_ASSERT(Pieces::isIndex(index));
        return size_t(Pieces::slotOf({colour, index}));
    }

    Places m_places{};
};
