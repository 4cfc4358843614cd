#pragma once

#include "board/boardgeometry.h"
#include "board/positions.h"

#include <optional>

// The squares 1-32 of English draughts (PDN GameType 21) on this program's board.
//
// The program's board is the mirror image of a standard one: its corner playing square is at the
// top left (row 0, column 0), where a standard diagram with black at the top has it at the top
// right. Numbering each row from the right keeps every diagonal, so that a step or a jump written
// in a PDN file is the same step here, and the starting layout puts black on 1-12, white on
// 21-32:
//
//     column   0   1   2   3   4   5   6   7
//     row 0    4       3       2       1         black's men start on 1-12
//     row 1        8       7       6       5     and move down the board,
//     row 2   12      11      10       9         to higher numbers
//       ...
//     row 7       32      31      30      29     white's start on 21-32
//
// Square n lies on row (n - 1) / 4; the dead-piece areas have no numbers.
namespace SquareNumbers {

constexpr int Count = 32;
constexpr bool isSquare(int n) { return n >= 1 && n <= Count; }

// The number of a playing square of the board; empty for light squares and cells off the board.
std::optional<int> number(BoardGeometry::Cell cell);
// The cell of square n (1-32).
BoardGeometry::Cell cell(int n);

// The square between a and b when they lie two steps apart on one diagonal (a jump); empty
// otherwise.
std::optional<int> jumped(int a, int b);
// Whether a and b are diagonal neighbours.
bool neighbours(int a, int b);

// Where a piece standing at a place (twips of the main window) is, for the record: the cell under
// the piece's middle.
struct Location
{
    enum class Kind {
        Square,      // a playing square, numbered
        DeadArea,    // either dead-piece area: the strip beside the board
        LightSquare, // a non-playing square of the board
        Off          // anywhere else
    };
    Kind kind = Kind::Off;
    int square = 0; // 1-32 for a square

    friend bool operator==(const Location &a, const Location &b)
    {
        return a.kind == b.kind && a.square == b.square;
    }
    friend bool operator!=(const Location &a, const Location &b) { return !(a == b); }
};
Location locate(PiecePlace place);

// Where a drop into square n puts a piece.
PiecePlace placeOn(int n);
// Cell k (0-11) of a colour's dead-piece area, as a drop puts a piece there: black's is the upper
// area ("Dead Black Checkers"), white's the lower.
PiecePlace deadPlace(Pieces::Colour colour, int k);

} // namespace SquareNumbers
