// Accounts remembered in the desktop's keyring: a real Secret Service (gnome-keyring-daemon,
// unlocked with an empty password) on a session bus of the test's own, in a home of its own.

#include "room/accounts/accountkeyring.h"
#include "room/widgets/ircchatcontrol.h"
#include "room/widgets/logindialog.h"
#include "scriptedircserver.h"
#include "sessionbus.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

using Status = AccountKeyring::Status;

// The test run again as another program: what it does is in the environment.
constexpr char kChildVariable[] = "TESSARIN_KEYRING_CHILD";
const QString kHost = QStringLiteral("irc.example.net");
const IrcLogin kAccount{QStringLiteral("anna"), QStringLiteral("s3cr3t-pass")};

QByteArray statusName(Status status)
{
    switch (status) {
    case Status::Ok: return "Ok";
    case Status::NotFound: return "NotFound";
    case Status::NoKeyring: return "NoKeyring";
    case Status::Failed: return "Failed";
    }
    return {};
}

struct LookResult
{
    Status status = Status::Failed;
    std::optional<IrcLogin> login;
};

LookResult lookNow(AccountKeyring &keyring, const QString &host)
{
    LookResult result;
    bool answered = false;
    keyring.look(host, &keyring, [&](Status status, const std::optional<IrcLogin> &login) {
        result = {status, login};
        answered = true;
    });
    QTest::qWaitFor([&] { return answered; }, 10000);
    return result;
}

Status changeNow(AccountKeyring &keyring, const std::function<void(std::function<void(Status)>)> &call)
{
    std::optional<Status> answer;
    call([&](Status status) { answer = status; });
    QTest::qWaitFor([&] { return answer.has_value(); }, 10000);
    return answer.value_or(Status::Failed);
}

// What the child does: "remember" the account, "look" it up, or open the login "dialog"; it
// prints one line of what came of it.
int runChild(const QByteArray &what)
{
    AccountKeyring keyring;
    QByteArray out;
    if (what == "remember") {
        out = statusName(changeNow(keyring, [&](auto done) { keyring.remember(kHost, kAccount, &keyring, done); }));
    } else if (what == "look") {
        const LookResult r = lookNow(keyring, kHost);
        out = statusName(r.status) + (r.login ? ' ' + r.login->account.toUtf8() + ' ' + r.login->password.toUtf8() : QByteArray());
    } else if (what == "dialog") {
        LoginDialog dialog(kHost, {});
        QSignalSpy answered(&dialog, &LoginDialog::keyringAnswered);
        dialog.setKeyring(&keyring);
        answered.wait(10000);
        out = "enabled=" + QByteArray::number(dialog.chkRemember->isEnabled()) + " why=" + dialog.lblKeyring->text().toUtf8();
    }
    std::printf("%s\n", out.constData());
    return 0;
}

} // namespace

class TestAccountKeyring : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void rememberLookForget();
    void accountSurvivesARestart();
    void withoutAKeyringTheBoxSaysWhy();
    void withoutAnyKeyringNothingIsWritten_data();
    void withoutAnyKeyringNothingIsWritten();
    void dialogOffersAndForgets();
    void rememberedAccountLogsInWithoutAsking();
    void rememberedAccountStaysWithItsServer();
    void cancelWhileTheKeyringAnswersEntersNothing();

private:
    // The test binary again, with kChildVariable set to what and the given bus, on no desktop
    // but the one `desktop` names (variables as the desktop's session sets them).
    QByteArray runChildProcess(const QByteArray &what, const QString &busAddress,
                               const QStringList &desktop = {});
    // The files in the test's home, the keyring's own store aside, that hold the password.
    QStringList filesWithThePassword() const;

    QTemporaryDir m_home;
    SessionBus m_bus;
    QProcess m_keyringDaemon;
};

void TestAccountKeyring::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Whatever the keyring or a fallback would write lands in the test's own home.
    for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = m_home.filePath(QString::fromLatin1(variable));
        QVERIFY(QDir().mkpath(dir));
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(variable, dir.toUtf8());
    }
    QVERIFY2(m_bus.start(), qPrintable(m_bus.errorString()));
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());

    m_keyringDaemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_keyringDaemon.start(QStringLiteral("gnome-keyring-daemon"),
                          {"--unlock", "--components=secrets", "--foreground"});
    QVERIFY2(m_keyringDaemon.waitForStarted(), "gnome-keyring-daemon (scripts/setup installs it)");
    m_keyringDaemon.write("\n"); // the login keyring's empty password
    m_keyringDaemon.closeWriteChannel();
    QDBusConnection probe = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("probe"));
    QVERIFY(probe.isConnected());
    QTRY_VERIFY_WITH_TIMEOUT(probe.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")), 10000);
}

void TestAccountKeyring::cleanupTestCase()
{
    m_keyringDaemon.terminate();
    m_keyringDaemon.waitForFinished(3000);
}

QByteArray TestAccountKeyring::runChildProcess(const QByteArray &what, const QString &busAddress,
                                               const QStringList &desktop)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // What the keyring library reads to choose between the Secret Service and KDE's wallet.
    for (const char *variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "QTKEYCHAIN_BACKEND"})
        env.remove(QString::fromLatin1(variable));
    for (const QString &setting : desktop)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    env.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(what));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(20000) || child.exitCode() != 0)
        return "child failed";
    return child.readAllStandardOutput().trimmed();
}

void TestAccountKeyring::rememberLookForget()
{
    AccountKeyring keyring;
    const QString other = QStringLiteral("irc.other.test");
    QCOMPARE(changeNow(keyring, [&](auto done) { keyring.remember(kHost, kAccount, &keyring, done); }), Status::Ok);
    QCOMPARE(changeNow(keyring, [&](auto done) { keyring.remember(other, {"bob", ""}, &keyring, done); }), Status::Ok);

    LookResult found = lookNow(keyring, kHost.toUpper()); // host names in any case
    QCOMPARE(found.status, Status::Ok);
    QVERIFY(found.login);
    QCOMPARE(found.login->account, kAccount.account);
    QCOMPARE(found.login->password, kAccount.password);
    QCOMPARE(lookNow(keyring, other).login->account, QStringLiteral("bob"));
    QCOMPARE(lookNow(keyring, QStringLiteral("irc.unknown.test")).status, Status::NotFound);

    QCOMPARE(changeNow(keyring, [&](auto done) { keyring.forget(kHost, &keyring, done); }), Status::Ok);
    QCOMPARE(lookNow(keyring, kHost).status, Status::NotFound);
    QVERIFY(!lookNow(keyring, kHost).login);
    QCOMPARE(lookNow(keyring, other).status, Status::Ok); // the other server's stays
    changeNow(keyring, [&](auto done) { keyring.forget(other, &keyring, done); });
}

// Remembered by one run of the program, read by the next: it lives in the keyring, and in no
// file of the program's.
void TestAccountKeyring::accountSurvivesARestart()
{
    QCOMPARE(runChildProcess("remember", m_bus.address()), QByteArray("Ok"));
    QCOMPARE(runChildProcess("look", m_bus.address()), "Ok anna " + kAccount.password.toUtf8());

    QCOMPARE(filesWithThePassword(), QStringList());
    AccountKeyring keyring;
    QCOMPARE(changeNow(keyring, [&](auto done) { keyring.forget(kHost, &keyring, done); }), Status::Ok);
}

// A desktop without a keyring service: the box is disabled, and the line under it says why.
void TestAccountKeyring::withoutAKeyringTheBoxSaysWhy()
{
    SessionBus bare;
    QVERIFY2(bare.start(false), qPrintable(bare.errorString()));
    QCOMPARE(runChildProcess("look", bare.address()), QByteArray("NoKeyring"));
    QCOMPARE(runChildProcess("dialog", bare.address()),
             "enabled=0 why=" + AccountKeyring::problem(Status::NoKeyring).toUtf8());
    // With the keyring, the same dialog offers the box.
    QCOMPARE(runChildProcess("dialog", m_bus.address()), QByteArray("enabled=1 why="));
}

QStringList TestAccountKeyring::filesWithThePassword() const
{
    QStringList found;
    const QString keyrings = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("keyrings");
    QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.startsWith(keyrings))
            continue; // the keyring's own store
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(kAccount.password.toUtf8()))
            found.append(path);
    }
    return found;
}

// A desktop where no keyring service runs at all, whichever the keyring library would use
// there (KDE's wallet in a KDE session, the Secret Service elsewhere): nothing is remembered, in
// no file either, and the user is told that no keyring runs rather than that one refused.
void TestAccountKeyring::withoutAnyKeyringNothingIsWritten_data()
{
    QTest::addColumn<QStringList>("desktop");
    QTest::newRow("no desktop named") << QStringList{};
    QTest::newRow("GNOME") << QStringList{"XDG_CURRENT_DESKTOP=GNOME"};
    QTest::newRow("KDE 4") << QStringList{"XDG_CURRENT_DESKTOP=KDE", "KDE_SESSION_VERSION=4"};
    QTest::newRow("Plasma 5") << QStringList{"XDG_CURRENT_DESKTOP=KDE", "KDE_SESSION_VERSION=5"};
    QTest::newRow("Plasma 6") << QStringList{"XDG_CURRENT_DESKTOP=KDE", "KDE_SESSION_VERSION=6"};
    QTest::newRow("KDE named by the session only") << QStringList{"DESKTOP_SESSION=kde", "KDE_FULL_SESSION=true",
                                                                  "KDE_SESSION_VERSION=5"};
}

void TestAccountKeyring::withoutAnyKeyringNothingIsWritten()
{
    QFETCH(QStringList, desktop);
    SessionBus bare;
    QVERIFY2(bare.start(false), qPrintable(bare.errorString()));

    QCOMPARE(runChildProcess("remember", bare.address(), desktop), QByteArray("NoKeyring"));
    QCOMPARE(filesWithThePassword(), QStringList());
    // Nor is it read back from anywhere by the next run.
    QCOMPARE(runChildProcess("look", bare.address(), desktop), QByteArray("NoKeyring"));
    QCOMPARE(runChildProcess("dialog", bare.address(), desktop),
             "enabled=0 why=" + AccountKeyring::problem(Status::NoKeyring).toUtf8());
}

void TestAccountKeyring::dialogOffersAndForgets()
{
    AccountKeyring keyring;
    QCOMPARE(changeNow(keyring, [&](auto done) { keyring.remember(kHost, kAccount, &keyring, done); }), Status::Ok);
    auto *dialog = new LoginDialog(kHost, {});
    QSignalSpy answered(dialog, &LoginDialog::keyringAnswered);
    QSignalSpy chosen(dialog, &LoginDialog::loginChosen);
    QSignalSpy remember(dialog, &LoginDialog::rememberChosen);
    dialog->setKeyring(&keyring);
    QVERIFY(answered.wait(10000));
    QCOMPARE(dialog->txtAccount->text(), kAccount.account);
    QVERIFY(dialog->txtPassword->text().isEmpty()); // never shown back
    QVERIFY(dialog->chkRemember->isEnabled() && dialog->chkRemember->isChecked());
    QVERIFY(dialog->cmdForget->isEnabled());

    dialog->cmdForget->click();
    QVERIFY(answered.wait(10000));
    QVERIFY(!dialog->cmdForget->isEnabled());
    QVERIFY(!dialog->chkRemember->isChecked());
    QCOMPARE(lookNow(keyring, kHost).status, Status::NotFound);

    dialog->txtPassword->setText(QStringLiteral("new"));
    dialog->chkRemember->setChecked(true);
    dialog->cmdLogIn->click();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(remember.size(), 1);
    QCOMPARE(remember.at(0).at(0).value<IrcLogin>().password, QStringLiteral("new"));
}

// Entering a room on a server with a remembered account logs in to it (SASL) without a dialog.
void TestAccountKeyring::rememberedAccountLogsInWithoutAsking()
{
    AccountKeyring keyring;
    ScriptedIrcServer server;
    const QString path = server.path(QStringLiteral("#Room"));
    const QString host = parseRoomAddress(path).path.host;
    QCOMPARE(changeNow(keyring, [&](auto done) { keyring.remember(host, kAccount, &keyring, done); }), Status::Ok);

    IrcChatControl chat;
    chat.setKeyring(&keyring);
    QVERIFY(chat.EnterRoom(path, {}, QStringLiteral("anna"), {}, 0, 0));
    QVERIFY(server.waitForClient(10000));
    QVERIFY(!server.waitForLine("^CAP LS 302$").isEmpty());
    server.send(":irc.test CAP * LS :sasl multi-prefix");
    QVERIFY(!server.waitForLine("^CAP REQ ").isEmpty());
    server.send(":irc.test CAP * ACK :sasl");
    QVERIFY(!server.waitForLine("^AUTHENTICATE PLAIN$").isEmpty());
    server.send("AUTHENTICATE +");
    const QByteArray line = server.waitForLine("^AUTHENTICATE [A-Za-z0-9+/=]{8,}$");
    QCOMPARE(QByteArray::fromBase64(line.mid(13)), QByteArray("anna\0anna\0", 10) + kAccount.password.toUtf8());
    QVERIFY(!chat.loginDialog());
    changeNow(keyring, [&](auto done) { keyring.forget(host, &keyring, done); });
}

// The account remembered for one server, chosen in the login dialog with its password left
// empty (the keyring's is used), is for that server only: a room of another server, entered next
// as an invitation would lead there, is offered no login, even when it offers SASL unasked.
void TestAccountKeyring::rememberedAccountStaysWithItsServer()
{
    AccountKeyring keyring;
    ScriptedIrcServer own;
    ScriptedIrcServer other;
    const QString ownPath = own.path(QStringLiteral("#x"));
    const QString host = parseRoomAddress(ownPath).path.host;
    QCOMPARE(changeNow(keyring, [&](auto done) { keyring.remember(host, kAccount, &keyring, done); }), Status::Ok);

    IrcChatControl chat;
    chat.setKeyring(&keyring);
    QVERIFY(chat.EnterRoom(ownPath, {}, QStringLiteral("anna"), {}, 0, 0));
    QVERIFY(own.waitForClient(10000));
    QVERIFY(!own.waitForLine("^USER ").isEmpty());
    // "/login", the keyring's account, the password box left empty.
    auto *input = chat.findChild<QLineEdit *>(QStringLiteral("input"));
    QVERIFY(input);
    QTest::keyClicks(input, QStringLiteral("/login"));
    QTest::keyClick(input, Qt::Key_Return);
    LoginDialog *dialog = chat.loginDialog();
    QVERIFY(dialog);
    QSignalSpy answered(dialog, &LoginDialog::keyringAnswered);
    QVERIFY(answered.wait(10000));
    QCOMPARE(dialog->txtAccount->text(), kAccount.account);
    dialog->cmdLogIn->click();
    QVERIFY(chat.CancelEntering() || chat.ExitRoom());

    QString otherPath = other.path(QStringLiteral("#game"));
    otherPath.replace(host, QStringLiteral("localhost"));
    QVERIFY(chat.EnterRoom(otherPath, {}, QStringLiteral("anna"), {}, 0, 0));
    QVERIFY(other.waitForClient(10000));
    QVERIFY(!other.waitForLine("^USER ").isEmpty());
    other.send(":irc.test CAP * LS :sasl");
    other.send(":irc.test CAP * ACK :sasl");
    other.send("AUTHENTICATE +");
    QVERIFY(other.waitForLine("^(CAP|AUTHENTICATE)", 1000).isEmpty());
    changeNow(keyring, [&](auto done) { keyring.forget(host, &keyring, done); });
}

// Cancel Entering before the keyring has answered: no connection follows its answer.
void TestAccountKeyring::cancelWhileTheKeyringAnswersEntersNothing()
{
    AccountKeyring keyring;
    ScriptedIrcServer server;
    IrcChatControl chat;
    chat.setKeyring(&keyring);
    QVERIFY(chat.EnterRoom(server.path(QStringLiteral("#Room")), {}, QStringLiteral("anna"), {}, 0, 0));
    QVERIFY(chat.CancelEntering());
    QVERIFY(!server.waitForClient(1000));
    QCOMPARE(chat.ConnectionState(), std::optional<qint16>(ChatState::Disconnected));
}

int main(int argc, char *argv[])
{
    const QByteArray child = qgetenv(kChildVariable);
    QApplication app(argc, argv);
    if (!child.isEmpty())
        return runChild(child);
    TestAccountKeyring test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accountkeyring.moc"
