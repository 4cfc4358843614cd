/*
 * Plays games from PDN text to their end and compares the final position, as FEN, with the one
 * expected. The text goes through PdnReader::read, and the game it yields goes to
 * PdnReplay::replay, which stops at the first move or position it cannot accept. The last test
 * calls play() directly, with square lists built by hand.
 */
#include "record/pdnreader.h"
#include "record/pdnreplay.h"

#include <QtTest>

using Status = PdnReplay::Status;

Q_DECLARE_METATYPE(PdnReplay::Status)

// Games played through to their last position, as the import does.
class tst_PdnReplay : public QObject
{
    Q_OBJECT
private slots:
    void replay_data();
    void replay();
    void failedMoveLeavesThePosition();
};

void tst_PdnReplay::replay_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("fen"); // where the game ends, or stood before the failed move
    // Counts single moves from 0, not PDN move numbers; -1 when no move is to blame.
    QTest::addColumn<int>("failedMove");

    QTest::newRow("no moves") << QByteArray("[Event \"x\"]") << Status::Ok
                              << DraughtsPosition::standardStart().fen() << -1;
    // 15x22 takes the piece on 18 and 25x18 takes the one on 22, so both sides are left with
    // eleven pieces and Black is to move.
    QTest::newRow("single corner: an exchange")
        << QByteArray("[GameType \"21\"]\n1. 11-15 22-18 2. 15x22 25x18 *") << Status::Ok
        << QString("B:W18,21,23,24,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12") << -1;
    QTest::newRow("a double jump to the king row, every square named")
        << QByteArray("[FEN \"B:W18,26:B15\"]\n1. 15x22x31 *") << Status::Ok << QString("W:W:BK31") << -1;
    // Only the ends are given, so the replay has to find the way over 18 to 22 and over 26 to 31
    // itself.
    QTest::newRow("a double jump, its ends only")
        << QByteArray("[FEN \"B:W18,26:B15\"]\n1. 15x31 *") << Status::Ok << QString("W:W:BK31") << -1;
    QTest::newRow("a king goes back") << QByteArray("[FEN \"W:WK15:B1\"]\n1... 15-11 2. 1-6 11-7 *")
                                      << Status::Ok << QString("B:WK7:B6") << -1;
    QTest::newRow("white crowned on 1-4") << QByteArray("[FEN \"W:W6:B32\"]\n1... 6-2 *") << Status::Ok
                                          << QString("B:WK2:B32") << -1;
    // 11 and 20 are not neighbours: a step without capture is not checked for its length.
    QTest::newRow("a step of any length is played as written")
        << QByteArray("1. 11-20 *") << Status::Ok
        << QString("W:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12,20") << -1;
    // The position in the comment replaces the one reached by 11-15, and 30-26 is then played from
    // it.
    QTest::newRow("a comment sets the position")
        << QByteArray("1. 11-15 {[%fen W:W30:B1,K5]} 30-26 *") << Status::Ok << QString("B:W26:B1,K5") << -1;

    // 11-15 is move 0 and 22-18 is move 1, so the failure is at 2, and the position keeps the
    // first two.
    QTest::newRow("from an empty square") << QByteArray("1. 11-15 22-18 2. 16-19 *") << Status::EmptySquare
                                          << QString("B:W18,21,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12,15")
                                          << 2;
    QTest::newRow("onto a piece") << QByteArray("1. 11-15 23-19 2. 15-19 *") << Status::Occupied
                                  << QString("B:W19,21,22,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12,15")
                                  << 2;
    QTest::newRow("a capture over nothing") << QByteArray("1. 11x18 *") << Status::NoCapture
                                            << DraughtsPosition::standardStart().fen() << 0;
    // 6x15 passes over 10, where Black has a piece of its own.
    QTest::newRow("a capture of its own colour") << QByteArray("1. 6x15 *") << Status::NoCapture
                                                 << DraughtsPosition::standardStart().fen() << 0;
    // 18 could be taken on the way to 22, but 26 is empty. The position must still show 18, as
    // nothing of a failed move is kept.
    QTest::newRow("a capture with no way there") << QByteArray("[FEN \"B:W18:B15\"]\n1. 15x31 *")
                                                 << Status::NoCapture << QString("B:W18:B15") << 0;
    QTest::newRow("a bad FEN tag") << QByteArray("[FEN \"B:W99\"]\n1. 11-15 *") << Status::BadFen
                                   << DraughtsPosition().fen() << -1;
    // Move 0 itself was played, hence the piece on 15; the failure is counted to it because its
    // comment holds the bad position.
    QTest::newRow("a bad position in a comment") << QByteArray("1. 11-15 {[%fen nonsense]} 22-18 *")
                                                 << Status::BadFen
                                                 << QString("W:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12,15")
                                                 << 0;
}

void tst_PdnReplay::replay()
{
    QFETCH(QByteArray, text);
    QFETCH(Status, status);
    QFETCH(QString, fen);
    QFETCH(int, failedMove);

    const PdnReader::Result read = PdnReader::read(text);
    // Checked first, so that a text the reader refuses is not taken for a failure of the replay.
    QCOMPARE(read.status, PdnReader::Status::Ok);
    const PdnReplay::Result r = PdnReplay::replay(read.game);
    QCOMPARE(r.status, status);
    QCOMPARE(r.position.fen(), fen);
    QCOMPARE(r.failedMove, failedMove);
}

void tst_PdnReplay::failedMoveLeavesThePosition()
{
    PdnReplay replay(DraughtsPosition::standardStart());
    PdnMove move;
    move.squares = {9, 14, 5}; // lands on its own colour's piece on the way
    QCOMPARE(replay.play(move), Status::Occupied);
    // The step to 14 was possible and the one to 5 was not, so play() must not leave the piece on
    // 14.
    QCOMPARE(replay.position(), DraughtsPosition::standardStart());
    move.squares = {9};
    // A list of one square gives EmptySquare too, although a piece stands on 9.
    QCOMPARE(replay.play(move), Status::EmptySquare);
}

QTEST_APPLESS_MAIN(tst_PdnReplay)
#include "tst_pdnreplay.moc"
