/*
 * Checks the twip arithmetic that puts pieces on the board: where a dropped piece snaps to, where
 * the pieces start, and where a place appears on a board turned by 180 degrees. Qt Test pairs each
 * _data slot with the slot of the same name and runs that once per row. The numbers come from a
 * picture at (30, 450) with cells of 540 twips and pieces of 330, so a changed layout means new
 * rows here and in startinglayout.h.
 */
#include "board/boardgeometry.h"
#include "board/pieces.h"

#include <QtTest>

#include "startinglayout.h"

using namespace BoardGeometry;

class tst_BoardGeometry : public QObject
{
    Q_OBJECT
private slots:
    void snapDrop_data();
    void snapDrop();
    void dependsOnPictureAndPieceOnly();
    void startingLayout_data();
    void startingLayout();
    void turned_data();
    void turned();
};

void tst_BoardGeometry::snapDrop_data()
{
    // Drop points in twips relative to the picture at (30, 450); pieces of 330 x 330.
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    // An accepted drop is centred in its cell: picture edge + 540 * cell + 270 - 165. For cell 0,0
    // that is 30 + 270 - 165 = 135 and 450 + 270 - 165 = 555, wherever in the cell the drop fell.
    QTest::newRow("cell 0,0 corner") << 0.0 << 0.0 << true << 135.0 << 555.0;
    QTest::newRow("cell 0,0 last twip") << 539.0 << 539.0 << true << 135.0 << 555.0;
    QTest::newRow("cell 1,1") << 540.0 << 540.0 << true << 675.0 << 1095.0;
    QTest::newRow("cell 7,7") << 3800.0 << 3800.0 << true << 3915.0 << 4335.0;
    QTest::newRow("cell 2,4") << 2200.0 << 1100.0 << true << 2295.0 << 1635.0;
    // A cell's first twip belongs to it, so x = 540 is already column 1, and row 0, column 1 has
    // an odd sum and takes no piece. The zeros of refused rows only fill the columns; snapDrop()
    // does not compare them.
    QTest::newRow("grid line left of non-playing 0,1") << 540.0 << 100.0 << false << 0.0 << 0.0;
    QTest::newRow("grid line top of non-playing 1,0") << 100.0 << 540.0 << false << 0.0 << 0.0;
    QTest::newRow("board's outer border at 0,7") << 3800.0 << 0.0 << false << 0.0 << 0.0;
    // From column 8 on, odd sums of row and column are accepted too: the strip beside the board
    // has no non-playing squares.
    QTest::newRow("column 8, row 1") << 4330.0 << 600.0 << true << 4455.0 << 1095.0;
    QTest::newRow("column 9, row 2") << 4900.0 << 1100.0 << true << 4995.0 << 1635.0;
    QTest::newRow("column 10, row 6") << 5500.0 << 3300.0 << true << 5535.0 << 3795.0;
    QTest::newRow("column 11 last twip") << 6464.0 << 2000.0 << true << 6075.0 << 2175.0;
    QTest::newRow("right edge counts as column 8") << 4335.0 << 1700.0 << true << 4455.0 << 2175.0;
    // 4325 / 540 gives row 8, which the board does not have, so the last 15 twips of the picture's
    // height count as row 7. The square above then decides as usual: column 1 is accepted (7 + 1
    // is even), column 0 is refused.
    QTest::newRow("bottom border counts as row 7") << 4330.0 << 4325.0 << true << 4455.0 << 4335.0;
    QTest::newRow("bottom border under a playing square") << 600.0 << 4334.0 << true << 675.0 << 4335.0;
    QTest::newRow("bottom border under a non-playing square") << 100.0 << 4334.0 << false << 0.0 << 0.0;
}

void tst_BoardGeometry::snapDrop()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, accepted);
    const auto placement = BoardGeometry::snapDrop(x, y, 30, 450, 330, 330);
    QCOMPARE(placement.has_value(), accepted);
    if (accepted) {
        QTEST(placement->left, "left");
        QTEST(placement->top, "top");
    }
}

void tst_BoardGeometry::dependsOnPictureAndPieceOnly()
{
    // Another picture origin and a piece that is not square, so that a fixed 30, 450 or 330, or a
    // mix-up of width and height, would show. The drop lies in cell 0,0, whose centre is 270 from
    // each edge.
    const auto moved = BoardGeometry::snapDrop(100, 100, 1000, 2000, 300, 200);
    QVERIFY(moved);
    QCOMPARE(moved->left, 1000 + 270 - 150.0);
    QCOMPARE(moved->top, 2000 + 270 - 100.0);
}

void tst_BoardGeometry::startingLayout_data()
{
    QTest::addColumn<bool>("white");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    const auto &black = StartingLayout::Black;
    const auto &white = StartingLayout::White;
    for (int i = 0; i < Pieces::PerColour; ++i) {
        QTest::addRow("black %d", i) << false << i << double(black[i][0]) << double(black[i][1]);
        QTest::addRow("white %d", i) << true << i << double(white[i][0]) << double(white[i][1]);
    }
}

void tst_BoardGeometry::startingLayout()
{
    QFETCH(bool, white);
    QFETCH(int, index);
    // White's places also depend on the heights of picture and piece. White 0 stands 120 twips
    // above the bottom edge, 450 + 4335 - 330 - 120 = 4335, as black 0 stands 120 below the top.
    const Placement p = white ? whiteStart(index, 30, 450, 4335, 330) : blackStart(index, 30, 450);
    QTEST(p.left, "left");
    QTEST(p.top, "top");
    // The layout as it travels, on the main window's own picture.
    const PiecePlace travels = BoardGeometry::startingLayout().at(white ? Pieces::White : Pieces::Black, index);
    // QTEST needs the exact type of the data column, hence the cast.
    QTEST(double(travels.left), "left");
    QTEST(double(travels.top), "top");
}

void tst_BoardGeometry::turned_data()
{
    // A piece's place and where a board turned by 180 degrees shows it; the cell under its middle
    // and the turned view's cell.
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("shownLeft");
    QTest::addColumn<int>("shownTop");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("shownRow");
    QTest::addColumn<int>("shownColumn");
    // On the board, a place and its turned place add up to 4050 across (2 * 30 + 4320 - 330) and
    // 4890 down (2 * 450 + 4320 - 330): 135 becomes 3915 and 555 becomes 4335.
    QTest::newRow("centred in row 0, column 0") << 135 << 555 << 3915 << 4335 << 0 << 0 << 7 << 7;
    QTest::newRow("black 0 of the starting layout") << 150 << 570 << 3900 << 4320 << 0 << 0 << 7 << 7;
    QTest::newRow("white 0 of the starting layout") << 690 << 4335 << 3360 << 555 << 7 << 1 << 0 << 6;
    QTest::newRow("centred in row 3, column 3") << 1755 << 2175 << 2295 << 2715 << 3 << 3 << 4 << 4;
    QTest::newRow("in the strip: as it is") << 4995 << 1635 << 4995 << 1635 << 2 << 9 << 2 << 9;
    QTest::newRow("strip's first column") << 4455 << 4335 << 4455 << 4335 << 7 << 8 << 7 << 8;
}

void tst_BoardGeometry::turned()
{
    QFETCH(int, left);
    QFETCH(int, top);
    const PiecePlace place{qint16(left), qint16(top)};
    const PiecePlace shown = BoardGeometry::turned(place);
    QTEST(int(shown.left), "shownLeft");
    QTEST(int(shown.top), "shownTop");
    QCOMPARE(BoardGeometry::turned(shown), place); // its own inverse
    // The turned place stands in the turned cell; dark squares stay dark.
    const auto cellOf = [](PiecePlace p) {
        // cellAt counts from the picture's corner, so the piece's middle is taken and the
        // picture's origin subtracted. White 0 gives 690 + 165 - 30 = 825, which is column 1.
        return BoardGeometry::cellAt(p.left + PieceTwips / 2 - PictureLeft, p.top + PieceTwips / 2 - PictureTop);
    };
    const Cell cell = cellOf(place);
    QTEST(cell.row, "row");
    QTEST(cell.column, "column");
    const Cell turnedCell = BoardGeometry::turned(cell);
    QTEST(turnedCell.row, "shownRow");
    QTEST(turnedCell.column, "shownColumn");
    QCOMPARE(cellOf(shown).row, turnedCell.row);
    QCOMPARE(cellOf(shown).column, turnedCell.column);
    // Turning maps row and column to 7 minus each, which keeps the parity of their sum. Strip
    // cells are left out, as the chequered pattern ends at column 7.
    if (cell.column < BoardCells)
        QCOMPARE(isPlayingSquare(turnedCell.row, turnedCell.column), isPlayingSquare(cell.row, cell.column));
}

QTEST_APPLESS_MAIN(tst_BoardGeometry)
#include "tst_boardgeometry.moc"
