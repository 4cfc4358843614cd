#include "board/boardpictures.h"

#include "board/boardgeometry.h"

#include <QPainter>

namespace BoardPictures {

namespace {

constexpr int DiscRows[BoardGeometry::PiecePixels] = {8,  12, 14, 16, 18, 20, 20, 22, 22, 22, 22,
                                                      22, 22, 22, 22, 20, 20, 18, 16, 14, 12, 8};

void fill(QImage &image, int x0, int y0, int x1, int y1, QRgb colour) // inclusive corners
{
    for (int y = y0; y <= y1; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = x0; x <= x1; ++x)
            line[x] = colour;
    }
}

} // namespace

int discRowWidth(int y)
{
    return DiscRows[y];
}

QImage board()
{
    using namespace BoardGeometry;
    const int last = PictureWidthPixels - 1;   // 430
    const int bottom = PictureHeightPixels - 1; // 288
    const int boardEdge = BoardCells * CellPixels; // 288

    QImage image(PictureWidthPixels, PictureHeightPixels, QImage::Format_RGB32);
    image.fill(GridWhite);

    for (int r = 0; r < BoardCells; ++r) {
        for (int c = 0; c < BoardCells; ++c) {
            const int x = c * CellPixels + 1;
            const int y = r * CellPixels + 1;
            fill(image, x, y, x + CellPixels - 2, y + CellPixels - 2,
                 isPlayingSquare(r, c) ? DarkSquare : LightSquare);
        }
    }
    // The board's right edge is two pixels wide (x 288 and 289); the strip starts after it.
    fill(image, boardEdge + 2, 1, last - 1, bottom - 1, StripRed);
    fill(image, 293, 40, 426, 140, DarkSquare);
    fill(image, 293, 184, 426, 284, DarkSquare);
    return image;
}

QImage piece(QRgb disc)
{
    const int size = BoardGeometry::PiecePixels;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(DarkSquare);
    for (int y = 0; y < size; ++y) {
        const int width = DiscRows[y];
        const int x0 = (size - width) / 2;
        fill(image, x0, y, x0 + width - 1, y, disc);
    }
    return image;
}

} // namespace BoardPictures
