// Playing without a mouse, as a person at the keyboard does: the built program on an X display
// of its own, keys pressed through xdotool, a real ngircd on loopback and a bare client in the
// room that sees the moves arrive.

#include "playsteps.h"
#include "rawircclient.h"
#include "x11session.h"

#include <QProcess>
#include <QtTest>

using namespace PlaySteps;

class TestE2eKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void moveAPieceAndStartANewGameWithKeysAlone();
};

void TestE2eKeyboard::moveAPieceAndStartANewGameWithKeysAlone()
{
    WatchedRoom checkers;
    QVERIFY2(checkers.start(), qPrintable(checkers.errorString()));
    RawIrcClient &watcher = checkers.watcher();
    const QString room = checkers.path();

    X11Session x;
    QVERIFY2(x.start(), qPrintable(x.errorString()));
    QProcess *program = x.launch(QStringLiteral(TESSARIN_EXECUTABLE));
    QVERIFY2(program, qPrintable(x.errorString()));
    const X11Session::Window main = enterRoom(x, program, QStringLiteral("alice"), room, watcher);
    QVERIFY2(main, qPrintable(x.errorString()));

    // Ctrl+B puts the focus on the board, whose mark starts on the top left square; black piece
    // 9 stands two rows down and two columns right of it. It goes one row down and one column
    // right, and is sent to the room.
    const QRect topLeft(cellCentre(0, 0) - QPoint(18, 18), QSize(36, 36));
    QImage shot;
    QVERIFY(x.key(main, QStringLiteral("ctrl+b")));
    QTRY_VERIFY_WITH_TIMEOUT(!(shot = x.grab(main)).isNull()
                                 && X11Session::countColour(shot, topLeft, qRgb(0, 0, 255)) > 100,
                             10000);
    QVERIFY(x.key(main, QStringLiteral("Down Down Right Right space Down Right Return")));
    QVERIFY2(!watcher.waitForLine(QRegularExpression(QStringLiteral(
                                      "^:alice!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 0 0 9 1755 2175( -?\\d+){2}( \\d+ \\d+)?\\x01$")),
                                  30000)
                  .isEmpty(),
             "the move did not reach the room");
    QTRY_VERIFY_WITH_TIMEOUT(!(shot = x.grab(main)).isNull()
                                 && (shot.pixel(pieceCentre(1755, 2175)) & 0xffffff)
                                     == (Black & 0xffffff),
                             10000);

    // The menu key opens the board's menu; New game, then Enter for the question's Yes.
    QVERIFY(x.key(main, QStringLiteral("Menu")));
    QTest::qWait(300);
    QVERIFY(x.key(main, QStringLiteral("Down Return")));
    const X11Session::Window question =
        x.windowOf(program->processId(), QStringLiteral("New game"), 10000);
    QVERIFY2(question, qPrintable(x.errorString()));
    QVERIFY(x.key(question, QStringLiteral("Return")));
    QVERIFY2(!watcher.waitForLine(QRegularExpression(QStringLiteral(
                                      "^:alice!\\S+ PRIVMSG #Checkers :\\x01DATA 8194 0 2 150 570 1230 570 "
                                      "2310 570 3390 570 690 1110 1770 1110 2850 1110 3930 1110 150 1650 1230 1650 ")),
                                  30000)
                  .isEmpty(),
             "the new game did not reach the room");
    QTRY_VERIFY_WITH_TIMEOUT(!(shot = x.grab(main)).isNull()
                                 && (shot.pixel(pieceCentre(1755, 2175)) & 0xffffff)
                                     == (DarkSquare & 0xffffff),
                             10000);
    QCOMPARE(program->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestE2eKeyboard)
#include "tst_e2e_keyboard.moc"
