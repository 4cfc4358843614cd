/*
 * Converts between PDN square numbers, board cells and places in twips. number() and cell() undo
 * each other on the playing squares, and jumped() and neighbours() compare squares through their
 * cells. locate() goes from a piece's place to what lies under its middle; placeOn() and
 * deadPlace() go the other way through placeIn().
 */
#include "record/squarenumbers.h"

#include "toolkit/twipsunit.h"

#include <cstdlib>

namespace SquareNumbers {

using BoardGeometry::BoardCells;
using BoardGeometry::Cell;
using BoardGeometry::CellTwips;

namespace {
constexpr int SquaresPerRow = BoardCells / 2;
// A dropped piece stands this far inside its cell on every side.
constexpr int DropInset = (CellTwips - BoardGeometry::PieceTwips) / 2;
// The dead-piece areas: three rows of four cells each, below each caption (rows 0 and 4).
constexpr int DeadColumn = BoardCells;
constexpr int BlackDeadRow = 1;
constexpr int WhiteDeadRow = 5;

PiecePlace placeIn(Cell cell)
{
    return {qint16(BoardGeometry::PictureLeft + CellTwips * cell.column + DropInset),
            qint16(BoardGeometry::PictureTop + CellTwips * cell.row + DropInset)};
}
} // namespace

std::optional<int> number(Cell cell)
{
    if (cell.row < 0 || cell.row >= BoardCells || cell.column < 0 || cell.column >= BoardCells
        || !BoardGeometry::isPlayingSquare(cell.row, cell.column))
        return std::nullopt;
    // Playing columns in a row differ by two, so the halving gives 0-3 from the right. Row 2,
    // column 2 gives 4 * 2 + 5 / 2 + 1 = 11.
    return SquaresPerRow * cell.row + (BoardCells - 1 - cell.column) / 2 + 1;
}

Cell cell(int n)
{
    const int row = (n - 1) / SquaresPerRow;
    const int k = (n - 1) % SquaresPerRow;
    // Even rows have their rightmost playing square one column further in. Square 11 has row 2 and
    // k 2, so column 7 - 4 - 1 = 2.
    return Cell{row, BoardCells - 1 - 2 * k - (row % 2 == 0 ? 1 : 0)};
}

std::optional<int> jumped(int a, int b)
{
    if (!isSquare(a) || !isSquare(b))
        return std::nullopt;
    const Cell from = cell(a), to = cell(b);
    if (std::abs(from.row - to.row) != 2 || std::abs(from.column - to.column) != 2)
        return std::nullopt;
    // The differences are exactly 2, so the halves are whole: 11 and 18 are cells (2,2) and (4,4),
    // with 15 at (3,3) between them.
    return number(Cell{(from.row + to.row) / 2, (from.column + to.column) / 2});
}

bool neighbours(int a, int b)
{
    if (!isSquare(a) || !isSquare(b))
        return false;
    const Cell from = cell(a), to = cell(b);
    return std::abs(from.row - to.row) == 1 && std::abs(from.column - to.column) == 1;
}

Location locate(PiecePlace place)
{
    const int half = BoardGeometry::PieceTwips / 2;
    const int x = place.left + half - BoardGeometry::PictureLeft;
    const int y = place.top + half - BoardGeometry::PictureTop;
    const int pictureWidth = BoardGeometry::PictureWidthPixels * Twips::PerPixel;
    const int pictureHeight = BoardGeometry::PictureHeightPixels * Twips::PerPixel;
    if (x < 0 || y < 0 || x >= pictureWidth || y >= pictureHeight)
        return {};
    const Cell at = BoardGeometry::cellAt(x, y);
    // This test must come before number(), which is empty for these columns too and would make
    // them light squares.
    if (at.column >= BoardCells)
        return {Location::Kind::DeadArea, 0};
    if (const std::optional<int> n = number(at))
        return {Location::Kind::Square, *n};
    return {Location::Kind::LightSquare, 0};
}

PiecePlace placeOn(int n)
{
    return placeIn(cell(n));
}

PiecePlace deadPlace(Pieces::Colour colour, int k)
{
    const int firstRow = colour == Pieces::Black ? BlackDeadRow : WhiteDeadRow;
    // Cells fill row by row, four to a row: white's k = 5 is row 6, column 9.
    return placeIn(Cell{firstRow + k / SquaresPerRow, DeadColumn + k % SquaresPerRow});
}

} // namespace SquareNumbers
