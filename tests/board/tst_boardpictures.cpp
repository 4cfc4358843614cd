/*
 * Compares the drawn pictures of the board, the pieces and the last-move outline with the layout,
 * pixel by pixel. At ratio 1 the expected values are exact positions, row widths and counts. At
 * higher ratios the board is measured against its own ratio 1 picture, and the disc by a few
 * chosen points and its blended edge. Everything is drawn into QImages, so no window or screen is
 * involved.
 */
#include "board/boardgeometry.h"
#include "board/boardpictures.h"

#include <QPainter>
#include <QtTest>

using namespace BoardPictures;

class tst_BoardPictures : public QObject
{
    Q_OBJECT
private slots:
    void boardSize();
    void boardPixels_data();
    void boardPixels();
    void gridLinesAreWhiteAcrossTheBoard();
    void squareInteriorsAlternate();
    void discShape_data();
    void discShape();
    void highDensity_data();
    void highDensity();
    void lastMoveOutline_data();
    void lastMoveOutline();
};

void tst_BoardPictures::boardSize()
{
    const QImage image = board();
    // The height is 8 cells of 36 pixels plus the closing grid line, 8 * 36 + 1 = 289. The width,
    // 431, adds the strip to the right of the board.
    QCOMPARE(image.size(), QSize(431, 289));
    QCOMPARE(image.depth(), 32); // 24 bits of colour a pixel
    QVERIFY(!image.hasAlphaChannel());
}

void tst_BoardPictures::boardPixels_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("top-left corner") << QPoint(0, 0) << GridWhite;
    QTest::newRow("square (0,0) interior") << QPoint(1, 1) << DarkSquare;
    QTest::newRow("square (0,0) last interior pixel") << QPoint(35, 35) << DarkSquare;
    QTest::newRow("square (0,1) interior") << QPoint(37, 1) << LightSquare;
    QTest::newRow("square (7,7) interior") << QPoint(287, 287) << DarkSquare;
    // Columns 288 and 289 are both white: the board's last grid line and one more pixel before the
    // strip's red begins at 290.
    QTest::newRow("board right edge, first pixel") << QPoint(288, 100) << GridWhite;
    QTest::newRow("board right edge, second pixel") << QPoint(289, 100) << GridWhite;
    QTest::newRow("strip starts") << QPoint(290, 1) << StripRed;
    QTest::newRow("strip last pixel") << QPoint(429, 287) << StripRed;
    QTest::newRow("strip border column") << QPoint(430, 150) << GridWhite;
    QTest::newRow("top border over strip") << QPoint(400, 0) << GridWhite;
    QTest::newRow("bottom border over strip") << QPoint(400, 288) << GridWhite;
    QTest::newRow("strip red above upper area") << QPoint(300, 39) << StripRed;
    // The first and last pixels are the inclusive corners of an area, here 293 to 426 across and
    // 40 to 140 down. Three red pixels remain on each side, 290 to 292 and 427 to 429. The lower
    // area has the same size, 184 to 284 down.
    QTest::newRow("upper area first") << QPoint(293, 40) << DarkSquare;
    QTest::newRow("upper area last") << QPoint(426, 140) << DarkSquare;
    QTest::newRow("red right of upper area") << QPoint(427, 100) << StripRed;
    QTest::newRow("red left of upper area") << QPoint(292, 100) << StripRed;
    QTest::newRow("red between areas") << QPoint(350, 141) << StripRed;
    QTest::newRow("red band above lower area") << QPoint(350, 183) << StripRed;
    QTest::newRow("lower area first") << QPoint(293, 184) << DarkSquare;
    QTest::newRow("lower area last") << QPoint(426, 284) << DarkSquare;
    QTest::newRow("red below lower area") << QPoint(350, 285) << StripRed;
    // Row 36 is a grid line on the board, but the lines do not run on into the strip.
    QTest::newRow("grid row in the strip is red") << QPoint(300, 36) << StripRed;
}

void tst_BoardPictures::boardPixels()
{
    QFETCH(QPoint, pixel);
    QFETCH(QRgb, colour);
    // Compared as hexadecimal text, so that a failure prints readable colours.
    QCOMPARE(QString::number(board().pixel(pixel), 16), QString::number(colour, 16));
}

void tst_BoardPictures::gridLinesAreWhiteAcrossTheBoard()
{
    const QImage image = board();
    for (int k = 0; k <= 8; ++k) {
        // Both loops include their end, since the ninth line, at pixel 288, closes the board on
        // the right and at the bottom.
        for (int t = 0; t <= 288; ++t) {
            QVERIFY2(image.pixel(36 * k, t) == GridWhite, qPrintable(QString("column %1").arg(k)));
            QVERIFY2(image.pixel(t, 36 * k) == GridWhite, qPrintable(QString("row %1").arg(k)));
        }
    }
}

void tst_BoardPictures::squareInteriorsAlternate()
{
    const QImage image = board();
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const QRgb expected = (r + c) % 2 == 0 ? DarkSquare : LightSquare;
            // Pixel 36 * r is the grid line, which leaves 35 pixels of colour, 1 to 35 in the
            // first square.
            for (int y = 36 * r + 1; y <= 36 * r + 35; ++y)
                for (int x = 36 * c + 1; x <= 36 * c + 35; ++x)
                    QVERIFY2(image.pixel(x, y) == expected,
                             qPrintable(QString("square %1,%2 at %3,%4").arg(r).arg(c).arg(x).arg(y)));
        }
    }
}

void tst_BoardPictures::discShape_data()
{
    QTest::addColumn<QRgb>("disc");
    QTest::newRow("black") << QRgb(0xff000000);
    QTest::newRow("white") << QRgb(0xffffffff);
}

void tst_BoardPictures::discShape()
{
    QFETCH(QRgb, disc);
    const QImage image = piece(disc);
    QCOMPARE(image.size(), QSize(22, 22));
    // The disc's width in each row, from top to bottom. Rows 7 to 14 fill the whole 22 pixels, and
    // the widths add up to the 392 checked at the end.
    const int widths[22] = {8, 12, 14, 16, 18, 20, 20, 22, 22, 22, 22,
                            22, 22, 22, 22, 20, 20, 18, 16, 14, 12, 8};
    int discPixels = 0;
    for (int y = 0; y < 22; ++y) {
        // Each row is centred: a width of 8 starts at (22 - 8) / 2 = 7 and covers pixels 7 to 14.
        // Outside it the picture has the dark square's colour, so a piece brings its own
        // background.
        const int x0 = (22 - widths[y]) / 2;
        for (int x = 0; x < 22; ++x) {
            const bool inDisc = x >= x0 && x < x0 + widths[y];
            QCOMPARE(image.pixel(x, y), inDisc ? disc : DarkSquare);
            discPixels += inDisc;
        }
    }
    QCOMPARE(discPixels, 392);
}

void tst_BoardPictures::highDensity_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1.5") << qreal(1.5);
    QTest::newRow("2") << qreal(2);
    QTest::newRow("3") << qreal(3);
}

void tst_BoardPictures::highDensity()
{
    QFETCH(qreal, ratio);
    // Drawn at the ratio, carrying it: the layout's size in device-independent pixels.
    const QImage picture = board(ratio);
    QCOMPARE(picture.devicePixelRatio(), ratio);
    // At ratio 1.5 the exact width would be 646.5 pixels, which no image can have, so the size is
    // rounded before it is compared.
    QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(431, 289));
    const QImage disc = piece(BlackDisc, ratio);
    QCOMPARE(disc.devicePixelRatio(), ratio);
    QCOMPARE(disc.deviceIndependentSize().toSize(), QSize(22, 22));

    // Every area of the board keeps its colour: the middle of each layout pixel shows it.
    const QImage layout = board();
    // A step of 3 keeps the test short and still meets the grid lines, because 36 is a multiple of
    // 3.
    for (int y = 0; y < 289; y += 3)
        for (int x = 0; x < 431; x += 3) {
            const QPoint middle = (QPointF(x + 0.5, y + 0.5) * ratio).toPoint();
            QVERIFY2(picture.pixel(middle) == layout.pixel(x, y),
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }

    // The disc is round at the finer pixels: as wide as the piece across its middle, dark in the
    // corners that the layout's stepped rows fill at the top, and smoothed at its edge.
    const int size = disc.width();
    QCOMPARE(disc.pixel(size / 2, size / 2), BlackDisc);
    // One pixel in from either side, as the outermost pixels may be blended with the background.
    QCOMPARE(disc.pixel(1, size / 2), BlackDisc);
    QCOMPARE(disc.pixel(size - 2, size / 2), BlackDisc);
    QCOMPARE(disc.pixel(0, 0), DarkSquare);
    // The top-left corner of layout pixel (7, 0) is in the top row's disc; the true circle has
    // not reached it yet.
    QVERIFY(disc.pixel((QPointF(7.1, 0.1) * ratio).toPoint()) != BlackDisc);
    int smoothed = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            smoothed += disc.pixel(x, y) != BlackDisc && disc.pixel(x, y) != DarkSquare;
    // A blended pixel has neither the disc's colour nor the square's. A hard-edged disc would give
    // none; a smoothed one must have more than the picture is wide.
    QVERIFY(smoothed > size);
}

void tst_BoardPictures::lastMoveOutline_data()
{
    QTest::addColumn<QPoint>("cell");
    QTest::newRow("top-left cell") << QPoint(0, 0);
    QTest::newRow("a middle cell") << QPoint(108, 144);
    QTest::newRow("in the strip") << QPoint(324, 252);
}

// At the layout's pixels: a yellow band two pixels wide just inside the grid line (pixels 1-35 of
// the cell), a black line one pixel wide inside it (pixels 3-33), nothing else of the cell or
// around it touched.
void tst_BoardPictures::lastMoveOutline()
{
    QFETCH(QPoint, cell);
    QImage image(431, 289, QImage::Format_RGB32);
    image.fill(DarkSquare);
    {
        // The block ends the painter before the image is read.
        QPainter painter(&image);
        outlineCell(painter, QRect(cell, QSize(36, 36)));
    }
    // True on the one-pixel outline of the square from `from` to `to`, both included. The range
    // checks on the other axis keep the sides from running on across the image, also where cx or
    // cy is negative.
    const auto ring = [](int x, int y, int from, int to) {
        return ((x == from || x == to) && y >= from && y <= to)
            || ((y == from || y == to) && x >= from && x <= to);
    };
    int outlined = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int cx = x - cell.x();
            const int cy = y - cell.y();
            QRgb want = DarkSquare;
            // Two nested outlines make the yellow band two pixels wide. Pixel 0, the grid line,
            // and pixel 36, the next cell's, must keep the fill colour.
            if (ring(cx, cy, 1, 35) || ring(cx, cy, 2, 34))
                want = LastMoveOuter;
            else if (ring(cx, cy, 3, 33))
                want = LastMoveInner;
            QVERIFY2(image.pixel(x, y) == want, qPrintable(QStringLiteral("pixel %1,%2").arg(cx).arg(cy)));
            outlined += want != DarkSquare;
        }
    // An outline with sides of n pixels has 4 * (n - 1), since the corners are shared: 35, 33 and
    // 31 pixels give 136 + 128 + 120 = 384. An outline cut off by the image's edge would fall
    // short of that.
    QCOMPARE(outlined, 4 * 34 + 4 * 32 + 4 * 30);
}

// QImage and a QPainter on it work without an application object; a test using QPixmap would need
// one.
QTEST_APPLESS_MAIN(tst_BoardPictures)
#include "tst_boardpictures.moc"
