// The turn alert as a player meets it: two copies of the built program on one X display in a room
// of a real ngircd on loopback, on a session bus of the test's own where the test stands in for
// the desktop's notification service. Bob drags a piece while Alice's window is in the
// background: her window asks for attention (_NET_WM_STATE to the window manager, which the test
// watches on the root window with xev) and one notification names the move; Bob's own copy, in
// front, shows nothing. Alice coming back to her window closes the notification.

#include "notificationlistener.h"
#include "playsteps.h"
#include "rawircclient.h"
#include "sessionbus.h"
#include "x11session.h"

#include <QDBusConnection>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

using namespace PlaySteps;

class TestE2eTurnAlert : public QObject
{
    Q_OBJECT

private slots:
    void moveInTheBackgroundAlertsTheOtherPlayer();
};

namespace {
// How many _NET_WM_STATE requests for `window` xev has printed so far.
int stateRequests(const QByteArray &xevOutput, X11Session::Window window)
{
    const QByteArray forWindow = "window 0x" + QByteArray::number(window, 16) + ',';
    int count = 0;
    const QList<QByteArray> lines = xevOutput.split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i)
        count += lines[i].startsWith("ClientMessage event") && lines[i].contains(forWindow)
            && lines[i + 1].contains("(_NET_WM_STATE)");
    return count;
}
} // namespace

void TestE2eTurnAlert::moveInTheBackgroundAlertsTheOtherPlayer()
{
    SessionBus bus;
    QVERIFY2(bus.start(), qPrintable(bus.errorString()));
    NotificationListener service(QDBusConnection::connectToBus(bus.address(), QStringLiteral("service")));
    QVERIFY(service.registerService());

    WatchedRoom checkers;
    QVERIFY2(checkers.start(), qPrintable(checkers.errorString()));
    RawIrcClient &watcher = checkers.watcher();
    const QString room = checkers.path();

    X11Session x;
    QVERIFY2(x.start(), qPrintable(x.errorString()));
    QProcessEnvironment onBus;
    onBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());

    // With no window manager, requests to it arrive at the root window for anyone to see.
    QProcess xev;
    xev.setProcessEnvironment(x.environment());
    // Qt sends them for the structure mask of the root window.
    xev.start(QStringLiteral("xev"), {QStringLiteral("-root"), QStringLiteral("-event"),
                                      QStringLiteral("structure")});
    QVERIFY(xev.waitForStarted());
    const auto stopXev = qScopeGuard([&xev] {
        xev.kill();
        xev.waitForFinished();
    });
    QByteArray seen;
    auto readXev = [&] {
        seen += xev.readAllStandardOutput();
        return seen;
    };

    QProcess *first = x.launch(QStringLiteral(TESSARIN_EXECUTABLE), {}, onBus);
    QVERIFY2(first, qPrintable(x.errorString()));
    const X11Session::Window alice = enterRoom(x, first, QStringLiteral("alice"), room, watcher);
    QVERIFY2(alice, qPrintable(x.errorString()));
    QProcess *second = x.launch(QStringLiteral(TESSARIN_EXECUTABLE), {}, onBus);
    QVERIFY2(second, qPrintable(x.errorString()));
    const X11Session::Window bobWindow = x.windowOf(second->processId(), QStringLiteral("Tessarin"));
    QVERIFY(bobWindow);
    QVERIFY(x.move(bobWindow, 600, 21));
    const X11Session::Window bob = enterRoom(x, second, QStringLiteral("bob"), room, watcher);
    QVERIFY2(bob == bobWindow, qPrintable(x.errorString()));
    // Entering the room brought its catch-up answer to Alice: a set of positions, no move.
    QTest::qWait(500);
    QVERIFY(service.notes.isEmpty());
    const int before = stateRequests(readXev(), alice);
    const int bobBefore = stateRequests(readXev(), bob);

    // Bob, in front, drags black piece 9 to row 3, column 3.
    QVERIFY(x.focus(bob));
    QVERIFY(drag(x, bob, pieceCentre(1230, 1650), pixels(30 + 1620 + 270, 450 + 1620 + 270)));
    QTRY_COMPARE_WITH_TIMEOUT(service.notes.size(), 1, 30000);
    QCOMPARE(service.notes[0].summary, QStringLiteral("bob moved black 9"));
    QCOMPARE(service.notes[0].replacesId, 0u);
    QTRY_VERIFY_WITH_TIMEOUT(stateRequests(readXev(), alice) > before, 10000);
    QCOMPARE(stateRequests(readXev(), bob), bobBefore);

    // Alice comes back: the notification goes, and nothing new is shown.
    const int afterMove = stateRequests(readXev(), alice);
    QVERIFY(x.focus(alice));
    QTRY_COMPARE_WITH_TIMEOUT(service.closed, QList<quint32>{service.notes[0].id}, 10000);
    QVERIFY(service.standing.isEmpty());
    // Her window no longer asks for attention: once more to the window manager.
    QTRY_VERIFY_WITH_TIMEOUT(stateRequests(readXev(), alice) > afterMove, 10000);
    QCOMPARE(service.notes.size(), 1);

    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(second->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestE2eTurnAlert)
#include "tst_e2e_turnalert.moc"
