/*
 * Feeds PDN text to PdnReader::read and checks what comes back: a status, the moves, the result,
 * the tags, the comments and the line of an error. The two _data functions fill tables, and Qt
 * runs the test function of the same name once for a row. The remaining tests build their input
 * themselves, among them texts that go one step past the reader's limits. PdnReader::read is
 * static and the tests share no state, so they can run in any order.
 */
#include "record/pdnreader.h"

#include <QtTest>

using PdnReader::Status;

// The tables carry Status values as a column, so the type has to be known to Qt's meta-type
// system.
Q_DECLARE_METATYPE(PdnReader::Status)

// PDN as draughts programs write it, and what is no PDN.
class tst_PdnReader : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void tagsAndComments();
    void windows1252AndByteOrderMark();
    void bounds();
    void squaresInOneMove_data();
    void squaresInOneMove();
};

void tst_PdnReader::read_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("moves"); // the moves read, separated by spaces
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("line"); // of an error

    QTest::newRow("empty") << QByteArray() << Status::Empty << QString() << QString("*") << 1;
    QTest::newRow("spaces") << QByteArray(" \n\t ") << Status::Empty << QString() << QString("*") << 1;
    QTest::newRow("moves only") << QByteArray("1. 11-15 23-19 2. 8-11 22-17 *") << Status::Ok
                                << QString("11-15 23-19 8-11 22-17") << QString("*") << 0;
    // The digits up to the dot are a move number even with no space after it, so "2.15x22" has to
    // give the move 15x22.
    QTest::newRow("numbers run together") << QByteArray("1.11-15 22-18 2.15x22 25x18 1-0") << Status::Ok
                                          << QString("11-15 22-18 15x22 25x18") << QString("1-0") << 0;
    QTest::newRow("tags and a result")
        << QByteArray("[Event \"Club night\"]\n[Black \"Opal\"]\n[White \"Ruby\"]\n[Result \"0-1\"]\n\n"
                      "1. 11-15 22-18 0-1\n")
        << Status::Ok << QString("11-15 22-18") << QString("0-1") << 0;
    QTest::newRow("draw") << QByteArray("1. 11-15 22-18 1/2-1/2") << Status::Ok << QString("11-15 22-18")
                          << QString("1/2-1/2") << 0;
    QTest::newRow("two-point results") << QByteArray("1. 11-15 2-0") << Status::Ok << QString("11-15")
                                       << QString("2-0") << 0;
    QTest::newRow("0-2") << QByteArray("1. 11-15 0-2") << Status::Ok << QString("11-15") << QString("0-2") << 0;
    // The number is split off first and leaves "1-1", which is a result here and not a move from
    // square 1.
    QTest::newRow("a result run into a number") << QByteArray("1. 11-15 2.1-1") << Status::Ok << QString("11-15")
                                                << QString("1-1") << 0;
    // A game that just stops is no error: the status stays Ok and the result is "*", as if it had
    // been written.
    QTest::newRow("no result") << QByteArray("1. 11-15 22-18") << Status::Ok << QString("11-15 22-18")
                               << QString("*") << 0;
    QTest::newRow("multi-capture") << QByteArray("1. 15x22x31 *") << Status::Ok << QString("15x22x31")
                                   << QString("*") << 0;
    // PdnMove::text() gives one spelling, so a colon or an upper-case X in the input comes back as
    // "x".
    QTest::newRow("capture with a colon") << QByteArray("1. 15:22 *") << Status::Ok << QString("15x22")
                                          << QString("*") << 0;
    QTest::newRow("upper-case X") << QByteArray("1. 15X22 *") << Status::Ok << QString("15x22")
                                  << QString("*") << 0;
    // The reader takes the moves as written without playing them, so a game that starts with the
    // second side needs no placeholder for the move left out.
    QTest::newRow("second side first") << QByteArray("[FEN \"W:W21-32:B1-12\"]\n1... 22-18 2. 11-15 *")
                                       << Status::Ok << QString("22-18 11-15") << QString("*") << 0;
    QTest::newRow("dots apart") << QByteArray("1. ... 22-18 *") << Status::Ok << QString("22-18")
                                << QString("*") << 0;
    // Moves inside variations are dropped. The parentheses outside the braces go to depth 1 before
    // 15-19, 2 before 23x16 and 3 before 12x19, then back to 1 before 10x19 and to 0 after it, so
    // the game goes on with 25x18. The semicolon comment ends with its line, which leaves 8-11 to
    // be read.
    QTest::newRow("comments, NAGs, strengths, variations")
        << QByteArray("{Before} 1. 11-15 {the usual} 22-18! 2. 15x22 $1 (2. 15-19 {a (try)} 24x15 "
                      "(2... 23x16 (12x19)) 10x19) 25x18?! ; to the end of the line\n3. 8-11 *")
        << Status::Ok << QString("11-15 22-18 15x22 25x18 8-11") << QString("*") << 0;
    QTest::newRow("escape lines") << QByteArray("% written by a program\n1. 11-15 *\n") << Status::Ok
                                  << QString("11-15") << QString("*") << 0;
    QTest::newRow("comment after the result") << QByteArray("1. 11-15 * {over}") << Status::Ok
                                              << QString("11-15") << QString("*") << 0;
    QTest::newRow("windows line ends") << QByteArray("[Event \"x\"]\r\n\r\n1. 11-15 22-18\r\n*\r\n")
                                       << Status::Ok << QString("11-15 22-18") << QString("*") << 0;
    // The details after the first comma do not change the verdict on the game type.
    QTest::newRow("GameType 21 with its details") << QByteArray("[GameType \"21,W,8,8,N2,0\"]\n1. 11-15 *")
                                                  << Status::Ok << QString("11-15") << QString("*") << 0;
    QTest::newRow("two games: the first is read")
        << QByteArray("[Event \"one\"]\n1. 11-15 *\n\n[Event \"two\"]\n1. 9-13 *\n") << Status::Ok
        << QString("11-15") << QString("*") << 0;
    // A tag after moves starts the next game, so the first one ends there with the result "*", and
    // 9-13 must not be added to it.
    QTest::newRow("a second game without a result before it")
        << QByteArray("[Event \"one\"]\n1. 11-15\n[Event \"two\"]\n1. 9-13 *\n") << Status::Ok
        << QString("11-15") << QString("*") << 0;

    // The moves before an error are kept, here 11-15, and the line counted from 1 is that of the
    // bad move.
    QTest::newRow("square 33") << QByteArray("1. 11-15\n2. 29-33 *") << Status::BadSquare << QString("11-15")
                               << QString("*") << 2;
    QTest::newRow("square 0") << QByteArray("1. 0-5") << Status::BadSquare << QString() << QString("*") << 1;
    QTest::newRow("three digits") << QByteArray("1. 111-15") << Status::BadSquare << QString()
                                  << QString("*") << 1;
    QTest::newRow("a dash at the end") << QByteArray("1. 11-") << Status::BadToken << QString()
                                       << QString("*") << 1;
    // The leading zero makes this a move from square 1 to square 1; a plain "1-1" would be read as
    // a result.
    QTest::newRow("to where it stands") << QByteArray("1. 01-1") << Status::BadToken << QString() << QString("*") << 1;
    QTest::newRow("one square") << QByteArray("1. 11 *") << Status::BadToken << QString() << QString("*") << 1;
    QTest::newRow("algebraic") << QByteArray("1. c3-d4") << Status::BadToken << QString() << QString("*") << 1;
    QTest::newRow("stray text") << QByteArray("[Event \"x\"]\nhello") << Status::BadToken << QString()
                                << QString("*") << 2;
    // With no variation open, a closing parenthesis is a bad token and not a variation error.
    QTest::newRow("stray parenthesis") << QByteArray("1. 11-15 ) *") << Status::BadToken << QString("11-15")
                                       << QString("*") << 1;
    QTest::newRow("unclosed comment") << QByteArray("1. 11-15 {to be\ncontinued") << Status::UnclosedComment
                                      << QString("11-15") << QString("*") << 1;
    QTest::newRow("unclosed variation") << QByteArray("1. 11-15 (22-18") << Status::UnclosedVariation
                                        << QString("11-15") << QString("*") << 1;
    // A hundred variations opened and none closed give the same status as a single one left open.
    QTest::newRow("deep variation") << QByteArray(100, '(') << Status::UnclosedVariation << QString()
                                    << QString("*") << 1;
    QTest::newRow("unclosed tag") << QByteArray("[Event \"x\"\n1. 11-15") << Status::BadTag << QString()
                                  << QString("*") << 1;
    QTest::newRow("tag without quotes") << QByteArray("[Event x]") << Status::BadTag << QString()
                                        << QString("*") << 1;
    QTest::newRow("tag without a name") << QByteArray("[ \"x\"]") << Status::BadTag << QString()
                                        << QString("*") << 1;
    // The moves are still delivered with this status; 32-28 lies within squares 1-32, so it does
    // not fail as a bad square.
    QTest::newRow("international draughts") << QByteArray("[GameType \"20\"]\n1. 32-28 *")
                                            << Status::OtherGameType << QString("32-28") << QString("*") << 0;
}

void tst_PdnReader::read()
{
    QFETCH(QByteArray, text);
    QFETCH(Status, status);
    QFETCH(QString, moves);
    QFETCH(QString, result);
    QFETCH(int, line);

    // The game is compared for failing texts too, since the reader has to hand over what it read
    // before the error.
    const PdnReader::Result r = PdnReader::read(text);
    QCOMPARE(r.status, status);
    QStringList read;
    for (const PdnMove &m : r.game.moves)
        read.append(m.text());
    QCOMPARE(read.join(u' '), moves);
    QCOMPARE(r.game.result, result);
    // A 0 in the table means that the line is not checked.
    if (line)
        QCOMPARE(r.line, line);
}

void tst_PdnReader::tagsAndComments()
{
    const PdnReader::Result r = PdnReader::read(
        "[Event \"The \\\"big\\\" one\"]\n[Site  \"C:\\\\games\" ]\n[Black \"Opal\"]\n"
        "{Opening}\n1. 11-15 {first} {second} 22-18 ; a line\n2. 15x22 *\n\n[Event \"next\"]\n");
    QCOMPARE(r.status, Status::Ok);
    QCOMPARE(r.game.tag("Event"), QString("The \"big\" one"));
    // Tag names are found whatever their case: the text has "Site".
    QCOMPARE(r.game.tag("site"), QString("C:\\games"));
    QCOMPARE(r.game.tag("Black"), QString("Opal"));
    // A missing tag gives an empty string, not an error.
    QCOMPARE(r.game.tag("White"), QString());
    QCOMPARE(r.game.openingComment, QString("Opening"));
    // Two comments after the same move are joined with a space; the one before the first move went
    // to openingComment instead.
    QCOMPARE(r.game.moves[0].comment, QString("first second"));
    QCOMPARE(r.game.moves[1].comment, QString("a line"));
    // The second game is not read, but its tag is enough to set the flag.
    QVERIFY(r.moreGames);
}

void tst_PdnReader::windows1252AndByteOrderMark()
{
    // The byte FC cannot stand in valid UTF-8, so the text has to be taken as Windows-1252, where
    // it is a u with two dots. The second text has the same letter as two UTF-8 bytes, after a
    // byte order mark that must not hide the opening bracket.
    const PdnReader::Result latin = PdnReader::read("[Black \"M\xfcller\"]\n1. 11-15 *");
    QCOMPARE(latin.status, Status::Ok);
    QCOMPARE(latin.game.tag("Black"), QString::fromUtf8("M\xc3\xbcller"));
    const PdnReader::Result utf8 = PdnReader::read("\xef\xbb\xbf[Black \"M\xc3\xbcller\"]\n1. 11-15 *");
    QCOMPARE(utf8.status, Status::Ok);
    QCOMPARE(utf8.game.tag("Black"), QString::fromUtf8("M\xc3\xbcller"));
}

void tst_PdnReader::bounds()
{
    // Nothing but spaces would give Empty, so TooLarge shows that the size is judged before the
    // content.
    QCOMPARE(PdnReader::read(QByteArray(PdnReader::MaxBytes + 1, ' ')).status, Status::TooLarge);

    QByteArray many;
    // The loop runs to MaxMoves inclusive and so writes one move too many; the tags below are
    // counted the same way.
    for (int i = 0; i <= PdnReader::MaxMoves; ++i)
        many += "11-15 ";
    QCOMPARE(PdnReader::read(many).status, Status::TooManyMoves);

    QByteArray tags;
    for (int i = 0; i <= PdnReader::MaxTags; ++i)
        tags += "[Tag \"x\"]\n";
    QCOMPARE(PdnReader::read(tags).status, Status::BadTag);

    QCOMPARE(PdnReader::read("[Event \"" + QByteArray(PdnReader::MaxTagValue + 1, 'x') + "\"]").status,
             Status::BadTag);

    const PdnReader::Result longComment =
        PdnReader::read("1. 11-15 {" + QByteArray(3 * PdnReader::MaxComment, 'x') + "} *");
    QCOMPARE(longComment.status, Status::Ok);
    // A comment that is too long is cut to MaxComment, and the game stays Ok, whereas a tag value
    // that is too long fails.
    QCOMPARE(longComment.game.moves[0].comment.size(), PdnReader::MaxComment);

    QByteArray jumps = "1. 1";
    for (int i = 0; i < PdnReader::MaxSquaresInMove; ++i)
        jumps += "x1";
    QCOMPARE(PdnReader::read(jumps).status, Status::BadToken);
}

// The longest move takes all twelve pieces of the other side: thirteen squares. A move of more
// is no move of English draughts, and the reader keeps no such list.
void tst_PdnReader::squaresInOneMove_data()
{
    QTest::addColumn<int>("squares");
    QTest::addColumn<Status>("status");
    QTest::newRow("thirteen") << 13 << Status::Ok;
    QTest::newRow("fourteen") << 14 << Status::BadToken;
    QTest::newRow("two hundred") << 200 << Status::BadToken;
}

void tst_PdnReader::squaresInOneMove()
{
    QFETCH(int, squares);
    QFETCH(Status, status);
    QByteArray move = "1. 1";
    // Squares 1 and 10 take turns, so no step ends where it began, which could be refused for that
    // reason alone. With squares = 3 the text is "1. 1x10x1", the leading "1." being the move
    // number.
    for (int i = 1; i < squares; ++i)
        move += i % 2 ? "x10" : "x1";
    const PdnReader::Result r = PdnReader::read(move + " *");
    QCOMPARE(r.status, status);
    if (status == Status::Ok)
        QCOMPARE(r.game.moves.value(0).squares.size(), squares);
    else
        QCOMPARE(r.line, 1);
}

// The tests call plain functions and need no application object. The .moc file is included after
// the class because the class is declared in this source file.
QTEST_APPLESS_MAIN(tst_PdnReader)
#include "tst_pdnreader.moc"
