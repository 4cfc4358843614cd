#include "board/boardpictures.h"

#include "board/boardgeometry.h"

#include <QPainter>

namespace BoardPictures {

namespace {

constexpr int DiscRows[BoardGeometry::PiecePixels] = {8,  12, 14, 16, 18, 20, 20, 22, 22, 22, 22,
                                                      22, 22, 22, 22, 20, 20, 18, 16, 14, 12, 8};

// An image of `size` layout pixels for `ratio`, whose painters draw in layout pixels.
QImage canvas(QSize size, qreal ratio)
{
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}

void fill(QPainter &painter, int x0, int y0, int x1, int y1, QRgb colour) // inclusive corners
{
    painter.fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), QColor::fromRgb(colour));
}

} // namespace

int discRowWidth(int y)
{
    return DiscRows[y];
}

QImage board(qreal ratio)
{
    using namespace BoardGeometry;
    const int last = PictureWidthPixels - 1;   // 430
    const int bottom = PictureHeightPixels - 1; // 288
    const int boardEdge = BoardCells * CellPixels; // 288

    QImage image = canvas({PictureWidthPixels, PictureHeightPixels}, ratio);
    image.fill(GridWhite);
    QPainter painter(&image);

    for (int r = 0; r < BoardCells; ++r) {
        for (int c = 0; c < BoardCells; ++c) {
            const int x = c * CellPixels + 1;
            const int y = r * CellPixels + 1;
            fill(painter, x, y, x + CellPixels - 2, y + CellPixels - 2,
                 isPlayingSquare(r, c) ? DarkSquare : LightSquare);
        }
    }
    // The board's right edge is two pixels wide (x 288 and 289); the strip starts after it.
    fill(painter, boardEdge + 2, 1, last - 1, bottom - 1, StripRed);
    fill(painter, 293, 40, 426, 140, DarkSquare);
    fill(painter, 293, 184, 426, 284, DarkSquare);
    return image;
}

QPolygon crownOutline()
{
    // Three points over a band, 13 pixels wide and 11 high, in the middle of the disc.
    return QPolygon({{5, 16}, {5, 6}, {8, 10}, {11, 5}, {14, 10}, {17, 6}, {17, 16}});
}

namespace {

void drawCrown(QPainter &painter)
{
    painter.setPen(QPen(QColor::fromRgb(CrownLine), 1));
    painter.setBrush(QColor::fromRgb(CrownGold));
    painter.drawPolygon(crownOutline());
}

} // namespace

QImage piece(QRgb disc, qreal ratio, bool crowned)
{
    const int size = BoardGeometry::PiecePixels;
    QImage image = canvas({size, size}, ratio);
    image.fill(DarkSquare);
    QPainter painter(&image);
    if (ratio == 1) {
        // A pixel each: the disc's rows as the layout has them.
        for (int y = 0; y < size; ++y) {
            const int width = DiscRows[y];
            const int x0 = (size - width) / 2;
            fill(painter, x0, y, x0 + width - 1, y, disc);
        }
        if (crowned)
            drawCrown(painter);
        return image;
    }
    // Finer pixels: the round disc that those rows stand for, edges smoothed at the screen's pixels.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(disc));
    painter.drawEllipse(QRectF(0, 0, size, size));
    if (crowned)
        drawCrown(painter);
    return image;
}

void outlineCell(QPainter &painter, const QRect &cell)
{
    // Inside the cell's own pixels (the grid line is its first row and column), clear of a piece
    // centred in it.
    if (painter.device() && painter.device()->devicePixelRatio() == 1) {
        // A pixel each, the same pixels as the lines below make: filled bands are a few spans,
        // where stroking a rectangle runs the stroker through the paint's clip on every move.
        const auto ring = [&painter](const QRect &outer, int width, QRgb colour) {
            const QColor c = QColor::fromRgb(colour);
            painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), width), c);
            painter.fillRect(QRect(outer.left(), outer.bottom() - width + 1, outer.width(), width), c);
            painter.fillRect(QRect(outer.left(), outer.top() + width, width, outer.height() - 2 * width), c);
            painter.fillRect(QRect(outer.right() - width + 1, outer.top() + width, width,
                                   outer.height() - 2 * width), c);
        };
        ring(cell.adjusted(1, 1, 0, 0), 2, LastMoveOuter);
        ring(cell.adjusted(3, 3, -2, -2), 1, LastMoveInner);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgb(LastMoveOuter), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(QRectF(cell).adjusted(2, 2, -1, -1));
    painter.setPen(QPen(QColor::fromRgb(LastMoveInner), 1));
    painter.drawRect(cell.adjusted(3, 3, -3, -3));
    painter.restore();
}

} // namespace BoardPictures
