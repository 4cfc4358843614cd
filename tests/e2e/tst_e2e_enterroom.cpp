// Entering a room as a person would: the built program on its own X display, the keyboard and
// the mouse through xdotool, a real ngircd on loopback, and a bare IRC client in the room that
// sees the program arrive and speak.

#include "playsteps.h"
#include "rawircclient.h"
#include "x11session.h"

#include <QProcess>
#include <QtTest>

using namespace PlaySteps;

class TestE2eEnterRoom : public QObject
{
    Q_OBJECT

private slots:
    void enterRoomWithTheKeyboardAndSpeak();
};

void TestE2eEnterRoom::enterRoomWithTheKeyboardAndSpeak()
{
    WatchedRoom checkers;
    QVERIFY2(checkers.start(), qPrintable(checkers.errorString()));
    RawIrcClient &watcher = checkers.watcher();

    X11Session x;
    QVERIFY2(x.start(), qPrintable(x.errorString()));
    QProcess *program = x.launch(QStringLiteral(TESSARIN_EXECUTABLE));
    QVERIFY2(program, qPrintable(x.errorString()));
    const X11Session::Window main = x.windowOf(program->processId(), QStringLiteral("Tessarin"));
    QVERIFY2(main, qPrintable(x.errorString()));
    QCOMPARE(x.geometry(main).size(), QSize(437, 432));

    // The focus starts on Enter Room, the default button: Enter opens the join dialog.
    QVERIFY2(x.key(main, QStringLiteral("Return")), qPrintable(x.errorString()));
    const X11Session::Window dialog =
        x.windowOf(program->processId(), QStringLiteral("Join Game Options"));
    QVERIFY2(dialog, qPrintable(x.errorString()));

    // The focus is in the alias box; Tab leads to the room box; Enter presses OK.
    const QString room = checkers.path();
    QVERIFY(x.key(dialog, QStringLiteral("ctrl+a")));
    QVERIFY(x.type(dialog, QStringLiteral("e2eplayer")));
    QVERIFY(x.key(dialog, QStringLiteral("Tab ctrl+a")));
    QVERIFY(x.type(dialog, room));
    QVERIFY(x.key(dialog, QStringLiteral("Return")));

    QVERIFY2(!watcher.waitForLine(QRegularExpression(QStringLiteral("^:e2eplayer!\\S+ JOIN :?#Checkers$")),
                                  30000)
                  .isEmpty(),
             "the program did not join the room");

    // In the room, the chat pane turns green (&H00C000).
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT(!(shot = x.grab(main)).isNull()
                                 && X11Session::countColour(shot, ChatPane, qRgb(0, 0xC0, 0))
                                     > ChatPane.width() * 4,
                             15000);

    // A line typed in the pane's input line (its bottom left) goes to the room.
    QVERIFY(x.click(main, ChatPane.left() + 40, ChatPane.bottom() - 6));
    QVERIFY(x.type(main, QStringLiteral("hello from the board")));
    QVERIFY(x.key(main, QStringLiteral("Return")));
    QVERIFY2(!watcher.waitForLine(QRegularExpression(
                                      QStringLiteral("^:e2eplayer!\\S+ PRIVMSG #Checkers :hello from the board$")),
                                  30000)
                  .isEmpty(),
             "the typed line did not reach the room");

    QCOMPARE(program->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestE2eEnterRoom)
#include "tst_e2e_enterroom.moc"
