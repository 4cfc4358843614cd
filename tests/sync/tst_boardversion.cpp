/*
 * Checks how two copies of a board, each with a 16-bit version and a digest of its places, settle
 * which one asks the other for its positions. The tests of moves and announcements put a fresh
 * copy at a chosen version, hand it the other side's stamp and its own digest, and compare the
 * answer. Moves and stamped positions change the version, so calls on one object depend on their
 * order.
 */
#include "sync/boardversion.h"

#include <QtTest>

// QTest::addColumn and QFETCH carry values in a QVariant, which needs this; it has to stand at
// global scope before the first use.
Q_DECLARE_METATYPE(BoardStamp)

class tst_BoardVersion : public QObject
{
    Q_OBJECT
private slots:
    void digestTellsBoardsApart();
    void newerWraps_data();
    void newerWraps();
    void remoteMove_data();
    void remoteMove();
    void announced_data();
    void announced();
    void neverBothAsk_data();
    void neverBothAsk();
    void positionsAdoptTheirVersion();
};

namespace {
// positionsApplied takes over the version of the stamp it gets, so one call reaches the start
// value. The digest 0 is a filler: the tests pass the board's digest with each call.
BoardVersion at(quint16 version)
{
    BoardVersion v;
    v.positionsApplied(BoardStamp{version, 0});
    return v;
}
}

void tst_BoardVersion::digestTellsBoardsApart()
{
    Positions board;
    int n = 0;
    for (PiecePlace &place : board.all()) {
        // n goes up twice a piece: the first stands at 100, 137, the second at 174, 211. No two
        // coordinates are equal, so the swaps below really change the board.
        place.left = qint16(100 + 37 * n++);
        place.top = qint16(100 + 37 * n++);
    }
    const quint16 d = BoardVersion::digest(board);
    QCOMPARE(BoardVersion::digest(board), d);
    // Every single coordinate changed by one twip, and two pieces swapped, give other digests.
    for (int i = 0; i < Pieces::Count; ++i) {
        for (bool left : {true, false}) {
            Positions other = board;
            (left ? other.all()[size_t(i)].left : other.all()[size_t(i)].top) += 1;
            QVERIFY2(BoardVersion::digest(other) != d, qPrintable(QString::number(i)));
        }
    }
    Positions swapped = board;
    // The same numbers in another order: a plain sum of coordinates would miss this.
    std::swap(swapped.at(Pieces::Black, 0), swapped.at(Pieces::Black, 1));
    QVERIFY(BoardVersion::digest(swapped) != d);
    // Left and top of a piece swapped.
    Positions turned = board;
    std::swap(turned.at(Pieces::White, 4).left, turned.at(Pieces::White, 4).top);
    QVERIFY(BoardVersion::digest(turned) != d);
}

void tst_BoardVersion::newerWraps_data()
{
    QTest::addColumn<quint16>("a");
    QTest::addColumn<quint16>("b");
    QTest::addColumn<bool>("newer");
    QTest::newRow("2 after 1") << quint16(2) << quint16(1) << true;
    QTest::newRow("1 not after 2") << quint16(1) << quint16(2) << false;
    QTest::newRow("equal") << quint16(5) << quint16(5) << false;
    // Versions run in a circle of 65536: from 65535 one step forward is 0, so 0 counts as the
    // newer.
    QTest::newRow("0 after 65535") << quint16(0) << quint16(65535) << true;
    QTest::newRow("65535 not after 0") << quint16(65535) << quint16(0) << false;
}

void tst_BoardVersion::newerWraps()
{
    QFETCH(quint16, a);
    QFETCH(quint16, b);
    QFETCH(bool, newer);
    QCOMPARE(BoardVersion::newer(a, b), newer);
}

// The version afterwards is the newer of ours plus one and the stamp's: 4 with stamp 7 gives 7, 9
// with stamp 3 gives 10. We ask only if the stamp is ahead of our old version and the digests
// differ.
void tst_BoardVersion::remoteMove_data()
{
    QTest::addColumn<quint16>("ours");
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<BoardStamp>("stamp");
    QTest::addColumn<quint16>("boardDigest");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<quint16>("after");

    QTest::newRow("next, same board") << quint16(4) << true << BoardStamp{5, 77} << quint16(77) << false << quint16(5);
    QTest::newRow("next, board differs") << quint16(4) << true << BoardStamp{5, 77} << quint16(78) << true << quint16(5);
    QTest::newRow("gap, board differs") << quint16(4) << true << BoardStamp{7, 77} << quint16(78) << true << quint16(7);
    QTest::newRow("gap, same board") << quint16(4) << true << BoardStamp{7, 77} << quint16(77) << false << quint16(7);
    // Both moved at once: each is further on than the other's stamp, and neither asks.
    QTest::newRow("crossing moves") << quint16(5) << true << BoardStamp{5, 77} << quint16(78) << false << quint16(6);
    QTest::newRow("sender behind") << quint16(9) << true << BoardStamp{3, 77} << quint16(78) << false << quint16(10);
    QTest::newRow("no stamp") << quint16(4) << false << BoardStamp{} << quint16(78) << false << quint16(5);
    QTest::newRow("wraps") << quint16(65535) << true << BoardStamp{0, 77} << quint16(78) << true << quint16(0);
}

void tst_BoardVersion::remoteMove()
{
    QFETCH(quint16, ours);
    QFETCH(bool, stamped);
    QFETCH(BoardStamp, stamp);
    QFETCH(quint16, boardDigest);
    QFETCH(bool, ask);
    QFETCH(quint16, after);
    BoardVersion v = at(ours);
    QCOMPARE(v.remoteMove(stamped ? std::optional<BoardStamp>(stamp) : std::nullopt, boardDigest), ask);
    QCOMPARE(v.version(), after);
}

// Equal digests end the matter whatever the versions. Otherwise the newer version wins, and on
// equal versions the greater digest: 9 against 9 with 52 over 51 means we ask.
void tst_BoardVersion::announced_data()
{
    QTest::addColumn<quint16>("ours");
    QTest::addColumn<BoardStamp>("stamp");
    QTest::addColumn<quint16>("boardDigest");
    QTest::addColumn<bool>("ask");
    QTest::newRow("same board") << quint16(4) << BoardStamp{9, 50} << quint16(50) << false;
    QTest::newRow("theirs newer") << quint16(4) << BoardStamp{9, 50} << quint16(51) << true;
    QTest::newRow("ours newer") << quint16(10) << BoardStamp{9, 50} << quint16(51) << false;
    QTest::newRow("equal, theirs greater") << quint16(9) << BoardStamp{9, 52} << quint16(51) << true;
    QTest::newRow("equal, ours greater") << quint16(9) << BoardStamp{9, 50} << quint16(51) << false;
}

void tst_BoardVersion::announced()
{
    QFETCH(quint16, ours);
    QFETCH(BoardStamp, stamp);
    QFETCH(quint16, boardDigest);
    QFETCH(bool, ask);
    QCOMPARE(at(ours).announced(stamp, boardDigest), ask);
}

void tst_BoardVersion::neverBothAsk_data()
{
    QTest::addColumn<quint16>("versionA");
    QTest::addColumn<quint16>("digestA");
    QTest::addColumn<quint16>("versionB");
    QTest::addColumn<quint16>("digestB");
    QTest::newRow("A ahead") << quint16(8) << quint16(1) << quint16(6) << quint16(2);
    QTest::newRow("B ahead") << quint16(6) << quint16(1) << quint16(8) << quint16(2);
    QTest::newRow("tie") << quint16(7) << quint16(1) << quint16(7) << quint16(2);
    QTest::newRow("tie, other digests") << quint16(7) << quint16(9000) << quint16(7) << quint16(3);
    // From 65534 to 2 is four steps forward, so B is ahead and A asks.
    QTest::newRow("across the wrap") << quint16(65534) << quint16(1) << quint16(2) << quint16(2);
    // Half the circle apart neither version is the newer: the digests decide, as in a tie.
    QTest::newRow("half the circle apart") << quint16(5) << quint16(1) << quint16(32773) << quint16(2);
}

void tst_BoardVersion::neverBothAsk()
{
    // Two copies that announce different boards to each other: exactly one of them asks.
    QFETCH(quint16, versionA);
    QFETCH(quint16, digestA);
    QFETCH(quint16, versionB);
    QFETCH(quint16, digestB);
    const bool aAsks = at(versionA).announced({versionB, digestB}, digestA);
    const bool bAsks = at(versionB).announced({versionA, digestA}, digestB);
    // This rules out both asking and also neither asking, which would leave the two boards
    // different.
    QVERIFY(aAsks != bAsks);
}

// One object goes through all steps: 3, own move to 4, unstamped positions that leave it at 4,
// stamped ones that set 20. The digest 5 is not kept; stamp(6) pairs 20 with the digest it is
// given.
void tst_BoardVersion::positionsAdoptTheirVersion()
{
    BoardVersion v = at(3);
    QCOMPARE(v.ownMove(40), (BoardStamp{4, 40}));
    v.positionsApplied(std::nullopt);
    QCOMPARE(v.version(), quint16(4));
    v.positionsApplied(BoardStamp{20, 5});
    QCOMPARE(v.version(), quint16(20));
    QCOMPARE(v.stamp(6), (BoardStamp{20, 6}));
}

QTEST_APPLESS_MAIN(tst_BoardVersion)
#include "tst_boardversion.moc"
