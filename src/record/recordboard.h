#pragma once

#include "board/positions.h"

#include <bitset>

// A board as the record replays it: the places of the 24 pieces, as they travel, and which of
// them wear a crown (by Pieces::slotOf).
struct RecordBoard
{
    using Crowns = std::bitset<Pieces::Count>;

    Positions places;
    Crowns crowns;

    bool crowned(Pieces::Piece piece) const { return crowns.test(size_t(Pieces::slotOf(piece))); }
    void setCrowned(Pieces::Piece piece, bool crowned)
    {
        crowns.set(size_t(Pieces::slotOf(piece)), crowned);
    }

    friend bool operator==(const RecordBoard &a, const RecordBoard &b)
    {
        return a.places == b.places && a.crowns == b.crowns;
    }
    friend bool operator!=(const RecordBoard &a, const RecordBoard &b) { return !(a == b); }
};
