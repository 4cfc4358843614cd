#include "irctestserver.h"
#include "rawircclient.h"
#include "shell/mainwindow.h"
#include "room/widgets/enteroptions.h"
#include "room/widgets/ircchatcontrol.h"
#include "room/irc/ircsession.h"
#include "shell/startup.h"
#include "toolkit/autodragimage.h"
#include "toolkit/twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QComboBox>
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
    void aLinkOnTheCommandLineFillsTheJoinDialog_data();
    void aLinkOnTheCommandLineFillsTheJoinDialog();
    void anInvitationPastedOnTheCommandLineEntersTheSameRoom();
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

void tst_Startup::aLinkOnTheCommandLineFillsTheJoinDialog_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("room"); // empty: the window waits for the user
    QTest::newRow("ircs link") << QStringList{"tessarin", "ircs://irc.example.net/%23%23checkers"} << "ircs://irc.example.net/%23%23checkers";
    QTest::newRow("irc link after an option") << QStringList{"tessarin", "-style", "IRC://h:7000/c"} << "IRC://h:7000/c";
    QTest::newRow("room path") << QStringList{"tessarin", "//h:+7000/#c"} << "//h:+7000/#c";
    QTest::newRow("a link that names no room is still shown") << QStringList{"tessarin", "irc://h"} << "irc://h";
    QTest::newRow("no argument") << QStringList{"tessarin"} << "";
    QTest::newRow("an argument that is no room") << QStringList{"tessarin", "checkers"} << "";
    QTest::newRow("another scheme") << QStringList{"tessarin", "https://h/%23c"} << "";
}

// A link handed on by the desktop opens the join dialog with it in the room box; nothing is
// entered until the user says OK.
void tst_Startup::aLinkOnTheCommandLineFillsTheJoinDialog()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, room);
    const std::unique_ptr<Main> window = Startup::openMainWindow(*qApp, arguments);
    if (room.isEmpty()) {
        QTest::qWait(200);
        QVERIFY(!window->enterOptions());
        return;
    }
    QTRY_VERIFY(window->enterOptions() && window->enterOptions()->isVisible());
    QCOMPARE(window->enterOptions()->ComboRoomPath->currentText(), room);
    QTest::qWait(200);
    QCOMPARE(window->lblState->text(), QStringLiteral("Disconnected"));
    QVERIFY(window->enterOptions()->isVisible());
}

// One player enters from an ircs:// link on a real TLS server and copies an invitation; the link in
// it, given to a second copy's command line, brings that copy into the same room, where the first
// one's move reaches it.
void tst_Startup::anInvitationPastedOnTheCommandLineEntersTheSameRoom()
{
    IrcTestServer server(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QList<QSslCertificate> testCa = QSslCertificate::fromPath(server.caCertificatePath());
    auto enterFromCommandLine = [&testCa](const QString &link, const QString &alias) {
        std::unique_ptr<Main> window = Startup::openMainWindow(*qApp, {QStringLiteral("tessarin"), link});
        if (!QTest::qWaitFor([&] { return window->enterOptions() && window->enterOptions()->isVisible(); }))
            return std::unique_ptr<Main>();
        // The test server's certificate is signed by the fixture's own authority.
        static_cast<IrcChatControl *>(window->ChatControl1)->session()->addCaCertificates(testCa);
        window->enterOptions()->ComboAlias->setEditText(alias);
        window->enterOptions()->cmdOK->click();
        return window;
    };

    const QString link = QStringLiteral("ircs://%1:%2/%23Invited").arg(server.host()).arg(server.tlsPort());
    const std::unique_ptr<Main> first = enterFromCommandLine(link, QStringLiteral("Opal"));
    QVERIFY(first);
    QTRY_COMPARE_WITH_TIMEOUT(first->lblState->text(), QStringLiteral("Connected"), 20000);

    auto *copy = first->findChild<QAction *>(QStringLiteral("mnuCopyInvitation"));
    QVERIFY(copy);
    QVERIFY(copy->isEnabled());
    copy->trigger();
    const QString invitation = QGuiApplication::clipboard()->text();
    const QRegularExpressionMatch pasted = QRegularExpression(QStringLiteral("(ircs://\\S+)")).match(invitation);
    QVERIFY2(pasted.hasMatch(), qPrintable(invitation));

    const std::unique_ptr<Main> second = enterFromCommandLine(pasted.captured(1), QStringLiteral("Jade"));
    QVERIFY(second);
    QTRY_COMPARE_WITH_TIMEOUT(second->lblState->text(), QStringLiteral("Connected"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(first->ChatControl1->ParticipantCount(), std::optional<qint32>(2), 10000);
    QCOMPARE(second->ChatControl1->RoomPath(), first->ChatControl1->RoomPath());
    // Over TLS, as the link asked.
    QVERIFY2(second->ChatControl1->RoomPath()->contains(QStringLiteral(":+%1").arg(server.tlsPort()))
                 || second->ChatControl1->RoomPath()->startsWith(QStringLiteral("ircs://")),
             qPrintable(*second->ChatControl1->RoomPath()));
    first->BroadcastMove(1, 7, 1755, 3255);
    QTRY_COMPARE_WITH_TIMEOUT(QPointF(Twips::left(second->imgWhite[7]), Twips::top(second->imgWhite[7])),
                              QPointF(1755, 3255), 10000);
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
