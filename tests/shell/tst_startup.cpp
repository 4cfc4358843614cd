#include "irctestserver.h"
#include "rawircclient.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// The program's start-up: the window waits for the user, unless the environment names a room to
// enter by itself (scripts/demo).
class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void waitsForTheUserWithoutARoom_data();
    void waitsForTheUserWithoutARoom();
    void entersTheNamedRoomThroughTheJoinDialog();
};

void tst_Startup::cleanup()
{
    qunsetenv(Startup::EnterRoomVariable);
    qunsetenv(Startup::EnterAliasVariable);
}

void tst_Startup::waitsForTheUserWithoutARoom_data()
{
    QTest::addColumn<bool>("aliasOnly");
    QTest::newRow("nothing set") << false;
    QTest::newRow("an alias but no room") << true;
}

void tst_Startup::waitsForTheUserWithoutARoom()
{
    QFETCH(bool, aliasOnly);
    if (aliasOnly)
        qputenv(Startup::EnterAliasVariable, "Opal");
    const std::unique_ptr<Main> window = Startup::openMainWindow(*qApp);
    QTest::qWait(200);
    QVERIFY(!window->enterOptions());
    QVERIFY(window->cmdEnterRoom->isEnabled());
    QCOMPARE(window->lblState->text(), QStringLiteral("Disconnected"));
}

void tst_Startup::entersTheNamedRoomThroughTheJoinDialog()
{
    IrcTestServer server(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    RawIrcClient watcher;
    QVERIFY(watcher.connectAndRegister(server.host(), server.port(), "watcher"));
    QVERIFY(watcher.join("#Demo"));

    const QString path = QStringLiteral("//%1:%2/#Demo").arg(server.host()).arg(server.port());
    qputenv(Startup::EnterRoomVariable, path.toUtf8());
    qputenv(Startup::EnterAliasVariable, "Opal");
    const std::unique_ptr<Main> window = Startup::openMainWindow(*qApp);

    QVERIFY(!watcher.waitForLine(QRegularExpression("^:Opal!\\S+ JOIN :?#Demo$"), 20000).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(window->lblState->text(), QStringLiteral("Connected"), 20000);
    // The labels come from the dialog's OK, as when a user enters the room.
    QCOMPARE(window->lblAlias->text(), QStringLiteral("Opal"));
    QCOMPARE(window->lblRoomPath->text(), path);
    QVERIFY(window->enterOptions());
    QVERIFY(!window->enterOptions()->isVisible());
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
