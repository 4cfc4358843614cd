/*
 * Checks the mapping between three ways to name a place: a row and column on the board, a square
 * number 1-32, and the left and top of a piece on the picture. The number tests go from cell to
 * number and back, then over the whole board. The layout and diagonal tests check that the numbers
 * agree with the starting position and with the neighbours on a standard board. The last tests
 * turn picture places into squares or areas, and check that the places for dead pieces are
 * distinct and lie in the right area.
 */
#include "board/boardgeometry.h"
#include "record/squarenumbers.h"

#include <QtTest>

using SquareNumbers::Location;
using Kind = SquareNumbers::Location::Kind;

Q_DECLARE_METATYPE(Location)

// The squares 1-32 of English draughts on the program's board.
class tst_SquareNumbers : public QObject
{
    Q_OBJECT
private slots:
    void number_data();
    void number();
    void everySquareOnce();
    void startingLayoutIsBlackOn1To12WhiteOn21To32();
    void diagonalsAreStandard_data();
    void diagonalsAreStandard();
    void locate_data();
    void locate();
    void deadPlacesLieInTheirAreas();
};

void tst_SquareNumbers::number_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("square"); // 0: no square

    // Numbers run from right to left and four to a row: columns 6, 4, 2 and 0 of row 0 are 1 to 4,
    // and column 7 of row 1 is 5. Row 3, column 3 is therefore 3 * 4 + (7 - 3) / 2 + 1 = 15.
    QTest::newRow("top left corner") << 0 << 0 << 4;
    QTest::newRow("row 0, column 6") << 0 << 6 << 1;
    QTest::newRow("row 1, column 7") << 1 << 7 << 5;
    QTest::newRow("row 1, column 1") << 1 << 1 << 8;
    QTest::newRow("row 2, column 2") << 2 << 2 << 11;
    QTest::newRow("row 3, column 3") << 3 << 3 << 15;
    QTest::newRow("row 7, column 7: white's single corner") << 7 << 7 << 29;
    QTest::newRow("row 7, column 1") << 7 << 1 << 32;
    QTest::newRow("light square") << 0 << 1 << 0;
    // Row and column add up to an even number here, as on the dark squares, so this cell and the
    // next two are refused for lying outside 0-7 and not for their colour.
    QTest::newRow("dead-piece strip") << 1 << 9 << 0;
    QTest::newRow("below the board") << 8 << 0 << 0;
    QTest::newRow("left of the board") << 0 << -2 << 0;
}

void tst_SquareNumbers::number()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, square);
    QCOMPARE(SquareNumbers::number({row, column}).value_or(0), square);
    // The way back is tried for real squares only; 0 is this test's mark for "no square", not a
    // number for cell().
    if (square) {
        QCOMPARE(SquareNumbers::cell(square).row, row);
        QCOMPARE(SquareNumbers::cell(square).column, column);
    }
}

void tst_SquareNumbers::everySquareOnce()
{
    QSet<int> seen;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (auto n = SquareNumbers::number({r, c}))
                seen.insert(*n);
    // 32 different numbers with 1 as the lowest and 32 as the highest can only be 1 to 32 without
    // a gap. The size comes first because a failed QCOMPARE leaves the function, so an empty set
    // is never dereferenced below.
    QCOMPARE(seen.size(), 32);
    QCOMPARE(*std::min_element(seen.begin(), seen.end()), 1);
    QCOMPARE(*std::max_element(seen.begin(), seen.end()), 32);
}

void tst_SquareNumbers::startingLayoutIsBlackOn1To12WhiteOn21To32()
{
    const Positions start = BoardGeometry::startingLayout();
    QSet<int> black, white;
    for (int i = 0; i < Pieces::PerColour; ++i) {
        const Location b = SquareNumbers::locate(start.at(Pieces::Black, i));
        const Location w = SquareNumbers::locate(start.at(Pieces::White, i));
        // The kind is checked before the number is used, as other kinds carry 0 in the table of
        // locate_data().
        QCOMPARE(b.kind, Kind::Square);
        QCOMPARE(w.kind, Kind::Square);
        black.insert(b.square);
        white.insert(w.square);
    }
    QSet<int> oneToTwelve, twentyOneOn;
    for (int n = 1; n <= 12; ++n) {
        oneToTwelve.insert(n);
        twentyOneOn.insert(n + 20);
    }
    // Sets are compared, so it does not matter which piece of a colour stands on which square.
    QCOMPARE(black, oneToTwelve);
    QCOMPARE(white, twentyOneOn);
}

// The neighbours of a square as every draughts book has them: the program's board is a mirror
// image of the standard one, and its numbering keeps the diagonals.
void tst_SquareNumbers::diagonalsAreStandard_data()
{
    QTest::addColumn<int>("square");
    QTest::addColumn<QList<int>>("neighbours");

    QTest::newRow("1") << 1 << QList<int>{5, 6};
    QTest::newRow("4: single corner") << 4 << QList<int>{8};
    QTest::newRow("5") << 5 << QList<int>{1, 9};
    QTest::newRow("11") << 11 << QList<int>{7, 8, 15, 16};
    QTest::newRow("15") << 15 << QList<int>{10, 11, 18, 19};
    QTest::newRow("22") << 22 << QList<int>{17, 18, 25, 26};
    QTest::newRow("29: single corner") << 29 << QList<int>{25};
    QTest::newRow("32") << 32 << QList<int>{27, 28};
}

void tst_SquareNumbers::diagonalsAreStandard()
{
    QFETCH(int, square);
    QFETCH(QList<int>, neighbours);
    QList<int> found;
    for (int n = 1; n <= 32; ++n)
        if (SquareNumbers::neighbours(square, n))
            found.append(n);
    // The loop tries the numbers upwards, its own square included, so the expected lists have to
    // be in ascending order.
    QCOMPARE(found, neighbours);
    // A jump is found in both directions, and 11-15 gives nothing because no square lies between
    // neighbours.
    QCOMPARE(SquareNumbers::jumped(11, 18).value_or(0), 15);
    QCOMPARE(SquareNumbers::jumped(22, 15).value_or(0), 18);
    QVERIFY(!SquareNumbers::jumped(11, 15));
}

void tst_SquareNumbers::locate_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<Location>("location");

    QTest::newRow("black 0 at start") << 150 << 570 << Location{Kind::Square, 4};
    // Both values are 1605 more than those of square 4 in the row above: three cells further right
    // and three further down, which is square 15.
    QTest::newRow("dropped in row 3, column 3") << 1755 << 2175 << Location{Kind::Square, 15};
    QTest::newRow("dropped on a light square") << 675 << 555 << Location{Kind::LightSquare, 0};
    QTest::newRow("upper dead-piece area") << 4455 << 1095 << Location{Kind::DeadArea, 0};
    QTest::newRow("lower dead-piece area, column 11") << 6075 << 3795 << Location{Kind::DeadArea, 0};
    // A piece at 0, 0 has no place yet and must not be taken for one on the top left square.
    QTest::newRow("never placed") << 0 << 0 << Location{Kind::Off, 0};
    QTest::newRow("below the picture") << 135 << 4875 << Location{Kind::Off, 0};
}

void tst_SquareNumbers::locate()
{
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(Location, location);
    // The table holds plain ints, and brace initialisation refuses a narrowing conversion without
    // the casts.
    QCOMPARE(SquareNumbers::locate({qint16(left), qint16(top)}), location);
}

void tst_SquareNumbers::deadPlacesLieInTheirAreas()
{
    QSet<QPair<int, int>> places;
    for (Pieces::Colour colour : {Pieces::Black, Pieces::White})
        for (int k = 0; k < Pieces::PerColour; ++k) {
            const PiecePlace p = SquareNumbers::deadPlace(colour, k);
            QCOMPARE(SquareNumbers::locate(p).kind, Kind::DeadArea);
            QVERIFY(BoardGeometry::isOnPicture(p.left, p.top));
            // Black's below "Dead Black Checkers" (rows 1-3), white's below the other caption.
            const int row = (p.top + 165 - BoardGeometry::PictureTop) / BoardGeometry::CellTwips;
            // Row 4 belongs to neither colour, so a place that slips out of its area by one row
            // towards the other fails here.
            QVERIFY(colour == Pieces::Black ? row >= 1 && row <= 3 : row >= 5 && row <= 7);
            places.insert({p.left, p.top});
        }
    // Two colours with twelve pieces each: a smaller set would mean that two dead pieces share a
    // place.
    QCOMPARE(places.size(), 24);
    // The reverse of the locate() row that finds square 15 at this place.
    QCOMPARE(SquareNumbers::placeOn(15), (PiecePlace{1755, 2175}));
}

QTEST_APPLESS_MAIN(tst_SquareNumbers)
#include "tst_squarenumbers.moc"
