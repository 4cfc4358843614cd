// Takeback by agreement as people do it: two copies of the built program on one X display, in a
// room of a real ngircd on loopback. Alice moves a black piece and Bob a white one; Bob asks to
// take back through the board's menu (right click, then the keyboard in the menu), Alice's copy
// asks her and she agrees with Alt+Y: both boards show the board before Bob's move again, Alice's
// piece where she put it. Then a third member of the room ("watcher", a bare client) moves a
// white piece, and Alice's conversation pane names him.

#include "board/boardgeometry.h"
#include "board/boardpictures.h"
#include "playsteps.h"
#include "rawircclient.h"
#include "x11session.h"

#include <QProcess>
#include <QtTest>

using namespace PlaySteps;

namespace {
bool showsColour(const QImage &shot, const QPoint &at, QRgb colour)
{
    return !shot.isNull() && (shot.pixel(at) & 0xffffff) == (colour & 0xffffff);
}
} // namespace

class TestE2eTakeback : public QObject
{
    Q_OBJECT

private slots:
    void takebackAgreedReturnsBothBoards();
};

void TestE2eTakeback::takebackAgreedReturnsBothBoards()
{
    WatchedRoom checkers;
    QVERIFY2(checkers.start(), qPrintable(checkers.errorString()));
    RawIrcClient &watcher = checkers.watcher();
    const QString room = checkers.path();

    X11Session x;
    x.setScreenSize({1600, 1000});
    QVERIFY2(x.start(), qPrintable(x.errorString()));
    const TwoCopies copies = enterTwoCopies(x, QStringLiteral(TESSARIN_EXECUTABLE), room, watcher,
                                            QStringLiteral("alice"), QStringLiteral("bob"), {600, 21});
    QVERIFY2(copies, qPrintable(x.errorString()));
    QProcess *first = copies.first;
    QProcess *second = copies.second;
    const X11Session::Window alice = copies.firstWindow;
    const X11Session::Window bob = copies.secondWindow;

    // Alice plays black: piece 9 to row 3, column 3.
    const QPoint blackFrom = pieceCentre(1230, 1650);
    const QPoint blackTo = cellCentre(3, 3);
    QVERIFY(drag(x, alice, blackFrom, blackTo));
    QVERIFY2(!watcher.waitForLine(QRegularExpression(QStringLiteral(
                                      "^:alice!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 0 0 9 1755 2175 ")),
                                  30000)
                  .isEmpty(),
             "Alice's move did not reach the room");
    // Bob plays white: piece 8 one row up, to row 4, column 2.
    const PiecePlace whiteStart = BoardGeometry::startingLayout().at(Pieces::White, 8);
    const QPoint whiteFrom = pieceCentre(whiteStart.left, whiteStart.top);
    const QPoint whiteTo = cellCentre(4, 2);
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT(showsColour(shot = x.grab(bob), blackTo, Black), 15000);
    QVERIFY(drag(x, bob, whiteFrom, whiteTo));
    QVERIFY2(!watcher.waitForLine(QRegularExpression(QStringLiteral(
                                      "^:bob!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 0 1 8 1215 2715 ")),
                                  30000)
                  .isEmpty(),
             "Bob's move did not reach the room");
    QTRY_VERIFY_WITH_TIMEOUT(showsColour(shot = x.grab(alice), whiteTo, BoardPictures::WhiteDisc), 15000);

    // Bob asks to take back: the board's menu at a right click, its third entry (after New game
    // and Flip board).
    QVERIFY(x.click(bob, Board.left() + 60, Board.top() + 60, 3));
    QTest::qWait(300); // the menu opens
    QVERIFY(x.pressKeys(QStringLiteral("Down Down Down Return")));
    QVERIFY2(!watcher.waitForLine(QRegularExpression(QStringLiteral(
                                      "^:bob!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 5 -?\\d+ -?\\d+\\x01$")),
                                  30000)
                  .isEmpty(),
             "the request to take back did not reach the room");

    // Alice's copy asks her; she agrees.
    const X11Session::Window question = x.windowOf(first->processId(), QStringLiteral("Take back"), 15000);
    if (!question)
        qDebug() << watcher.receivedLines();
    QVERIFY2(question, qPrintable(x.errorString()));
    QVERIFY(x.key(question, QStringLiteral("alt+y")));
    QVERIFY2(!watcher.waitForLine(QRegularExpression(QStringLiteral(
                                      "^:alice!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 6 1 -?\\d+ -?\\d+\\x01$")),
                                  30000)
                  .isEmpty(),
             "the answer did not reach the room");
    QVERIFY2(!watcher.waitForLine(QRegularExpression(QStringLiteral(
                                      "^:alice!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 2 ")),
                                  30000)
                  .isEmpty(),
             "the board before the move did not reach the room");

    // Both boards: white 8 back on its starting square, its square empty, black 9 where Alice put it.
    for (const X11Session::Window window : {alice, bob}) {
        QTRY_VERIFY_WITH_TIMEOUT((shot = x.grab(window), showsColour(shot, whiteFrom, BoardPictures::WhiteDisc)
                                                             && showsColour(shot, whiteTo, DarkSquare)
                                                             && showsColour(shot, blackTo, Black)),
                                 15000);
    }

    // A third member moves white 8: Alice's pane names him. (Her copy still counts Bob as white's
    // player: a takeback keeps the players.)
    watcher.sendLine(QByteArrayLiteral("PRIVMSG #Checkers :\x01" "DATA 8194 0 0 1 8 1215 2715\x01"));
    QTRY_VERIFY_WITH_TIMEOUT(showsColour(shot = x.grab(alice), whiteTo, BoardPictures::WhiteDisc), 15000);
    // The conversation, copied as a person would: a click in it, Ctrl+A, Ctrl+C.
    QString pane;
    QTRY_VERIFY_WITH_TIMEOUT((x.click(alice, ChatPane.left() + 60, ChatPane.top() + 20)
                              && x.key(alice, QStringLiteral("ctrl+a ctrl+c")),
                              (pane = x.clipboardText()).contains(QStringLiteral("watcher moved a white piece"))),
                             15000);
    QCOMPARE(pane.count(QStringLiteral("moved a")), 1); // the players' moves name nobody
    // Bob's pane says what came of his request.
    QTRY_VERIFY_WITH_TIMEOUT((x.click(bob, ChatPane.left() + 60, ChatPane.top() + 20)
                              && x.key(bob, QStringLiteral("ctrl+a ctrl+c")),
                              x.clipboardText().contains(QStringLiteral("alice agreed: the last move is taken back."))),
                             15000);

    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(second->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestE2eTakeback)
#include "tst_e2e_takeback.moc"
