// The desktop notifier against a real session bus (a dbus-daemon of the test's own) and a stand-in
// notification service on it: what it sends, how a newer notification replaces the standing one,
// and that a slow, missing or unreachable service costs the caller nothing.

#include "notificationlistener.h"
#include "sessionbus.h"
#include "shell/desktopnotifier.h"

#include <QDBusConnection>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

class tst_DesktopNotifier : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showReplaceClose();
    void showsWhileAnAnswerIsHeldBecomeOne();
    void closeWhileTheFirstIsOnItsWay();
    void closeBeforeTheBusIsThere();
    void noService();
    void noBus();

private:
    DesktopNotifier *notifier(const QString &address);

    SessionBus m_bus;
    std::unique_ptr<NotificationListener> m_service;
    std::unique_ptr<DesktopNotifier> m_notifier;
    // Written by the thread that connects.
    std::atomic<int> m_connects{0};
    std::atomic<bool> m_connectedOnCallersThread{false};
    int m_connections = 0;
};

void tst_DesktopNotifier::initTestCase()
{
    QVERIFY2(m_bus.start(), qPrintable(m_bus.errorString()));
}

void tst_DesktopNotifier::init()
{
    const QString name = QStringLiteral("service%1").arg(++m_connections);
    m_service = std::make_unique<NotificationListener>(QDBusConnection::connectToBus(m_bus.address(), name));
    QVERIFY(m_service->registerService());
    m_notifier.reset(notifier(m_bus.address()));
    m_connects = 0;
    m_connectedOnCallersThread = false;
}

void tst_DesktopNotifier::cleanup()
{
    m_notifier.reset();
    m_service.reset();
}

DesktopNotifier *tst_DesktopNotifier::notifier(const QString &address)
{
    const QString name = QStringLiteral("notifier%1").arg(++m_connections);
    return new DesktopNotifier({QStringLiteral("Tessarin"), QStringLiteral("tessarin"),
                                QStringLiteral("io.github.tessarin.Tessarin")},
                               [this, address, name, caller = QThread::currentThread()] {
                                   if (QThread::currentThread() == caller)
                                       m_connectedOnCallersThread = true;
                                   ++m_connects;
                                   return QDBusConnection::connectToBus(address, name);
                               });
}

void tst_DesktopNotifier::showReplaceClose()
{
    m_notifier->show(QStringLiteral("Opal moved white 7"));
    QTRY_COMPARE(m_service->notes.size(), 1);
    const NotificationListener::Note first = m_service->notes[0];
    QCOMPARE(first.summary, QStringLiteral("Opal moved white 7"));
    QCOMPARE(first.replacesId, 0u);
    QCOMPARE(first.appName, QStringLiteral("Tessarin"));
    QCOMPARE(first.appIcon, QStringLiteral("tessarin"));
    QCOMPARE(first.hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("io.github.tessarin.Tessarin"));
    QCOMPARE(first.hints.value(QStringLiteral("urgency")).toInt(), 1);
    // The bus was reached from a thread of its own, never the caller's.
    QCOMPARE(m_connects.load(), 1);
    QVERIFY(!m_connectedOnCallersThread);

    // The second replaces the first in place, once its id is known.
    m_notifier->show(QStringLiteral("Opal moved black 3"));
    QTRY_COMPARE(m_service->notes.size(), 2);
    QCOMPARE(m_service->notes[1].replacesId, first.id);
    QCOMPARE(m_service->standing, QList<quint32>{first.id});

    m_notifier->close();
    QTRY_COMPARE(m_service->closed, QList<quint32>{first.id});
    QVERIFY(m_service->standing.isEmpty());
    // Closing again with nothing standing asks nothing.
    m_notifier->close();
    m_notifier->show(QStringLiteral("Opal moved black 4"));
    QTRY_COMPARE(m_service->notes.size(), 3);
    QCOMPARE(m_service->notes[2].replacesId, 0u);
    QCOMPARE(m_service->closed.size(), 1);
    QCOMPARE(m_connects.load(), 1);
}

void tst_DesktopNotifier::showsWhileAnAnswerIsHeldBecomeOne()
{
    // A slow service: until it answers, the id to replace is unknown, so what is asked meanwhile
    // waits, and only the newest text goes out.
    m_service->holdAnswers = true;
    m_notifier->show(QStringLiteral("first"));
    QTRY_COMPARE(m_service->heldAnswers(), 1);
    m_notifier->show(QStringLiteral("second"));
    m_notifier->show(QStringLiteral("third"));
    QTest::qWait(200);
    QCOMPARE(m_service->notes.size(), 1);
    m_service->holdAnswers = false;
    m_service->releaseAnswers();
    QTRY_COMPARE(m_service->notes.size(), 2);
    QCOMPARE(m_service->notes[1].summary, QStringLiteral("third"));
    QCOMPARE(m_service->notes[1].replacesId, m_service->notes[0].id);
    QCOMPARE(m_service->standing.size(), 1);
}

void tst_DesktopNotifier::closeWhileTheFirstIsOnItsWay()
{
    m_service->holdAnswers = true;
    m_notifier->show(QStringLiteral("first"));
    QTRY_COMPARE(m_service->heldAnswers(), 1);
    m_notifier->close();
    m_service->releaseAnswers();
    QTRY_COMPARE(m_service->closed, QList<quint32>{m_service->notes[0].id});
    QVERIFY(m_service->standing.isEmpty());
}

void tst_DesktopNotifier::closeBeforeTheBusIsThere()
{
    // Shown and closed before the connection was made: nothing is shown at all. A later show
    // is the first the service hears of.
    m_notifier->show(QStringLiteral("withdrawn"));
    m_notifier->close();
    QTRY_COMPARE(m_connects.load(), 1);
    m_notifier->show(QStringLiteral("kept"));
    QTRY_COMPARE(m_service->notes.size(), 1);
    QCOMPARE(m_service->notes[0].summary, QStringLiteral("kept"));
    QTest::qWait(100);
    QCOMPARE(m_service->notes.size(), 1);
}

void tst_DesktopNotifier::noService()
{
    // Nobody owns the name: the call fails on the bus, quietly; once a service is there, the next
    // notification is a new one.
    m_service->unregisterService();
    m_notifier->show(QStringLiteral("lost"));
    QTRY_COMPARE(m_connects.load(), 1);
    QTest::qWait(200);
    m_notifier->close();
    QVERIFY(m_service->registerService());
    m_notifier->show(QStringLiteral("found"));
    QTRY_COMPARE(m_service->notes.size(), 1);
    QCOMPARE(m_service->notes[0].summary, QStringLiteral("found"));
    QCOMPARE(m_service->notes[0].replacesId, 0u);
    QVERIFY(m_service->closed.isEmpty());
}

void tst_DesktopNotifier::noBus()
{
    QTemporaryDir dir;
    const std::unique_ptr<DesktopNotifier> lonely(
        notifier(QStringLiteral("unix:path=%1/no-bus").arg(dir.path())));
    lonely->show(QStringLiteral("nobody hears"));
    lonely->close();
    lonely->show(QStringLiteral("nobody hears either"));
    QTRY_COMPARE(m_connects.load(), 1);
    QTest::qWait(100);
    lonely->show(QStringLiteral("still nobody"));
    lonely->close();
    QCOMPARE(m_connects.load(), 1); // gives up for good, and asks nothing more
    QVERIFY(!m_connectedOnCallersThread);
    QVERIFY(m_service->notes.isEmpty());
}

QTEST_GUILESS_MAIN(tst_DesktopNotifier)
#include "tst_desktopnotifier.moc"
