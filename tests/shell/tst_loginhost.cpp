#include "publictestnetwork.h"
#include "rawircclient.h"
#include "room/irc/ircsession.h"
#include "room/widgets/enteroptions.h"
#include "room/widgets/ircchatcontrol.h"
#include "room/widgets/logindialog.h"
#include "toolkit/toolkit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSslCertificate>
#include <QtTest>

#include <memory>

// A password goes only to the server it was given for. Two real networks with services and SASL,
// both over TLS, and the same account with the same password on each: were the password offered to
// the second, the second would take it and log the user in there. The first is reached as
// 127.0.0.1, the second as localhost, as a link to another network would name it.
namespace {

const QString kAccount = QStringLiteral("player1");
const QString kPassword = QStringLiteral("player1-secret");
const QString kNick = QStringLiteral("carol");

// How the account is given to the copy, and what the user does after.
enum class Given {
    InTheRoom,     // "/login" while in a room of the first network
    BeforeAnyRoom, // "/login" before the first room; the first entry is into the first network
};

} // namespace

class tst_LoginHost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void passwordStaysWithItsServer_data();
    void passwordStaysWithItsServer();

private:
    // Enters path through the join dialog, as a link opened from elsewhere is; returns the note the
    // dialog showed under the room.
    static QString enterThroughDialog(IrcChatControl *chat, const QString &path);
    static bool giveLogin(IrcChatControl *chat); // through "/login" and its dialog
    // True when the second network sees kNick logged in to an account (WHOIS 330).
    static bool loggedInOnSecond(RawIrcClient &observer);

    std::unique_ptr<PublicTestNetwork> m_first;
    std::unique_ptr<PublicTestNetwork> m_second;
};

void tst_LoginHost::initTestCase()
{
    Toolkit::initialise(*qApp);
    m_first = std::make_unique<PublicTestNetwork>();
    m_second = std::make_unique<PublicTestNetwork>();
    QString error;
    for (PublicTestNetwork *network : {m_first.get(), m_second.get()}) {
        QVERIFY2(network->start(&error), qPrintable(error));
        QVERIFY2(network->registerAccount(kAccount, kPassword, &error), qPrintable(error));
        QVERIFY(network->server().tlsPort() != 0);
    }
}

QString tst_LoginHost::enterThroughDialog(IrcChatControl *chat, const QString &path)
{
    EnterOptions dialog(chat, {}, nullptr);
    dialog.show();
    dialog.ComboRoomPath->setEditText(path);
    dialog.ComboAlias->setEditText(kNick);
    const QString note = dialog.lblLogin->isVisible() ? dialog.lblLogin->text() : QString();
    dialog.cmdOK->click();
    return note;
}

bool tst_LoginHost::giveLogin(IrcChatControl *chat)
{
    auto *input = chat->findChild<QLineEdit *>(QStringLiteral("input"));
    if (!input)
        return false;
    QTest::keyClicks(input, QStringLiteral("/login"));
    QTest::keyClick(input, Qt::Key_Return);
    LoginDialog *dialog = nullptr;
    if (!QTest::qWaitFor([&] { return (dialog = chat->loginDialog()) && dialog->isVisible(); }, 10000))
        return false;
    QTest::keyClicks(dialog->txtAccount, kAccount);
    QTest::keyClicks(dialog->txtPassword, kPassword);
    QTest::mouseClick(dialog->cmdLogIn, Qt::LeftButton);
    return true;
}

bool tst_LoginHost::loggedInOnSecond(RawIrcClient &observer)
{
    observer.sendLine(("WHOIS " + kNick).toUtf8());
    const QByteArray end = observer.waitForLine(QRegularExpression(QStringLiteral("^:\\S+ (318|330) ")));
    return end.contains(" 330 ");
}

void tst_LoginHost::passwordStaysWithItsServer_data()
{
    QTest::addColumn<Given>("given");
    QTest::addColumn<bool>("secondRestarts"); // the copy enters the second again on its own
    QTest::addColumn<QString>("room");
    QTest::newRow("/login in a room, then a link to another network") << Given::InTheRoom << false << "#login1";
    QTest::newRow("/login before any room, then a link to another network")
        << Given::BeforeAnyRoom << false << "#login2";
    QTest::newRow("/login in a room, a link to another network, and its retry after a restart")
        << Given::InTheRoom << true << "#login3";
}

void tst_LoginHost::passwordStaysWithItsServer()
{
    QFETCH(Given, given);
    QFETCH(bool, secondRestarts);
    QFETCH(QString, room);
    const IrcTestServer &first = m_first->server();
    IrcTestServer &second = m_second->server();
    const QString firstPath = QStringLiteral("ircs://127.0.0.1:%1/%2").arg(first.tlsPort()).arg(room);
    const QString secondPath = QStringLiteral("ircs://localhost:%1/%2").arg(second.tlsPort()).arg(room);

    auto chat = std::make_unique<IrcChatControl>();
    chat->addCaCertificates(QSslCertificate::fromPath(first.caCertificatePath()));
    chat->show();
    auto connected = [&] { return chat->ConnectionState() == std::optional<qint16>(ChatState::Connected); };
    auto disconnected = [&] { return chat->ConnectionState() == std::optional<qint16>(ChatState::Disconnected); };

    // On the first network, with the account given as the row says.
    if (given == Given::BeforeAnyRoom) {
        QVERIFY(giveLogin(chat.get()));
        QCOMPARE(enterThroughDialog(chat.get(), firstPath),
                 QStringLiteral("You will log in to the account player1 on 127.0.0.1."));
        QTRY_VERIFY_WITH_TIMEOUT(connected(), 20000);
        QCOMPARE(chat->session()->loggedInAccount(), kAccount);
    } else {
        QVERIFY(enterThroughDialog(chat.get(), firstPath).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(connected(), 20000);
        QVERIFY(giveLogin(chat.get()));
    }
    QVERIFY(chat->ExitRoom());
    QTRY_VERIFY_WITH_TIMEOUT(disconnected(), 10000);

    // A link to the second network: the dialog says the account stays unused, and it does.
    QCOMPARE(enterThroughDialog(chat.get(), secondPath),
             QStringLiteral("The account player1 is for 127.0.0.1 only: you will enter localhost without logging in."));
    QTRY_VERIFY2_WITH_TIMEOUT(connected(), qPrintable(chat->historyText()), 20000);
    QVERIFY2(chat->historyText().contains(
                 QStringLiteral("You enter localhost without logging in: the account player1 is for 127.0.0.1 only.")),
             qPrintable(chat->historyText()));
    RawIrcClient observer;
    QVERIFY(observer.connectAndRegister(second.host(), second.port(), QStringLiteral("observer")));
    QVERIFY(!loggedInOnSecond(observer));
    QVERIFY(chat->session()->loggedInAccount().isEmpty());

    if (secondRestarts) {
        // The copy enters again after the server's restart, on its own: still without the login.
        QString error;
        QVERIFY2(second.restart(&error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(!connected(), 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(connected(), qPrintable(chat->historyText()), 60000);
        RawIrcClient again;
        QVERIFY(again.connectAndRegister(second.host(), second.port(), QStringLiteral("observer2")));
        QVERIFY(!loggedInOnSecond(again));
        QVERIFY(chat->session()->loggedInAccount().isEmpty());
    }
    QVERIFY(chat->ExitRoom());
    QTRY_VERIFY_WITH_TIMEOUT(disconnected(), 10000);

    // Back on the first network, the same account logs in: it was there all along.
    QCOMPARE(enterThroughDialog(chat.get(), firstPath),
             QStringLiteral("You will log in to the account player1 on 127.0.0.1."));
    QTRY_VERIFY2_WITH_TIMEOUT(connected(), qPrintable(chat->historyText()), 20000);
    QCOMPARE(chat->session()->loggedInAccount(), kAccount);
    QVERIFY(!chat->historyText().contains(kPassword));
}

QTEST_MAIN(tst_LoginHost)
#include "tst_loginhost.moc"
