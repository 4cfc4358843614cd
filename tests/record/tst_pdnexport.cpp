/*
 * Builds game records from short scripts, exports them as PDN text and compares that text with
 * what is expected. The main path runs from recordOf through PdnExport::game and PdnWriter::write,
 * then back through PdnReader::read and PdnReplay::replay, whose final position must match the
 * record's last board. Most cases are rows of one table that pair a script with its FEN tag and
 * move text. The remaining tests look at the whole file, at the choice of player names and at
 * quoting in tags.
 */
#include "record/draughtsposition.h"
#include "record/pdnexport.h"
#include "record/pdnreader.h"
#include "record/pdnreplay.h"
#include "record/pdnwriter.h"
#include "recordscript.h"

#include <QtTest>

// A game of the record written as PDN, and read back to the same squares.
class tst_PdnExport : public QObject
{
    Q_OBJECT
private slots:
    void wholeFile();
    void movetext_data();
    void movetext();
    void playersAreWhoMovedEachColour();
    void escapedTags();
};

namespace {

// The move text of a written game on one line, and its [FEN] tag.
QString movetextOf(const QString &pdn)
{
    // The first blank line ends the tags, and the +2 steps over its two line breaks. simplified()
    // joins wrapped lines, so the rows do not depend on where the writer breaks them.
    return pdn.mid(pdn.indexOf(QStringLiteral("\n\n")) + 2).simplified();
}

} // namespace

void tst_PdnExport::wholeFile()
{
    const GameRecord record = recordOf("11-15 23-19 8-11 22-17");
    QCOMPARE(PdnWriter::write(PdnExport::game(record, record.size() - 1)),
             QString("[Event \"Tessarin game\"]\n"
                     "[Site \"//irc.example.net/#Checkers\"]\n"
                     "[Date \"2024.05.01\"]\n"
                     "[Black \"Opal\"]\n"
                     "[White \"Ruby\"]\n"
                     "[Result \"*\"]\n"
                     "[GameType \"21\"]\n"
                     "\n"
                     "1. 11-15 23-19 2. 8-11 22-17 *\n"));
}

void tst_PdnExport::movetext_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("fen"); // the [FEN] tag, empty for none
    QTest::addColumn<QString>("movetext");

    const QString start = DraughtsPosition::standardStart().fen();
    QTest::newRow("no move") << "" << "" << "*";
    QTest::newRow("steps") << "11-15 23-19 8-11 22-17" << "" << "1. 11-15 23-19 2. 8-11 22-17 *";
    // Black jumps and then removes the piece, while white removes first and then moves. Both
    // orders have to come out as a capture: 15x22 and 25x18.
    QTest::newRow("taken after the jump, and before it")
        << "11-15 22-18 15-22 x18 x22 25-18" << "" << "1. 11-15 22-18 2. 15x22 25x18 *";
    // The piece on 18 goes after white has already played 24-20, and still the earlier 15-22
    // becomes 15x22.
    QTest::newRow("taken by the loser, after the next step")
        << "11-15 22-18 15-22 24-20 x18" << ""
        << "1. 11-15 22-18 2. 15x22 24-20 *";
    // Two entries in a row by black form one turn here: 15-22 and 22-31 are joined because 18 and
    // 26, the pieces jumped, are taken off.
    QTest::newRow("a double jump to the king row")
        << "fen:B:W18,26:B15 15-22 22-31 x18 x26" << "B:W18,26:B15" << "1. 15x22x31 *";
    QTest::newRow("a double jump, each piece taken after its jump")
        << "fen:B:W18,26:B15 15-22 x18 22-31 x26" << "B:W18,26:B15" << "1. 15x22x31 *";
    // The pieces stand as usual but white begins, so a FEN tag is needed to say so. It is the
    // standard start with its first letter changed from B to W.
    QTest::newRow("white first") << "22-18 11-15" << QString(start).replace(0, 1, "W")
                                 << "1... 22-18 2. 11-15 *";
    // An odd step stays in the move text, with a comment behind it that gives the reason.
    QTest::newRow("a man goes back")
        << "11-15 22-18 15-11" << ""
        << "1. 11-15 22-18 2. 15-11 {not a legal-looking step: a man goes back} *";
    // The same step as in the row before, without a remark: the FEN makes the piece a king.
    QTest::newRow("a king goes back") << "fen:W:WK15:B1 15-11" << "W:WK15:B1" << "1... 15-11 *";
    QTest::newRow("black twice") << "11-15 15-19" << ""
                                 << "1. 11-15 15-19 {not a legal-looking step: black moved twice} *";
    QTest::newRow("not to a neighbour")
        << "11-19" << "" << "1. 11-19 {not a legal-looking step: 11 and 19 are not neighbours} *";
    QTest::newRow("a jump that takes nothing")
        << "11-15 22-18 15-22" << ""
        << "1. 11-15 22-18 2. 15-22 {not a legal-looking step: jumps 18 but takes nothing} *";
    // No move can express this, so the comment carries the new position in a [%fen] field. Square
    // 22 is missing from white's list there, and the replay continues from it.
    QTest::newRow("a piece taken off without a capture")
        << "11-15 x22" << ""
        << "1. 11-15 {the white piece on 22 was taken off; [%fen "
           "W:W21,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12,15]} *";
    QTest::newRow("a piece put back")
        << "11-15 22-18 15-22 x18 +w18" << ""
        << "1. 11-15 22-18 2. 15x22 {a white piece came back onto 18; [%fen "
           "W:W18,21,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12,22]} *";
    QTest::newRow("a piece on a light square")
        << "11-15 l22" << ""
        << "1. 11-15 {the white piece on 22 went to a light square; [%fen "
           "W:W21,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12,15]} *";
    // PDN crowns a man that reaches the far row by itself, so k32 adds nothing to the text. The
    // next two rows differ from that rule and need a [%fen] comment.
    QTest::newRow("crowned on the king row") << "fen:B:W:B27 27-32 k32" << "B:W:B27" << "1. 27-32 *";
    QTest::newRow("the crown taken off")
        << "fen:B:W:B27 27-32 u32" << "B:W:B27"
        << "1. 27-32 {the black piece on 32 lost its crown; [%fen W:W:B32]} *";
    QTest::newRow("crowned elsewhere")
        << "fen:B:W30:B9 9-14 k14" << "B:W30:B9"
        << "1. 9-14 {the black piece on 14 was crowned; [%fen W:W30:BK14]} *";
    // Two pieces now share 19, which a position cannot hold. The white one is kept in the FEN, so
    // black's list has eleven squares: 1 to 10 and 12.
    QTest::newRow("onto another piece")
        << "11-15 23-19 15-19" << ""
        << "1. 11-15 23-19 {black moved 15-19, which no turn can show; [%fen "
           "B:W19,21,22,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12]} *";
    QTest::newRow("the room's board inside the game")
        << "11-15 board:W:W21,22:B1" << ""
        << "1. 11-15 {the board was set anew; [%fen W:W21,22:B1]} *";
    // With no move played yet, the layout becomes the start of the game and goes into the FEN tag,
    // not into a comment.
    QTest::newRow("the room's board before the first move")
        << "board:B:W21,22:B1 1-6" << "B:W21,22:B1" << "1. 1-6 *";
    // 11-15 belongs to the game before "new" and is left out.
    QTest::newRow("the last game only") << "11-15 new 9-13" << "" << "1. 9-13 *";
}

void tst_PdnExport::movetext()
{
    QFETCH(QString, script);
    QFETCH(QString, fen);
    QFETCH(QString, movetext);

    const GameRecord record = recordOf(script);
    const PdnGame game = PdnExport::game(record, record.size() - 1);
    const QString pdn = PdnWriter::write(game);
    QCOMPARE(game.tag("FEN"), fen);
    QCOMPARE(movetextOf(pdn), movetext);

    // Read back, the game ends on the record's squares.
    const PdnReader::Result read = PdnReader::read(pdn.toUtf8());
    QCOMPARE(read.status, PdnReader::Status::Ok);
    const PdnReplay::Result replay = PdnReplay::replay(read.game);
    QCOMPARE(replay.status, PdnReplay::Status::Ok);
    RecordBoard last = record.boardAfter(record.size() - 1);
    // The side to move is taken from the replay, because the record's board holds places and
    // crowns but no turn. The comparison below therefore tests the pieces and not whose turn it
    // is.
    const DraughtsPosition expected = DraughtsPosition::of(last, replay.position.sideToMove());
    // Men on the far row are kings in PDN, crowned or not.
    DraughtsPosition kings = expected;
    // The far row is 29 to 32 for black and 1 to 4 for white. A black man on 32 gives true == true
    // and becomes a king; on 1 it gives false == true and stays a man. A square whose crown the
    // script takes off, as u32 does, is skipped, since the export states that in its [%fen].
    for (int n : {1, 2, 3, 4, 29, 30, 31, 32})
        if (auto o = kings.at(n); o && (n > 4) == (o->colour == Pieces::Black) && !o->king
            && !script.contains(QStringLiteral("u%1").arg(n)))
            kings.put(n, {o->colour, true});
    QCOMPARE(replay.position.fen(), kings.fen());
}

namespace {
// The record with some of its entries made by someone else.
GameRecord renamed(const GameRecord &record, const QString &from, const QString &to, int times)
{
    GameRecord changed;
    for (RecordEntry e : record.entries()) {
        // The count goes down only when the name matches, so the first entries by that player are
        // renamed and the later ones keep their name.
        if (e.who == from && times-- > 0)
            e.who = to;
        changed.append(e);
    }
    return changed;
}
} // namespace

void tst_PdnExport::playersAreWhoMovedEachColour()
{
    // Each side's pieces taken off by the other player count for nobody.
    const GameRecord record = renamed(recordOf("11-15 22-18 15-22 x18 23-19 x22 9-13 26-22"),
                                      "Ruby", "Jade", 1);
    // Entry 0 is the new-game entry, and the whole game up to its last move is still exported.
    const PdnGame game = PdnExport::game(record, 0);
    QCOMPARE(game.tag("Black"), QString("Opal"));
    // Of white's three moves Jade now has 22-18, and Ruby has 23-19 and 26-22, so Ruby is named.
    QCOMPARE(game.tag("White"), QString("Ruby"));
    // Two more of Ruby's entries change: the move 23-19 and the removal x22. Jade then has two of
    // white's moves against one, and the name switches.
    QCOMPARE(PdnExport::game(renamed(record, "Ruby", "Jade", 2), 0).tag("White"), QString("Jade"));
    // Nobody has moved a black piece, so the name is unknown and written as a question mark.
    QCOMPARE(PdnExport::game(recordOf(""), 0).tag("Black"), QString("?"));
}

void tst_PdnExport::escapedTags()
{
    // The name holds a quote and a backslash, the two characters that need a backslash before them
    // inside a tag: a"b\c is written as a\"b\\c. Reading the text back must give the plain name
    // again.
    const GameRecord record = renamed(recordOf("11-15"), "Opal", "a\"b\\c", 1);
    const QString pdn = PdnWriter::write(PdnExport::game(record, 0));
    QVERIFY2(pdn.contains(QStringLiteral("[Black \"a\\\"b\\\\c\"]")), qPrintable(pdn));
    QCOMPARE(PdnReader::read(pdn.toUtf8()).game.tag("Black"), QString("a\"b\\c"));
}

QTEST_APPLESS_MAIN(tst_PdnExport)
#include "tst_pdnexport.moc"
