#pragma once

#include "board/pieces.h"
#include "record/recordboard.h"
#include "record/squarenumbers.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// A position of English draughts: the man or king on each of the squares 1-32 and whose move it
// is. It is read from and written as the FEN of PDN (GameType 21):
//
//   fen   := side (':' list)* ['.']          e.g.  W:W21,22,K5:B1-12
//   side  := 'B' | 'W'                       whose move it is
//   list  := ('W' | 'B') [item (',' item)*]  the squares of one colour
//   item  := ['K'] square ['-' square]       K: a king; a-b: every square from a to b
//
// Spaces anywhere and double quotes around the whole are ignored; a square named twice, or more
// than twelve pieces of a colour, makes the text no position.
class DraughtsPosition
{
public:
    struct Occupant
    {
        Pieces::Colour colour = Pieces::Black;
        bool king = false;

        friend bool operator==(const Occupant &a, const Occupant &b)
        {
            return a.colour == b.colour && a.king == b.king;
        }
        friend bool operator!=(const Occupant &a, const Occupant &b) { return !(a == b); }
    };

    // No pieces; black to move.
    DraughtsPosition() = default;
    // Black's men on 1-12, white's on 21-32, black to move.
    static DraughtsPosition standardStart();

    std::optional<Occupant> at(int square) const { return m_squares[size_t(square)]; }
    void put(int square, Occupant occupant) { m_squares[size_t(square)] = occupant; }
    void clear(int square) { m_squares[size_t(square)].reset(); }
    int count(Pieces::Colour colour) const;

    Pieces::Colour sideToMove() const { return m_sideToMove; }
    void setSideToMove(Pieces::Colour colour) { m_sideToMove = colour; }

    // Kings and men listed square by square, white first as draughts programs write it.
    QString fen() const;
    static std::optional<DraughtsPosition> fromFen(QStringView text);

    // The squares of a board: crowned pieces are kings; pieces in the dead-piece areas, on light
    // squares or off the board are not in the position, and of two pieces on one square the later
    // (white 11 last) stands there.
    static DraughtsPosition of(const RecordBoard &board, Pieces::Colour sideToMove);
    // A board that shows this position: each colour's other pieces in its dead-piece area. A piece
    // whose square is its own starting square keeps its number and starting place, so that the
    // standard start gives the starting layout itself.
    RecordBoard board() const;

    // The same pieces on the same squares, whoever is to move.
    bool sameSquares(const DraughtsPosition &other) const { return m_squares == other.m_squares; }
    friend bool operator==(const DraughtsPosition &a, const DraughtsPosition &b)
    {
        return a.sameSquares(b) && a.m_sideToMove == b.m_sideToMove;
    }
    friend bool operator!=(const DraughtsPosition &a, const DraughtsPosition &b) { return !(a == b); }

private:
    std::array<std::optional<Occupant>, SquareNumbers::Count + 1> m_squares{}; // 0 unused
    Pieces::Colour m_sideToMove = Pieces::Black;
};
