// The table as players meet it, with two real copies of the built program in a room of a real
// ngircd on one X display, driven with the X mouse and keyboard: a crown set by a double-click on
// one copy shows on the other and on a newcomer who enters later; the last move is outlined on
// both; a copy whose board is flipped drops a piece on the square under the pointer, and the
// other copy shows it on the same square of the board.

#include "board/boardpictures.h"
#include "board/positions.h"
#include "playsteps.h"
#include "rawircclient.h"
#include "x11session.h"

#include <QProcess>
#include <QtTest>

using namespace PlaySteps;

namespace {
// The last move's outline runs inside the cell's grid line, two pixels wide: the pixel one in
// from the cell's top left corner, on the cell's top edge, halfway along.
QPoint outlinePixel(int row, int column)
{
    return cellCentre(row, column) - QPoint(0, 18 - 1);
}

bool outlined(const QImage &shot, int row, int column)
{
    return (shot.pixel(outlinePixel(row, column)) & 0xffffff)
        == (BoardPictures::LastMoveOuter & 0xffffff);
}
} // namespace

class TestE2eTable : public QObject
{
    Q_OBJECT

private slots:
    void crownLastMoveAndFlip();
};

void TestE2eTable::crownLastMoveAndFlip()
{
    WatchedRoom checkers;
    QVERIFY2(checkers.start(), qPrintable(checkers.errorString()));
    RawIrcClient &watcher = checkers.watcher();
    const QString room = checkers.path();

    X11Session x;
    x.setScreenSize({1600, 1000});
    QVERIFY2(x.start(), qPrintable(x.errorString()));
    const TwoCopies copies = enterTwoCopies(x, QStringLiteral(TESSARIN_EXECUTABLE), room, watcher,
                                            QStringLiteral("alice"), QStringLiteral("bob"), {500, 0});
    QVERIFY2(copies, qPrintable(x.errorString()));
    QProcess *first = copies.first;
    QProcess *second = copies.second;
    const X11Session::Window alice = copies.firstWindow;
    const X11Session::Window bob = copies.secondWindow;

    // Before any move, no outline anywhere.
    QImage shot = x.grab(alice);
    QVERIFY(!shot.isNull());
    QCOMPARE(X11Session::countColour(shot, Board, BoardPictures::LastMoveOuter), 0);

    // Alice crowns white 8 (starting at 690, 3255) with a double-click.
    const PiecePlace white8{690, 3255};
    QVERIFY(x.doubleClick(alice, pieceCentre(white8.left, white8.top).x(),
                          pieceCentre(white8.left, white8.top).y()));
    QVERIFY2(!watcher.waitForLine(QRegularExpression(QStringLiteral(
                                      "^:alice!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 4 1 8 1 \\d+ -?\\d+ 0 256\\x01$")),
                                  30000)
                  .isEmpty(),
             "the crown did not reach the room");
    const QImage crowned = BoardPictures::piece(BoardPictures::WhiteDisc, 1, true);
    QTRY_VERIFY_WITH_TIMEOUT(!(shot = x.grab(bob)).isNull()
                                 && differences(shot, pixels(white8.left, white8.top), crowned) == 0,
                             15000);
    QCOMPARE(differences(x.grab(alice), pixels(white8.left, white8.top), crowned), 0);

    // Bob drags black 9 from row 2, column 2 to row 3, column 1: both boards outline both squares.
    QVERIFY(drag(x, bob, pieceCentre(1230, 1650), cellCentre(3, 1)));
    QVERIFY2(!watcher.waitForLine(QRegularExpression(QStringLiteral(
                                      "^:bob!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 0 0 9 675 2175 ")),
                                  30000)
                  .isEmpty(),
             "the move did not reach the room");
    QTRY_VERIFY_WITH_TIMEOUT(!(shot = x.grab(alice)).isNull() && outlined(shot, 2, 2)
                                 && outlined(shot, 3, 1),
                             15000);
    QTRY_VERIFY_WITH_TIMEOUT(!(shot = x.grab(bob)).isNull() && outlined(shot, 2, 2)
                                 && outlined(shot, 3, 1),
                             15000);
    QVERIFY(!outlined(shot, 5, 1)); // the crown was no move

    // Bob flips his board (Ctrl+F): black now stands at the bottom of his view. Black 0 from the
    // board's row 0, column 0 shows in his row 7, column 7; the crowned white 8 (row 5, column 1)
    // in his row 2, column 6, still crowned.
    QVERIFY(x.key(bob, QStringLiteral("ctrl+f")));
    QTRY_VERIFY_WITH_TIMEOUT(!(shot = x.grab(bob)).isNull()
                                 && (shot.pixel(cellCentre(7, 7)) & 0xffffff) == (Black & 0xffffff)
                                 && (shot.pixel(cellCentre(0, 0)) & 0xffffff) != (Black & 0xffffff),
                             15000);
    // 690, 3255 turned: 4050 - 690, 4890 - 3255.
    QCOMPARE(differences(shot, pixels(4050 - 690, 4890 - 3255), crowned), 0);
    // The outline turned with the board: row 2, column 2 is row 5, column 5 as shown.
    QVERIFY(outlined(shot, 5, 5) && outlined(shot, 4, 6));

    // On his flipped board he drags black 10 (the board's row 2, column 4, shown at row 5,
    // column 3) to the square under the pointer at his row 4, column 4: the board's row 3,
    // column 3, whose piece place is 1755, 2175.
    QVERIFY(drag(x, bob, cellCentre(5, 3), cellCentre(4, 4)));
    QVERIFY2(!watcher.waitForLine(QRegularExpression(QStringLiteral(
                                      "^:bob!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 0 0 10 1755 2175 ")),
                                  30000)
                  .isEmpty(),
             "the move from the flipped board did not reach the room");
    QTRY_VERIFY_WITH_TIMEOUT(!(shot = x.grab(bob)).isNull()
                                 && (shot.pixel(cellCentre(4, 4)) & 0xffffff) == (Black & 0xffffff)
                                 && outlined(shot, 4, 4) && outlined(shot, 5, 3),
                             15000);
    QTRY_VERIFY_WITH_TIMEOUT(!(shot = x.grab(alice)).isNull()
                                 && (shot.pixel(cellCentre(3, 3)) & 0xffffff) == (Black & 0xffffff)
                                 && (shot.pixel(cellCentre(2, 4)) & 0xffffff) == (DarkSquare & 0xffffff)
                                 && outlined(shot, 3, 3) && outlined(shot, 2, 4),
                             15000);

    // Carol enters later: her catch-up brings the crown.
    QProcess *third = x.launch(QStringLiteral(TESSARIN_EXECUTABLE));
    QVERIFY2(third, qPrintable(x.errorString()));
    const X11Session::Window carolWindow = x.windowOf(third->processId(), QStringLiteral("Tessarin"));
    QVERIFY(carolWindow);
    QVERIFY(x.move(carolWindow, 0, 500));
    const X11Session::Window carol = enterRoom(x, third, QStringLiteral("carol"), room, watcher);
    QVERIFY2(carol == carolWindow, qPrintable(x.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(!(shot = x.grab(carol)).isNull()
                                 && (shot.pixel(cellCentre(3, 3)) & 0xffffff) == (Black & 0xffffff)
                                 && differences(shot, pixels(white8.left, white8.top), crowned) == 0,
                             15000);

    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(second->state(), QProcess::Running);
    QCOMPARE(third->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestE2eTable)
#include "tst_e2e_table.moc"
