// Two linked servers of one network, split and healed through the relay on their link, as users
// of each side see it.

#include "irctestnetwork.h"
#include "rawircclient.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// The nick goes into the pattern unescaped, so callers must pass nicks without regular expression
// characters; the channel is escaped. For bob and #Checkers the pattern takes both ":bob!u@h JOIN
// #Checkers" and ":bob!u@h JOIN :#Checkers".
QRegularExpression joinOf(const QString &nick, const QString &channel)
{
    return QRegularExpression(QStringLiteral("^:%1!\\S+ JOIN :?%2$").arg(nick, QRegularExpression::escape(channel)),
                              QRegularExpression::CaseInsensitiveOption);
}

// A netsplit's QUIT: the message is the names of the two servers the broken link joined, in
// either order.
QRegularExpression splitQuitOf(const QString &nick, IrcTestNetwork &network)
{
    const QString a = QRegularExpression::escape(network.first().serverName());
    const QString b = QRegularExpression::escape(network.second().serverName());
    // One arg call fills both places of each name. With servers a and b the message must be
    // exactly "a b" or "b a", so a QUIT for another reason, such as a timeout, does not pass for a
    // split.
    return QRegularExpression(QStringLiteral("^:%1!\\S+ QUIT :(%2 %3|%3 %2)$").arg(nick, a, b),
                              QRegularExpression::CaseInsensitiveOption);
}

} // namespace

class TestIrcTestNetwork : public QObject
{
    Q_OBJECT

private slots:
    void splitAndHeal_data();
    void splitAndHeal();
};

void TestIrcTestNetwork::splitAndHeal_data()
{
    QTest::addColumn<IrcTestServer::Kind>("kind");
    QTest::newRow("ngircd") << IrcTestServer::Kind::Ngircd;
    QTest::newRow("inspircd") << IrcTestServer::Kind::Inspircd;
}

void TestIrcTestNetwork::splitAndHeal()
{
    QFETCH(IrcTestServer::Kind, kind);
    IrcTestNetwork network(kind);
    QString error;
    QVERIFY2(network.start(&error), qPrintable(error));
    QVERIFY(network.first().serverName() != network.second().serverName());
    QCOMPARE(network.link().openConnections(), 1);

    RawIrcClient alice;
    RawIrcClient bob;
    QVERIFY2(alice.connectAndRegister(network.first().host(), network.first().port(), QStringLiteral("alice")), qPrintable(alice.errorString()));
    QVERIFY2(bob.connectAndRegister(network.second().host(), network.second().port(), QStringLiteral("bob")), qPrintable(bob.errorString()));
    QVERIFY(alice.join(QStringLiteral("#Checkers")));
    QVERIFY(bob.join(QStringLiteral("#Checkers")));
    // Alice's server must know that bob is in the channel before it has a reason to pass her
    // message over the link, so this wait has to come before the send.
    QVERIFY(!alice.waitForLine(joinOf(QStringLiteral("bob"), QStringLiteral("#Checkers"))).isEmpty());
    alice.sendLine("PRIVMSG #Checkers :across the link");
    QVERIFY(!bob.waitForLine(QRegularExpression(QStringLiteral("^:alice!\\S+ PRIVMSG #Checkers :across the link$"))).isEmpty());

    network.split();
    QVERIFY2(!alice.waitForLine(splitQuitOf(QStringLiteral("bob"), network), 20000).isEmpty(),
             qPrintable(alice.receivedLines().join('\n')));
    QVERIFY2(!bob.waitForLine(splitQuitOf(QStringLiteral("alice"), network), 20000).isEmpty(),
             qPrintable(bob.receivedLines().join('\n')));
    // Each client is connected to its own server and not through the link, so the split must leave
    // both connected.
    QVERIFY(alice.isConnected());
    QVERIFY(bob.isConnected());
    // What is said now stays on its own side (checked once a later line has crossed).
    alice.sendLine("PRIVMSG #Checkers :only on my side");
    // Taken after both QUITs were seen and before healing, as the base for the count of new
    // connections below.
    const int acceptedWhileSplit = network.link().connectionsAccepted();

    network.heal();
    QVERIFY2(!alice.waitForLine(joinOf(QStringLiteral("bob"), QStringLiteral("#Checkers")), 30000).isEmpty(),
             qPrintable(alice.receivedLines().join('\n')));
    QVERIFY2(!bob.waitForLine(joinOf(QStringLiteral("alice"), QStringLiteral("#Checkers")), 30000).isEmpty(),
             qPrintable(bob.receivedLines().join('\n')));
    // Exactly one connection more than during the split: the servers linked again on the first one
    // accepted, without repeated attempts.
    QCOMPARE(network.link().connectionsAccepted(), acceptedWhileSplit + 1);
    alice.sendLine("PRIVMSG #Checkers :healed");
    QVERIFY(!bob.waitForLine(QRegularExpression(QStringLiteral("^:alice!\\S+ PRIVMSG #Checkers :healed$"))).isEmpty());
    // Alice sent this line before the healed one, so it would be here by now had it crossed; the
    // timeout of 0 leaves no time for new lines.
    QVERIFY(bob.waitForLine(QRegularExpression(QStringLiteral(":only on my side$")), 0).isEmpty());
    QVERIFY(network.waitUntilLinked(30000, &error));
}

QTEST_GUILESS_MAIN(TestIrcTestNetwork)
#include "tst_irctestnetwork.moc"
