/*
 * Checks the move generator of DraughtsRules against positions worked out by hand and against
 * PdnReplay. The table tests read a FEN, ask legalMoves for the moves of the side to move, and
 * compare them as sorted text or pass one of them to after(). The last test plays random English
 * games in which each move from legalMoves goes both to after() and to a replay, and the two
 * positions must stay the same. Only that test carries state from one move to the next.
 */
#include "record/draughtsrules.h"
#include "record/pdnreplay.h"

#include <QRandomGenerator>

#include <QtTest>

#include <algorithm>

using DraughtsRules::Variant;

// Lets a Variant be stored in a column of test data and read back with QFETCH.
Q_DECLARE_METATYPE(DraughtsRules::Variant)

namespace {

// The K is added here because notation() does not show a crowning. Sorting makes the comparison
// independent of the order in which the moves are generated.
QStringList notations(const QList<DraughtsMove> &moves)
{
    QStringList list;
    for (const DraughtsMove &move : moves)
        list.append(move.notation() + (move.crowns ? QStringLiteral("K") : QString()));
    std::sort(list.begin(), list.end());
    return list;
}

// Skipping empty parts turns an empty text into an empty list, as the rows without a legal move
// need; a plain split would give a list holding one empty string.
QStringList sorted(const QString &text)
{
    QStringList list = text.split(u' ', Qt::SkipEmptyParts);
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// The legal moves of hand-checked positions (squares 1-32 as PDN numbers them, black's men moving
// towards 32), under each variant's rules. "K" after a move: the man is crowned.
class TestDraughtsRules : public QObject
{
    Q_OBJECT
private slots:
    void legalMoves_data();
    void legalMoves();
    void after_data();
    void after();
    void firstToMove();
    void randomGamesAgreeWithTheImport();
};

void TestDraughtsRules::legalMoves_data()
{
    QTest::addColumn<Variant>("variant");
    QTest::addColumn<QString>("fen");
    QTest::addColumn<QString>("moves");
    const QString start = DraughtsPosition::standardStart().fen();
    QTest::newRow("English: the opening moves") << Variant::English << start
                                                << "9-13 9-14 10-14 10-15 11-15 11-16 12-16";
    // Without the capture black could step 1-5, 1-6 or 14-17; the jump over 18 rules all of these
    // out.
    QTest::newRow("English: a capture is compulsory") << Variant::English << "B:W18:B1,14" << "14x23";
    // The white man on 10 is behind the man on 14, and 7 beyond it is free. English men capture
    // forwards only, so two plain steps remain, while the next two variants must play 14x7.
    QTest::newRow("English: a man does not take backwards") << Variant::English << "B:W10:B14" << "14-17 14-18";
    QTest::newRow("Russian: a man takes backwards") << Variant::Russian << "B:W10:B14" << "14x7";
    QTest::newRow("Pool: a man takes backwards") << Variant::Pool << "B:W10:B14" << "14x7";
    QTest::newRow("English: a capture goes on to the far row and crowns")
        << Variant::English << "B:W18,27:B14" << "14x23x32K";
    // From 31 the man on 27 could be jumped back to 24, but the crowning ends the turn first.
    QTest::newRow("English: crowned in a capture, the move ends")
        << Variant::English << "B:W26,27:B22" << "22x31K";
    // The new king flies on over 27 and may stop on 24 or on 20 behind it, so one jump path gives
    // two moves.
    QTest::newRow("Russian: crowned in a capture, it goes on as a flying king")
        << Variant::Russian << "B:W26,27:B22" << "22x31x20K 22x31x24K";
    // The man jumps on from 31 as a man, so it can land on 24 but not on 20, and it ends off the
    // far row without a crown.
    QTest::newRow("Pool: the far row passed in a capture that goes on crowns nobody")
        << Variant::Pool << "B:W26,27:B22" << "22x31x24";
    QTest::newRow("Brazilian: as pool") << Variant::Brazilian << "B:W26,27:B22" << "22x31x24";
    QTest::newRow("English: a king steps one square each way") << Variant::English << "W:WK18:B1"
                                                              << "18-14 18-15 18-22 18-23";
    QTest::newRow("Russian: a king flies")
        << Variant::Russian << "W:WK18:B1"
        << "18-22 18-25 18-29 18-23 18-27 18-32 18-14 18-9 18-5 18-15 18-11 18-8 18-4";
    // 25 and 22 are empty, so the king reaches 18 from a distance. Beyond it 15, 11, 8 and 4 are
    // all free, and each is a move of its own.
    QTest::newRow("Russian: a flying king takes from afar and lands anywhere beyond")
        << Variant::Russian << "W:WK29:B1,18" << "29x15 29x11 29x8 29x4";
    // The next three rows use one position. After 24x15 the man can jump forwards over 10 to 6 or
    // backwards over 18 to 22, and the backward jump is missing here.
    QTest::newRow("English: forward captures only")
        << Variant::English << "W:W23,24:B10,18,19" << "23x14x7 23x16 24x15x6";
    QTest::newRow("Pool: any capture, the longest or not")
        << Variant::Pool << "W:W23,24:B10,18,19" << "23x14x7 23x16 24x15x22 24x15x6";
    // 23x16 takes one man where the other three captures take two, so it drops out.
    QTest::newRow("Brazilian: the capture that takes the most")
        << Variant::Brazilian << "W:W23,24:B10,18,19" << "23x14x7 24x15x22 24x15x6";
    QTest::newRow("no piece left: no move") << Variant::English << "B:W1" << "";
    // The man on 12 has one way forward: 16 is occupied, and 19, where a jump would land, is
    // occupied too.
    QTest::newRow("blocked: no move") << Variant::English << "B:W16,19:B12" << "";
}

void TestDraughtsRules::legalMoves()
{
    QFETCH(Variant, variant);
    QFETCH(QString, fen);
    QFETCH(QString, moves);
    const std::optional<DraughtsPosition> position = DraughtsPosition::fromFen(fen);
    QVERIFY2(position, qPrintable(fen));
    QCOMPARE(notations(DraughtsRules::legalMoves(*position, variant)), sorted(moves));
}

void TestDraughtsRules::after_data()
{
    QTest::addColumn<Variant>("variant");
    QTest::addColumn<QString>("fen");
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a step") << Variant::English << "B:W21:B9" << "9-13" << "W:W21:B13";
    // Both jumped men are gone, which leaves white's list empty, and the turn has passed to white.
    QTest::newRow("a double jump that crowns") << Variant::English << "B:W18,27:B14" << "14x23x32" << "W:W:BK32";
    QTest::newRow("a king keeps its crown") << Variant::English << "W:WK18:B1" << "18-14" << "B:WK14:B1";
    // The crown gained on 31 stays although the capture ends on 24.
    QTest::newRow("crowned in the middle of a capture") << Variant::Russian << "B:W26,27:B22" << "22x31x24"
                                                        << "W:W:BK24";
}

void TestDraughtsRules::after()
{
    QFETCH(Variant, variant);
    QFETCH(QString, fen);
    QFETCH(QString, move);
    QFETCH(QString, expected);
    const DraughtsPosition position = *DraughtsPosition::fromFen(fen);
    const QList<DraughtsMove> moves = DraughtsRules::legalMoves(position, variant);
    // The row names its move by notation, and the move is looked up among the legal ones, so
    // after() gets it with its captures and crowning filled in. If it is missing, the failure
    // message lists the moves that were found.
    const auto it = std::find_if(moves.begin(), moves.end(), [&](const DraughtsMove &m) { return m.notation() == move; });
    QVERIFY2(it != moves.end(), qPrintable(notations(moves).join(u' ')));
    const std::optional<DraughtsPosition> want = DraughtsPosition::fromFen(expected);
    QVERIFY2(want, qPrintable(expected));
    // The expected text is read and written again, so a row need not list its squares in the order
    // fen() uses.
    QCOMPARE(DraughtsRules::after(position, *it).fen(), want->fen());
}

void TestDraughtsRules::firstToMove()
{
    QCOMPARE(DraughtsRules::firstToMove(Variant::English), Pieces::Black);
    QCOMPARE(DraughtsRules::firstToMove(Variant::Pool), Pieces::Black);
    QCOMPARE(DraughtsRules::firstToMove(Variant::Russian), Pieces::White);
    QCOMPARE(DraughtsRules::firstToMove(Variant::Brazilian), Pieces::White);
}

// English games of random legal moves, to their end, played beside the import's replay (which
// knows no rule, only how to play a written move): every move the rules allow is one the replay
// can play to the same position, and each takes off exactly the pieces it captures.
void TestDraughtsRules::randomGamesAgreeWithTheImport()
{
    // The fixed seed gives the same games on each run, so a failure can be repeated.
    QRandomGenerator random(20261218);
    // Both counts are checked at the end. More than 1000 captures means over five a game on
    // average, so a run of quiet games cannot pass for a test of the rules.
    int captures = 0;
    int crowns = 0;
    for (int game = 0; game < 200; ++game) {
        DraughtsPosition position = DraughtsPosition::standardStart();
        PdnReplay replay(position);
        // Random play with kings may go on without end, so a game stops after 300 plies if the
        // side to move still has a move.
        for (int ply = 0; ply < 300; ++ply) {
            const QList<DraughtsMove> moves = DraughtsRules::legalMoves(position, Variant::English);
            if (moves.isEmpty())
                break;
            const DraughtsMove move = moves.at(random.bounded(int(moves.size())));
            captures += int(move.captured.size());
            crowns += move.crowns ? 1 : 0;
            // The replay gets the squares of the path and whether it is a capture. It is not told
            // which pieces are taken or whether the man is crowned, so it has to work these out
            // itself.
            PdnMove written;
            written.squares = QVector<int>(move.path.begin(), move.path.end());
            written.capture = move.isCapture();
            QCOMPARE(replay.play(written), PdnReplay::Status::Ok);
            const DraughtsPosition next = DraughtsRules::after(position, move);
            QVERIFY2(next.sameSquares(replay.position()), qPrintable(position.fen() + " " + move.notation()));
            QCOMPARE(next.count(Pieces::Black) + next.count(Pieces::White),
                     position.count(Pieces::Black) + position.count(Pieces::White) - int(move.captured.size()));
            // The replay has already moved on inside play(); this keeps the rules' position level
            // with it for the next ply.
            position = next;
        }
    }
    // The games went where the rules matter.
    QVERIFY(captures > 1000);
    QVERIFY(crowns > 50);
}

QTEST_APPLESS_MAIN(TestDraughtsRules)
#include "tst_draughtsrules.moc"
