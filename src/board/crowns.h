#pragma once

#include "board/pieces.h"

#include <optional>

// Which pieces wear a crown (are kings): one bit per piece, at its Pieces::slotOf. A piece is
// crowned as on a real board, by whoever plays; nothing here knows the rules.
//
// @code
//   Crowns crowns;
//   crowns.set({Pieces::White, 7}, true);
//   crowns.mask(Pieces::White);            // 0x080: bit 7, as it travels
// @endcode
class Crowns
{
public:
    // A colour's crowns as they travel: bit i for piece i, 0-4095.
    static constexpr qint32 MaxMask = (1 << Pieces::PerColour) - 1;

    bool has(Pieces::Piece piece) const { return m_bits & bit(piece); }
    void set(Pieces::Piece piece, bool crowned)
    {
        m_bits = crowned ? (m_bits | bit(piece)) : (m_bits & ~bit(piece));
    }
    bool isEmpty() const { return m_bits == 0; }
    quint32 bits() const { return m_bits; }

    qint16 mask(Pieces::Colour colour) const
    {
        return qint16(colour == Pieces::Black ? m_bits & MaxMask : m_bits >> Pieces::PerColour);
    }
    // Empty when either mask holds bits of no piece.
    static std::optional<Crowns> fromMasks(qint32 black, qint32 white)
    {
        if (black < 0 || black > MaxMask || white < 0 || white > MaxMask)
            return std::nullopt;
        Crowns crowns;
        crowns.m_bits = quint32(black) | (quint32(white) << Pieces::PerColour);
        return crowns;
    }

    friend bool operator==(const Crowns &a, const Crowns &b) { return a.m_bits == b.m_bits; }
    friend bool operator!=(const Crowns &a, const Crowns &b) { return !(a == b); }

private:
    static quint32 bit(Pieces::Piece piece) { return quint32(1) << Pieces::slotOf(piece); }

    quint32 m_bits = 0;
};
