#pragma once

#include "board/positions.h"
#include "toolkit/twipsunit.h"

#include <optional>

// The board's grid, shared by every copy of the program in a room: the same twips mean the
// same squares everywhere, so none of these numbers may change.
//
// The grid has square cells of 540 twips anchored at the board picture's top-left corner;
// rows 0-7 and columns 0-7 are the board, columns 8-11 the dead-piece strip. Playing squares
// have row + column even.
namespace BoardGeometry {

constexpr int CellTwips = 540;
constexpr int CellPixels = CellTwips / Twips::PerPixel;
constexpr int BoardCells = 8;
constexpr int Columns = 12; // board and dead-piece strip

// The board picture on the main window.
constexpr int PictureLeft = 30;
constexpr int PictureTop = 450;
constexpr int PictureWidthPixels = 431;
constexpr int PictureHeightPixels = 289;

constexpr int PieceTwips = 330;
constexpr int PiecePixels = PieceTwips / Twips::PerPixel;
constexpr int PiecesPerRow = 4; // three rows of four make a colour
static_assert(CellTwips % Twips::PerPixel == 0 && PieceTwips % Twips::PerPixel == 0,
              "cells and pieces are whole pixels: the pictures are drawn pixel for pixel");

// Pieces of the starting layout stand this far inside the picture's top (black) and bottom
// (white) edges.
constexpr int LayoutInset = 120;

constexpr bool isPlayingSquare(int row, int column) { return (row + column) % 2 == 0; }

constexpr int LightSquares = BoardCells * BoardCells / 2;

// Whether a piece standing at left, top (twips of the main window) lies wholly on the board
// picture, its dead-piece areas included: every drop and the starting layout put pieces there,
// so game data that puts one anywhere else is not from a copy that plays by this geometry.
constexpr bool isOnPicture(int left, int top)
{
    return left >= PictureLeft && top >= PictureTop
        && left + PieceTwips <= PictureLeft + PictureWidthPixels * Twips::PerPixel
        && top + PieceTwips <= PictureTop + PictureHeightPixels * Twips::PerPixel;
}

// Whether a piece standing at left, top has its middle on the 8 x 8 board, not in the dead-piece
// strip: only there can it wear a crown.
constexpr bool standsOnBoard(int left, int top)
{
    return isOnPicture(left, top) && left + PieceTwips / 2 - PictureLeft < BoardCells * CellTwips;
}

struct Cell
{
    int row = 0;
    int column = 0;
};

// Light (non-playing) square k, 0-31, counted along the rows from the top left: the squares the
// blockers cover.
constexpr Cell lightSquare(int k)
{
    const int row = k / (BoardCells / 2);
    return Cell{row, 2 * (k % (BoardCells / 2)) + 1 - (row % 2)};
}

// The cell under a drop point given in twips relative to the picture. The picture's bottom
// border line counts as the last board row.
Cell cellAt(double x, double y);

// Where a dropped piece of the given size goes: centred in the cell under the drop point.
// Empty when the cell is a non-playing board square: a piece there would lie behind the
// square's blocker, out of everyone's reach.
struct Placement
{
    double left = 0;
    double top = 0;
};
std::optional<Placement> snapDrop(double x, double y, double pictureLeft, double pictureTop,
                                  double pieceWidth, double pieceHeight);

// The starting place of piece i (0-11) of a colour: rows measured down from the picture's top
// for black and up from its bottom for white.
Placement blackStart(int index, double pictureLeft, double pictureTop);
Placement whiteStart(int index, double pictureLeft, double pictureTop, double pictureHeight,
                     double pieceHeight);

// All 24 pieces in the starting layout on the main window's board picture, as they travel.
Positions startingLayout();

// ---- The board turned by 180 degrees, as a player with white sees it ----
// Only the 8 x 8 board turns, about its middle: its dark squares fall on dark squares again, so
// the picture stays as it is and only the pieces stand elsewhere. The dead-piece strip beside it
// does not turn. Each function is its own inverse; what travels is never turned.

// A piece's place as a turned view shows it; one in the strip stays.
PiecePlace turned(PiecePlace place);
// A cell of the grid as a turned view shows it; a cell of the strip stays.
Cell turned(Cell cell);

} // namespace BoardGeometry
