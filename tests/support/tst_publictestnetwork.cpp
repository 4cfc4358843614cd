// The public-network fixture as a bare client meets it: SASL logins against real services, new
// rooms that refuse game data.

#include "publictestnetwork.h"
#include "rawircclient.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

const QString Account = QStringLiteral("alice");
const QString Password = QStringLiteral("alice-secret-1");

// The codes are an alternation put in unescaped: "903|904" matches either numeric. The space after
// the group keeps a longer number from matching.
QRegularExpression numeric(const QString &codes)
{
    return QRegularExpression(QStringLiteral("^:\\S+ (%1) ").arg(codes));
}

} // namespace

// initTestCase runs once before the tests, so they share one network and one registered account;
// if it fails, QtTest does not run them.
class TestPublicTestNetwork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saslLogin_data();
    void saslLogin();
    void newRoomRefusesCtcp();

private:
    PublicTestNetwork m_network;
};

void TestPublicTestNetwork::initTestCase()
{
    QString error;
    QVERIFY2(m_network.start(&error), qPrintable(error));
    QVERIFY2(m_network.registerAccount(Account, Password, &error), qPrintable(error));
}

void TestPublicTestNetwork::saslLogin_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("outcome");
    QTest::newRow("right password") << Password << QByteArray("903");
    QTest::newRow("wrong password") << QStringLiteral("not-the-password") << QByteArray("904");
}

void TestPublicTestNetwork::saslLogin()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, outcome);
    // The rows share the network, so each login takes a new nick, login1 and then login2, and
    // cannot clash with a client still leaving.
    static int clients = 0;
    RawIrcClient client;
    QVERIFY(client.connectToServer(m_network.server().host(), m_network.server().port()));
    // Asking for capabilities first holds registration open until CAP END, which leaves room for
    // the SASL exchange.
    client.sendLine("CAP LS 302");
    const QString nick = QStringLiteral("login%1").arg(++clients);
    client.sendLine(("NICK " + nick).toUtf8());
    client.sendLine("USER login 0 * :login");
    const QByteArray offered = client.waitForLine(QRegularExpression(QStringLiteral("^:\\S+ CAP \\S+ LS ")));
    QVERIFY2(offered.contains(" sasl"), offered.constData());
    client.sendLine("CAP REQ :sasl");
    QVERIFY(!client.waitForLine(QRegularExpression(QStringLiteral("^:\\S+ CAP \\S+ ACK :sasl"))).isEmpty());
    client.sendLine("AUTHENTICATE PLAIN");
    QVERIFY(!client.waitForLine(QRegularExpression(QStringLiteral("^AUTHENTICATE :?\\+$"))).isEmpty());
    // PLAIN carries the identity to act as, the identity to log in with and the password,
    // separated by NUL bytes. With the right password that is 26 bytes, or 36 in base64.
    const QByteArray plain = Account.toUtf8() + '\0' + Account.toUtf8() + '\0' + password.toUtf8();
    client.sendLine("AUTHENTICATE " + plain.toBase64());
    // Waits for failure codes too, so that an unexpected outcome shows at once with the services'
    // log and not as a timeout.
    const QByteArray result = client.waitForLine(numeric(QStringLiteral("903|904|905|906")));
    QVERIFY2(result.contains(" " + outcome + " "), qPrintable(result + "\n" + m_network.servicesLogText()));
    client.sendLine("CAP END");
    // Expected in both rows: a failed login does not keep the client from registering, just
    // without the account.
    QVERIFY(!client.waitForLine(numeric(QStringLiteral("001"))).isEmpty());
    if (outcome == "903") {
        client.sendLine(QStringLiteral("WHOIS %1").arg(nick).toUtf8());
        const QByteArray account = client.waitForLine(numeric(QStringLiteral("330")));
        QVERIFY2(account.contains(" " + Account.toUtf8() + " "), account.constData());
    }
    client.quit();
}

void TestPublicTestNetwork::newRoomRefusesCtcp()
{
    RawIrcClient client;
    QVERIFY(client.connectAndRegister(m_network.server().host(), m_network.server().port(), QStringLiteral("opener")));
    QVERIFY(client.join(QStringLiteral("#NewRoom")));
    client.sendLine("MODE #NewRoom");
    const QByteArray modes = client.waitForLine(numeric(QStringLiteral("324")));
    // The modes must be exactly these, at the end of the line; the colon before the last parameter
    // is optional.
    QVERIFY2(modes.endsWith(" :+Cnst") || modes.endsWith(" +Cnst"), modes.constData());
    // The \001 bytes around the text make it a CTCP message, which the room must answer with 404.
    client.sendLine("PRIVMSG #NewRoom :\001TESSARIN 1\001");
    QVERIFY(!client.waitForLine(numeric(QStringLiteral("404"))).isEmpty());
    client.quit();
}

QTEST_GUILESS_MAIN(TestPublicTestNetwork)
#include "tst_publictestnetwork.moc"
