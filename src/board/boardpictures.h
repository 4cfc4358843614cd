#pragma once

#include <QImage>
#include <QPolygon>

class QPainter;

// The board picture and the two piece pictures, drawn at run time pixel for pixel.
//
// On a high-density screen each is drawn for the screen's device pixel ratio: `ratio` device pixels
// to a pixel of the layout, the image that many times larger and carrying the ratio, so that the
// grid lines stay sharp and the discs round where a picture of the layout's pixels would be blown up.
// At ratio 1 the pictures are exactly the layout's pixels.
namespace BoardPictures {

// Colours as 0xRRGGBB.
constexpr QRgb GridWhite = 0xffffffff;
constexpr QRgb DarkSquare = 0xff800000;  // &H00000080
constexpr QRgb LightSquare = 0xffffff80; // &H0080FFFF
constexpr QRgb StripRed = 0xffff0000;    // &H000000FF
constexpr QRgb BlackDisc = 0xff000000;
constexpr QRgb WhiteDisc = 0xffffffff;
// A crowned piece's mark: a gold crown drawn with a black line, plain on either disc.
constexpr QRgb CrownGold = 0xffffd700;
constexpr QRgb CrownLine = 0xff000000;
// The last move's outline: yellow, with a black line inside it, on the dark squares, the strip
// and the light squares alike.
constexpr QRgb LastMoveOuter = 0xffffff00;
constexpr QRgb LastMoveInner = 0xff000000;

// 431 x 289 pixels, 24 bits a pixel: the 8 x 8 board with the dead-piece strip to its right.
QImage board(qreal ratio = 1);

// 22 x 22 pixels: a filled disc of the given colour on a dark square; a crowned piece (a king)
// carries a crown on the disc.
QImage piece(QRgb disc, qreal ratio = 1, bool crowned = false);

// The crown on a crowned piece, in the piece's layout pixels.
QPolygon crownOutline();

// Outlines a cell of the grid (36 x 36 layout pixels at `cell`'s top-left corner) as the last
// move's square, inside the grid lines.
void outlineCell(QPainter &painter, const QRect &cell);

// Width in pixels of the disc's row y (0-21).
int discRowWidth(int y);

} // namespace BoardPictures
