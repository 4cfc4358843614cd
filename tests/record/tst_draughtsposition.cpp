/*
 * Checks that DraughtsPosition reads FEN text, writes it back in one fixed form, and turns a
 * position into a board and back again. A table of texts drives fromFen, with the expected output
 * beside each input. The other two tests go through board() and of() and hold the places against
 * BoardGeometry's starting layout. The tests share no state, so their order does not matter.
 */
#include "board/boardgeometry.h"
#include "record/draughtsposition.h"

#include <QtTest>

// Positions of English draughts and their FEN, as PDN files carry them.
class tst_DraughtsPosition : public QObject
{
    Q_OBJECT
private slots:
    void fromFen_data();
    void fromFen();
    void standardStartIsTheStartingLayout();
    void boardKeepsEveryPieceOnThePicture();
};

void tst_DraughtsPosition::fromFen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fen"); // as written back; empty: no position

    const QString start = QStringLiteral("B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12");
    QTest::newRow("standard start") << start << start;
    QTest::newRow("ranges") << QStringLiteral("B:W21-32:B1-12") << start;
    QTest::newRow("black first, quoted, spaced, with a full stop")
        << QStringLiteral("\"B:B1-12 : W21-32.\"") << start;
    // Men and kings come back in one list ordered by square, so K10 and K15 move ahead of 18.
    QTest::newRow("kings") << QStringLiteral("W:W18,24,27,28,K10,K15:B12,16,20,K22,K25,K29")
                           << QStringLiteral("W:WK10,K15,18,24,27,28:B12,16,20,K22,K25,K29");
    QTest::newRow("lower case") << QStringLiteral("w:wk5:b9") << QStringLiteral("W:WK5:B9");
    // Both colour lists are written, even when one has no pieces.
    QTest::newRow("one colour only") << QStringLiteral("W:W5") << QStringLiteral("W:W5:B");
    QTest::newRow("empty lists") << QStringLiteral("B:W:B") << QStringLiteral("B:W:B");
    // Fields after the two colour lists are accepted on reading and dropped on writing.
    QTest::newRow("another program's fields") << QStringLiteral("B:W5:B9:H0:F1")
                                             << QStringLiteral("B:W5:B9");
    // From this row down the text has to be refused as a whole; one bad square or a missing side
    // is enough.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("no side") << QStringLiteral(":W5:B9") << QString();
    QTest::newRow("wrong side") << QStringLiteral("X:W5:B9") << QString();
    QTest::newRow("square 0") << QStringLiteral("B:W0:B9") << QString();
    QTest::newRow("square 33") << QStringLiteral("B:W33:B9") << QString();
    QTest::newRow("square named twice") << QStringLiteral("B:W5:B5") << QString();
    QTest::newRow("backward range") << QStringLiteral("B:W9-5") << QString();
    // Square 13 exists, but the range makes thirteen pieces and a colour has twelve.
    QTest::newRow("thirteen black") << QStringLiteral("B:B1-13") << QString();
    QTest::newRow("letters") << QStringLiteral("B:Wc3") << QString();
    QTest::newRow("dangling comma") << QStringLiteral("B:W5,") << QString();
    // The number does not fit a 32-bit int, so it has to be refused and not wrap round to some
    // square.
    QTest::newRow("huge number") << QStringLiteral("B:W99999999999") << QString();
}

void tst_DraughtsPosition::fromFen()
{
    QFETCH(QString, text);
    QFETCH(QString, fen);
    const std::optional<DraughtsPosition> position = DraughtsPosition::fromFen(text);
    // A refused text counts as the empty string. No accepted row can be mistaken for that, since
    // even a board without pieces is written as B:W:B.
    QCOMPARE(position ? position->fen() : QString(), fen);
    // The written form must itself be readable and give an equal position.
    if (position)
        QCOMPARE(DraughtsPosition::fromFen(position->fen()), position);
}

void tst_DraughtsPosition::standardStartIsTheStartingLayout()
{
    const RecordBoard board = DraughtsPosition::standardStart().board();
    QCOMPARE(board.places, BoardGeometry::startingLayout());
    QVERIFY(board.crowns.none());
    QCOMPARE(DraughtsPosition::of(board, Pieces::Black), DraughtsPosition::standardStart());
}

void tst_DraughtsPosition::boardKeepsEveryPieceOnThePicture()
{
    const auto position = DraughtsPosition::fromFen(QStringLiteral("W:WK1,9,21:B5,K30"));
    QVERIFY(position);
    const RecordBoard board = position->board();
    QSet<QPair<int, int>> places;
    // Five pieces stand on squares and the other nineteen do not, yet all 24 need a place on the
    // picture. The set merges equal places, so a size of 24 shows that they all differ.
    for (const PiecePlace &p : board.places.all()) {
        QVERIFY(BoardGeometry::isOnPicture(p.left, p.top));
        places.insert({p.left, p.top});
    }
    QCOMPARE(places.size(), 24); // no two pieces in one cell
    QCOMPARE(DraughtsPosition::of(board, Pieces::White), *position);
    // White 11 starts on 21, black 7 on 5: there they keep their numbers and starting places.
    QCOMPARE(board.places.at(Pieces::White, 11), BoardGeometry::startingLayout().at(Pieces::White, 11));
    QCOMPARE(board.places.at(Pieces::Black, 7), BoardGeometry::startingLayout().at(Pieces::Black, 7));
    // The two kings are K1 and K30.
    QCOMPARE(int(board.crowns.count()), 2);
}

QTEST_APPLESS_MAIN(tst_DraughtsPosition)
#include "tst_draughtsposition.moc"
