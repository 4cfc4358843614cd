// The turn alert on the real main window with a scripted chat control, against a real session bus
// (a dbus-daemon of the test's own, made the session bus before the program first uses it) and a
// stand-in notification service: a move that arrives while the window is in the background marks
// the window urgent and shows one notification; a newer move replaces it, coming back to the
// window takes it away, and nothing at all happens while the window is the active one.

#include "board/boardpicture.h"
#include "fakechatcontrol.h"
#include "notificationlistener.h"
#include "sessionbus.h"
#include "room/data/datavalue.h"
#include "shell/mainwindow.h"
#include "shell/turnalert.h"
#include "sync/gamemessages.h"
#include "toolkit/twips.h"

#include <QDBusConnection>
#include <QtTest>

#include <memory>

namespace {
constexpr qint32 Opal = 42;

// A move of the room's game data: colour 0 black, 1 white.
DataValue move(qint16 colour, qint16 index, qint16 left, qint16 top)
{
    return DataValue::int16Array({0, colour, index, left, top});
}
} // namespace

class tst_TurnAlert : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void moveInTheBackground();
    void moveWhileActive();
    void withoutAService();
    void aliasUnknown();

private:
    void putInBackground();
    void bringToFront();

    SessionBus m_bus;
    std::unique_ptr<NotificationListener> m_service;
    std::unique_ptr<Main> m_main;
    FakeChatControl *m_chat = nullptr;
    std::unique_ptr<QWidget> m_other; // another program's window, in front of ours
    QList<QWidget *> m_markedUrgent;
    int m_connections = 0;
};

void tst_TurnAlert::initTestCase()
{
    QVERIFY2(m_bus.start(), qPrintable(m_bus.errorString()));
    // Nothing has asked for the session bus yet: the program's first use connects to ours.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
}

void tst_TurnAlert::init()
{
    m_service = std::make_unique<NotificationListener>(
        QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("service%1").arg(++m_connections)));
    QVERIFY(m_service->registerService());
    m_chat = new FakeChatControl;
    m_chat->state = ChatState::Connected;
    m_chat->aliases.insert(Opal, QStringLiteral("Opal"));
    m_main = std::make_unique<Main>(m_chat);
    m_markedUrgent.clear();
    m_main->turnAlert().markUrgent = [this](QWidget *window) { m_markedUrgent.append(window); };
    m_main->show();
    m_other = std::make_unique<QWidget>();
    m_other->setGeometry(600, 100, 200, 200);
    m_other->show();
    bringToFront();
}

void tst_TurnAlert::cleanup()
{
    m_main.reset();
    m_other.reset();
    m_service.reset();
}

void tst_TurnAlert::putInBackground()
{
    m_other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_other.get()));
    QVERIFY(!m_main->isActiveWindow());
}

void tst_TurnAlert::bringToFront()
{
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
}

void tst_TurnAlert::moveInTheBackground()
{
    putInBackground();
    m_chat->raiseDataReceived(Opal, move(1, 7, 1755, 2175));
    // The board does not wait for the desktop.
    QCOMPARE(m_main->imgBackGround->place({Pieces::White, 7}),
             QPointF(1755, 2175));
    // The alert follows once the frame that shows the move is out.
    QTRY_COMPARE(m_markedUrgent, QList<QWidget *>{m_main.get()});
    QTRY_COMPARE(m_service->notes.size(), 1);
    QCOMPARE(m_service->notes[0].summary, QStringLiteral("Opal moved white 7"));
    QCOMPARE(m_service->notes[0].replacesId, 0u);
    const quint32 id = m_service->notes[0].id;

    // The next move replaces the notification: one stands at any time.
    m_chat->raiseDataReceived(Opal, move(0, 3, 1215, 2715));
    QTRY_COMPARE(m_markedUrgent.size(), 2);
    QTRY_COMPARE(m_service->notes.size(), 2);
    QCOMPARE(m_service->notes[1].summary, QStringLiteral("Opal moved black 3"));
    QCOMPARE(m_service->notes[1].replacesId, id);
    QCOMPARE(m_service->standing, QList<quint32>{id});

    // Back at the window: the notification goes.
    bringToFront();
    QTRY_COMPARE(m_service->closed, QList<quint32>{id});
    QVERIFY(m_service->standing.isEmpty());
}

void tst_TurnAlert::moveWhileActive()
{
    m_chat->raiseDataReceived(Opal, move(1, 7, 1755, 2175));
    QCOMPARE(m_main->imgBackGround->place({Pieces::White, 7}).x(), 1755.0);
    QTest::qWait(100); // whatever follows the move's frame
    QVERIFY(m_markedUrgent.isEmpty());
    // A move in the background afterwards is the first the service hears of.
    putInBackground();
    m_chat->raiseDataReceived(Opal, move(1, 8, 2295, 2175));
    QTRY_COMPARE(m_service->notes.size(), 1);
    QCOMPARE(m_service->notes[0].summary, QStringLiteral("Opal moved white 8"));
    QCOMPARE(m_markedUrgent.size(), 1);
    // Own moves, positions and requests are not the other player's move.
    m_main->BroadcastMove(0, 2, 1215, 2175);
    Positions positions;
    for (int i = 0; i < Pieces::PerColour; ++i) {
        for (Pieces::Colour colour : {Pieces::Black, Pieces::White}) {
            const QPointF at = m_main->imgBackGround->place({colour, i});
            positions.at(colour, i) = GameMessages::toPlace(float(at.x()), float(at.y()));
        }
    }
    positions.at(Pieces::White, 0) = {2835, 2175};
    m_chat->raiseDataReceived(Opal, GameMessages::positionsMessage(positions));
    QCOMPARE(m_main->imgBackGround->place({Pieces::White, 0}).x(), 2835.0); // applied, and said nothing
    m_chat->raiseDataReceived(Opal, GameMessages::positionsRequest());
    QTest::qWait(200);
    QCOMPARE(m_service->notes.size(), 1);
    QCOMPARE(m_markedUrgent.size(), 1);
}

void tst_TurnAlert::withoutAService()
{
    m_service->unregisterService();
    putInBackground();
    m_chat->raiseDataReceived(Opal, move(1, 7, 1755, 2175));
    QCOMPARE(m_main->imgBackGround->place({Pieces::White, 7}).x(), 1755.0);
    m_chat->raiseDataReceived(Opal, move(1, 8, 2295, 2175));
    QCOMPARE(m_main->imgBackGround->place({Pieces::White, 8}).x(), 2295.0);
    QTRY_COMPARE(m_markedUrgent.size(), 2); // the taskbar still shows it
    QTest::qWait(300);
    bringToFront();
    QTest::qWait(100);
    QVERIFY(m_service->notes.isEmpty());
    QVERIFY(m_service->closed.isEmpty());
}

void tst_TurnAlert::aliasUnknown()
{
    putInBackground();
    m_chat->raiseDataReceived(7, move(0, 11, 1215, 2715));
    QTRY_COMPARE(m_service->notes.size(), 1);
    QCOMPARE(m_service->notes[0].summary, QStringLiteral("Your opponent moved black 11"));
}

QTEST_MAIN(tst_TurnAlert)
#include "tst_turnalert.moc"
