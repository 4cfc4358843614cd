#include "board/boardpicture.h"
#include "irctestserver.h"
#include "rawircclient.h"
#include "shell/mainwindow.h"
#include "room/widgets/enteroptions.h"
#include "room/widgets/ircchatcontrol.h"
#include "room/irc/ircsession.h"
#include "shell/preferences.h"
#include "shell/startup.h"
#include "toolkit/appidentity.h"
#include "toolkit/twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// The program's start-up: the window waits for the user, unless the environment names a room to
// enter by itself (scripts/demo). Its settings and saved games go to a home folder of the test's
// own (XDG_CONFIG_HOME, XDG_DATA_HOME), set before anything reads them.
class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void waitsForTheUserWithoutARoom_data();
    void waitsForTheUserWithoutARoom();
    void entersTheNamedRoomThroughTheJoinDialog();
    void aLinkOnTheCommandLineFillsTheJoinDialog_data();
    void aLinkOnTheCommandLineFillsTheJoinDialog();
    void anInvitationPastedOnTheCommandLineEntersTheSameRoom();
    void namesItselfToTheDesktop();
    void theNextStartOffersTheLastAliasAndRoom();
    void aDamagedSettingsFileIsIgnoredWithOneLine();

private:
    QTemporaryDir m_home;
    QString configFile() const
    {
        return m_home.filePath(QStringLiteral("config/Tessarin/Tessarin.conf"));
    }
};

void tst_Startup::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
}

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
    QTRY_COMPARE_WITH_TIMEOUT(second->imgBackGround->place({Pieces::White, 7}),
                              QPointF(1755, 3255), 10000);
}

// The names the desktop knows the program by: the application and organisation (which place its
// settings and saved games), and the desktop entry the window names, so that a Wayland compositor
// (through the xdg-shell app_id, which Qt takes from the desktop file name) shows its icon. The
// entry is the one the package installs.
void tst_Startup::namesItselfToTheDesktop()
{
    const std::unique_ptr<Main> window = Startup::openMainWindow(*qApp);
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.github.tessarin.Tessarin"));
    QCOMPARE(QGuiApplication::desktopFileName(), AppIdentity::desktopEntry());
    QVERIFY(QFile::exists(QStringLiteral(TESSARIN_PACKAGING_DIR "/") + AppIdentity::desktopEntry()
                          + QStringLiteral(".desktop")));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tessarin"));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Tessarin"));
    QCOMPARE(window->preferences().fileName(), configFile());
}

// An entry with an alias; the next start offers both in the join dialog. The first pane line of
// the entry is no error: the empty topic box set no topic.
void tst_Startup::theNextStartOffersTheLastAliasAndRoom()
{
    IrcTestServer server(IrcTestServer::Kind::Ngircd);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QString path = QStringLiteral("//%1:%2/#Lasting").arg(server.host()).arg(server.port());
    {
        const std::unique_ptr<Main> window = Startup::openMainWindow(*qApp, {QStringLiteral("tessarin"), path});
        QTRY_VERIFY(window->enterOptions() && window->enterOptions()->isVisible());
        window->enterOptions()->ComboAlias->setEditText(QStringLiteral("Garnet"));
        window->enterOptions()->cmdOK->click();
        QTRY_COMPARE_WITH_TIMEOUT(window->lblState->text(), QStringLiteral("Connected"), 20000);
        auto *pane = window->ChatControl1->findChild<QTextBrowser *>();
        QVERIFY(pane);
        QVERIFY2(!pane->toPlainText().contains(QStringLiteral("topic was not set")),
                 qPrintable(pane->toPlainText()));
    }
    const std::unique_ptr<Main> again = Startup::openMainWindow(*qApp, {QStringLiteral("tessarin")});
    again->cmdEnterRoom->click();
    EnterOptions *dialog = again->enterOptions();
    QVERIFY(dialog);
    QCOMPARE(dialog->ComboAlias->currentText(), QStringLiteral("Garnet"));
    QCOMPARE(dialog->ComboRoomPath->currentText(), path);
}

void tst_Startup::aDamagedSettingsFileIsIgnoredWithOneLine()
{
    QVERIFY(QDir().mkpath(QFileInfo(configFile()).absolutePath()));
    {
        QFile file(configFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[player\nalias=Garnet\n\x01\xff[[[\n");
    }
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &message) {
            // The program's own lines; the offscreen platform's notes on what it cannot do
            // (raise(), size hints) are not about the settings.
            if (type == QtWarningMsg && !message.startsWith(QLatin1String("This plugin does not support")))
                warnings << message;
        });
    std::unique_ptr<Main> window = Startup::openMainWindow(*qApp, {QStringLiteral("tessarin")});
    window->cmdEnterRoom->click();
    QTest::qWait(100);
    qInstallMessageHandler(previous);

    QVERIFY2(warnings.size() == 1, qPrintable(warnings.join(u'\n')));
    QVERIFY2(warnings[0].contains(QStringLiteral("settings file")) && warnings[0].contains(QStringLiteral("damaged")),
             qPrintable(warnings[0]));
    EnterOptions *dialog = window->enterOptions();
    QVERIFY(dialog);
    QCOMPARE(dialog->ComboAlias->currentText(), QStringLiteral("Player1"));
    QCOMPARE(dialog->ComboRoomPath->currentText(), QStringLiteral("//" TESSARIN_PRESET_SERVER_1 "/#Checkers"));
    QVERIFY(QFile::exists(configFile() + QStringLiteral(".damaged")));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
