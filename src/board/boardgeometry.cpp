/*
 * Converts between twips and grid cells: finds the cell under a drop, centres a dropped piece in
 * it, computes the starting rows and mirrors places for a turned view. It is pure arithmetic on
 * the arguments and the header's constants. snapDrop relies on cellAt, and startingLayout on the
 * two start functions.
 */
#include "board/boardgeometry.h"

#include <algorithm>
#include <cmath>

namespace BoardGeometry {

Cell cellAt(double x, double y)
{
    Cell cell;
    // Rounds down, not towards zero: x = -1 gives column -1, where a plain cast would give 0.
    cell.column = int(std::floor(x / CellTwips));
    cell.row = std::min(int(std::floor(y / CellTwips)), BoardCells - 1);
    return cell;
}

std::optional<Placement> snapDrop(double x, double y, double pictureLeft, double pictureTop,
                                  double pieceWidth, double pieceHeight)
{
    const Cell cell = cellAt(x, y);
    const bool onBoard = cell.row >= 0 && cell.row < BoardCells && cell.column >= 0
        && cell.column < BoardCells;
    // Cells beyond the board skip this test: row 0, column 1 is refused, row 0, column 9 is
    // accepted.
    if (onBoard && !isPlayingSquare(cell.row, cell.column))
        return std::nullopt;
    const double centreX = (cell.column + 0.5) * CellTwips + pictureLeft;
    const double centreY = (cell.row + 0.5) * CellTwips + pictureTop;
    return Placement{centreX - pieceWidth / 2, centreY - pieceHeight / 2};
}

Placement blackStart(int index, double pictureLeft, double pictureTop)
{
    const int j = index / PiecesPerRow;
    const int i = index % PiecesPerRow;
    // Odd rows shift one cell right: index 5 has j = 1 and i = 1, so left is pictureLeft + 120 +
    // 1080 + 540.
    return Placement{pictureLeft + LayoutInset + 2 * CellTwips * i + CellTwips * (j % 2),
                     pictureTop + LayoutInset + CellTwips * j};
}

Placement whiteStart(int index, double pictureLeft, double pictureTop, double pictureHeight,
                     double pieceHeight)
{
    const int j = index / PiecesPerRow;
    const int i = index % PiecesPerRow;
    // The shift alternates the other way from black's: index 0 lies 540 twips past the inset,
    // index 4 right at it.
    return Placement{pictureLeft + LayoutInset + 2 * CellTwips * (i + 1)
                         - CellTwips * ((j % 2) + 1),
                     pictureTop + pictureHeight - LayoutInset - CellTwips * j - pieceHeight};
}

Positions startingLayout()
{
    auto place = [](const Placement &p) {
        // Every starting place is a whole number of twips.
        return PiecePlace{qint16(p.left), qint16(p.top)};
    };
    Positions positions;
    for (int i = 0; i < Pieces::PerColour; ++i) {
        positions.at(Pieces::Black, i) = place(blackStart(i, PictureLeft, PictureTop));
        positions.at(Pieces::White, i) = place(whiteStart(i, PictureLeft, PictureTop,
                                                          PictureHeightPixels * Twips::PerPixel,
                                                          PieceTwips));
    }
    return positions;
}

PiecePlace turned(PiecePlace place)
{
    if (!standsOnBoard(place.left, place.top))
        return place;
    constexpr int span = BoardCells * CellTwips;
    // Mirrors the piece's left and top edges, hence the PieceTwips term: left 150 becomes 60 +
    // 4320 - 330 - 150 = 3900, and 3900 becomes 150 again.
    return {qint16(2 * PictureLeft + span - PieceTwips - place.left),
            qint16(2 * PictureTop + span - PieceTwips - place.top)};
}

Cell turned(Cell cell)
{
    if (cell.row < 0 || cell.row >= BoardCells || cell.column < 0 || cell.column >= BoardCells)
        return cell;
    return {BoardCells - 1 - cell.row, BoardCells - 1 - cell.column};
}

} // namespace BoardGeometry
