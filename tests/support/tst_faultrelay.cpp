// The fault-injecting relay between bare IRC clients and a real ngircd: what passes, and what each
// fault does to both ends.

#include "faultrelay.h"
#include "irctestserver.h"
#include "rawircclient.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

namespace {

QRegularExpression said(const QString &nick, const QString &channel, const QString &text)
{
    return QRegularExpression(QStringLiteral("^:%1!\\S+ PRIVMSG %2 :%3$")
                                  .arg(QRegularExpression::escape(nick), QRegularExpression::escape(channel),
                                       QRegularExpression::escape(text)),
                              QRegularExpression::CaseInsensitiveOption);
}

QRegularExpression quitOf(const QString &nick)
{
    return QRegularExpression(QStringLiteral("^:%1!\\S+ QUIT").arg(QRegularExpression::escape(nick)),
                              QRegularExpression::CaseInsensitiveOption);
}

// The lines that several clients receive, in the order in which the test's thread saw them.
class Arrivals : public QObject
{
public:
    void watch(RawIrcClient &client)
    {
        connect(&client, &RawIrcClient::lineReceived, this,
                [this, nick = client.nick()](const QByteArray &line) { m_lines.append(nick.toUtf8() + ' ' + line); });
    }
    // Where the first line that `who` received and that ends with `end` stands; -1 if none.
    int indexOf(const QString &who, const QString &end) const
    {
        for (int i = 0; i < m_lines.size(); ++i) {
            if (m_lines.at(i).startsWith(who.toUtf8() + ' ') && m_lines.at(i).endsWith(end.toUtf8()))
                return i;
        }
        return -1;
    }

private:
    QList<QByteArray> m_lines;
};

} // namespace

class TestFaultRelay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void linesPassBothWays();
    void cutResetsBothEnds();
    void stallHoldsBytesUntilItEnds();
    void delayHoldsClientToServer();
    void delayHoldsServerToClient();
    void shorterDelayKeepsTheOrder();
    void refusingRefusesNewConnectionsOnly();
    void deadTargetResetsTheClient();

private:
    // Alice and Carol on the server itself, Bob through the relay, all three in `channel`.
    void enterRoom(const QString &channel);

    IrcTestServer m_server{IrcTestServer::Kind::Ngircd};
    std::unique_ptr<FaultRelay> m_relay;
    std::unique_ptr<RawIrcClient> m_alice, m_bob, m_carol;
    std::unique_ptr<Arrivals> m_arrivals;
};

void TestFaultRelay::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
}

void TestFaultRelay::init()
{
    m_relay = std::make_unique<FaultRelay>();
    QString error;
    QVERIFY2(m_relay->start(m_server.host(), m_server.port(), &error), qPrintable(error));
    QVERIFY(m_relay->port() != 0);
    QVERIFY(m_relay->port() != m_server.port());
    m_alice = std::make_unique<RawIrcClient>();
    m_bob = std::make_unique<RawIrcClient>();
    m_carol = std::make_unique<RawIrcClient>();
    m_arrivals = std::make_unique<Arrivals>();
}

void TestFaultRelay::cleanup()
{
    m_arrivals.reset();
    m_alice.reset();
    m_bob.reset();
    m_carol.reset();
    m_relay.reset();
}

void TestFaultRelay::enterRoom(const QString &channel)
{
    QVERIFY2(m_alice->connectAndRegister(m_server.host(), m_server.port(), QStringLiteral("alice")), qPrintable(m_alice->errorString()));
    QVERIFY2(m_carol->connectAndRegister(m_server.host(), m_server.port(), QStringLiteral("carol")), qPrintable(m_carol->errorString()));
    QVERIFY2(m_bob->connectAndRegister(m_relay->host(), m_relay->port(), QStringLiteral("bob")), qPrintable(m_bob->errorString()));
    for (RawIrcClient *client : {m_alice.get(), m_carol.get(), m_bob.get()})
        QVERIFY2(client->join(channel), qPrintable(client->errorString()));
    // Bob's join has passed the relay both ways once the others see it.
    QVERIFY(!m_alice->waitForLine(QRegularExpression(QStringLiteral("^:bob!\\S+ JOIN :?%1$").arg(channel))).isEmpty());
    QVERIFY(!m_carol->waitForLine(QRegularExpression(QStringLiteral("^:bob!\\S+ JOIN :?%1$").arg(channel))).isEmpty());
    for (RawIrcClient *client : {m_alice.get(), m_carol.get(), m_bob.get()})
        m_arrivals->watch(*client);
}

void TestFaultRelay::linesPassBothWays()
{
    enterRoom(QStringLiteral("#pass"));
    QCOMPARE(m_relay->connectionsAccepted(), 1);
    QCOMPARE(m_relay->openConnections(), 1);

    m_bob->sendLine("PRIVMSG #pass :up through the relay");
    QVERIFY(!m_alice->waitForLine(said(QStringLiteral("bob"), QStringLiteral("#pass"), QStringLiteral("up through the relay"))).isEmpty());
    m_alice->sendLine("PRIVMSG #pass :down through the relay");
    QVERIFY(!m_bob->waitForLine(said(QStringLiteral("alice"), QStringLiteral("#pass"), QStringLiteral("down through the relay"))).isEmpty());

    // An orderly end passes too: the server answers Bob's QUIT and closes, and the relay closes
    // Bob's end behind that answer.
    QVERIFY(m_bob->quit("see you"));
    // ngircd puts a client's own QUIT message in quotes.
    QVERIFY(!m_alice->waitForLine(QRegularExpression(QStringLiteral("^:bob!\\S+ QUIT :\"?see you\"?$"))).isEmpty());
    QVERIFY(m_bob->receivedLines().last().startsWith("ERROR "));
    QTRY_COMPARE(m_relay->openConnections(), 0);
}

void TestFaultRelay::cutResetsBothEnds()
{
    enterRoom(QStringLiteral("#cut"));
    QSignalSpy closed(m_relay.get(), &FaultRelay::connectionClosed);

    m_relay->cutAll();
    QCOMPARE(m_relay->openConnections(), 0);
    QVERIFY(m_bob->waitForDisconnected(5000));
    // The server lost its end of the connection as well: Bob leaves the room without a QUIT of
    // his own.
    QVERIFY(!m_alice->waitForLine(quitOf(QStringLiteral("bob"))).isEmpty());
    QTRY_COMPARE(closed.size(), 1);

    // The relay accepts again at once.
    RawIrcClient again;
    QVERIFY2(again.connectAndRegister(m_relay->host(), m_relay->port(), QStringLiteral("bob")), qPrintable(again.errorString()));
    QCOMPARE(m_relay->connectionsAccepted(), 2);
    QCOMPARE(m_relay->openConnections(), 1);
}

// Nothing passes while stalled, in either direction, and the connections stay open; what was
// held arrives once the stall ends, after what passed the server meanwhile.
void TestFaultRelay::stallHoldsBytesUntilItEnds()
{
    enterRoom(QStringLiteral("#stall"));
    bool heldArrived = false;
    bool arrivedWhileStalled = false;
    connect(m_bob.get(), &RawIrcClient::lineReceived, this, [&](const QByteArray &line) {
        if (line.endsWith(":held down")) {
            heldArrived = true;
            arrivedWhileStalled = m_relay->isStalled();
        }
    });

    m_relay->stall(true);
    QVERIFY(m_relay->isStalled());
    m_bob->sendLine("PRIVMSG #stall :held up");
    m_alice->sendLine("PRIVMSG #stall :held down");
    // Carol has it: the server has sent it to Bob's connection too.
    QVERIFY(!m_carol->waitForLine(said(QStringLiteral("alice"), QStringLiteral("#stall"), QStringLiteral("held down"))).isEmpty());
    m_alice->sendLine("PRIVMSG #stall :sent after bob's line");
    QVERIFY(!m_carol->waitForLine(said(QStringLiteral("alice"), QStringLiteral("#stall"), QStringLiteral("sent after bob's line"))).isEmpty());
    QVERIFY(!heldArrived);
    QVERIFY(m_bob->isConnected());
    QCOMPARE(m_relay->openConnections(), 1);

    m_relay->stall(false);
    QVERIFY(!m_bob->waitForLine(said(QStringLiteral("alice"), QStringLiteral("#stall"), QStringLiteral("held down"))).isEmpty());
    QVERIFY(heldArrived);
    QVERIFY2(!arrivedWhileStalled, "a byte passed during the stall");
    QVERIFY(!m_carol->waitForLine(said(QStringLiteral("bob"), QStringLiteral("#stall"), QStringLiteral("held up"))).isEmpty());
    // Bob wrote his line before Alice wrote hers, and the server relayed it after hers.
    QVERIFY(m_arrivals->indexOf(QStringLiteral("carol"), QStringLiteral(":sent after bob's line"))
            < m_arrivals->indexOf(QStringLiteral("carol"), QStringLiteral(":held up")));
    QVERIFY(m_carol->waitForLine(quitOf(QStringLiteral("bob")), 0).isEmpty());
    QVERIFY(m_bob->isConnected());
}

// Bob's line waits in the relay: Alice's, written after it, reaches the room first, and Bob's
// arrives no sooner than the delay.
void TestFaultRelay::delayHoldsClientToServer()
{
    constexpr int DelayMs = 1000;
    enterRoom(QStringLiteral("#up"));
    m_relay->setDelay(DelayMs, 0);

    QElapsedTimer clock;
    clock.start();
    m_bob->sendLine("PRIVMSG #up :slow");
    m_alice->sendLine("PRIVMSG #up :fast");
    QVERIFY(!m_carol->waitForLine(said(QStringLiteral("bob"), QStringLiteral("#up"), QStringLiteral("slow"))).isEmpty());
    // The relay counts whole milliseconds.
    QVERIFY2(clock.elapsed() >= DelayMs - 2, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(m_arrivals->indexOf(QStringLiteral("carol"), QStringLiteral(":fast"))
            < m_arrivals->indexOf(QStringLiteral("carol"), QStringLiteral(":slow")));

    // The other direction is not held: a line to Bob reaches him before the server has Bob's
    // next line.
    m_bob->sendLine("PRIVMSG #up :slow again");
    m_alice->sendLine("PRIVMSG #up :to bob at once");
    QVERIFY(!m_bob->waitForLine(said(QStringLiteral("alice"), QStringLiteral("#up"), QStringLiteral("to bob at once"))).isEmpty());
    QVERIFY(!m_carol->waitForLine(said(QStringLiteral("bob"), QStringLiteral("#up"), QStringLiteral("slow again"))).isEmpty());
    QVERIFY(m_arrivals->indexOf(QStringLiteral("bob"), QStringLiteral(":to bob at once"))
            < m_arrivals->indexOf(QStringLiteral("carol"), QStringLiteral(":slow again")));
}

// A line to the room reaches Carol, on the server itself, before it reaches Bob through the
// relay, and Bob no sooner than the delay.
void TestFaultRelay::delayHoldsServerToClient()
{
    constexpr int DelayMs = 1000;
    enterRoom(QStringLiteral("#down"));
    m_relay->setDelay(0, DelayMs);

    QElapsedTimer clock;
    clock.start();
    m_alice->sendLine("PRIVMSG #down :slow");
    QVERIFY(!m_bob->waitForLine(said(QStringLiteral("alice"), QStringLiteral("#down"), QStringLiteral("slow"))).isEmpty());
    QVERIFY2(clock.elapsed() >= DelayMs - 2, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(m_arrivals->indexOf(QStringLiteral("carol"), QStringLiteral(":slow"))
            < m_arrivals->indexOf(QStringLiteral("bob"), QStringLiteral(":slow")));

    // Bob's own lines go up at once.
    m_alice->sendLine("PRIVMSG #down :slow again");
    m_bob->sendLine("PRIVMSG #down :from bob at once");
    QVERIFY(!m_carol->waitForLine(said(QStringLiteral("bob"), QStringLiteral("#down"), QStringLiteral("from bob at once"))).isEmpty());
    QVERIFY(!m_bob->waitForLine(said(QStringLiteral("alice"), QStringLiteral("#down"), QStringLiteral("slow again"))).isEmpty());
    QVERIFY(m_arrivals->indexOf(QStringLiteral("carol"), QStringLiteral(":from bob at once"))
            < m_arrivals->indexOf(QStringLiteral("bob"), QStringLiteral(":slow again")));
}

// Bytes read under a long delay are not overtaken by bytes read after the delay was shortened.
void TestFaultRelay::shorterDelayKeepsTheOrder()
{
    enterRoom(QStringLiteral("#order"));
    m_relay->setDelay(800, 0);
    const QByteArray first = "PRIVMSG #order :first\r\n";
    const qint64 before = m_relay->bytesFromClients();
    m_bob->sendLine(first.chopped(2));
    QTRY_VERIFY(m_relay->bytesFromClients() >= before + first.size());
    m_relay->setDelay(0, 0);
    m_bob->sendLine("PRIVMSG #order :second");
    QVERIFY(!m_carol->waitForLine(said(QStringLiteral("bob"), QStringLiteral("#order"), QStringLiteral("second"))).isEmpty());
    const int firstArrived = m_arrivals->indexOf(QStringLiteral("carol"), QStringLiteral(":first"));
    QVERIFY(firstArrived >= 0);
    QVERIFY(firstArrived < m_arrivals->indexOf(QStringLiteral("carol"), QStringLiteral(":second")));
}

void TestFaultRelay::refusingRefusesNewConnectionsOnly()
{
    enterRoom(QStringLiteral("#refuse"));
    m_relay->setRefusing(true);
    QVERIFY(m_relay->isRefusing());
    RawIrcClient dave;
    QVERIFY(!dave.connectToServer(m_relay->host(), m_relay->port(), 5000));
    QVERIFY2(dave.errorString().contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(dave.errorString()));
    QCOMPARE(m_relay->connectionsAccepted(), 1);
    // Bob's connection, relayed before, goes on.
    m_bob->sendLine("PRIVMSG #refuse :still here");
    QVERIFY(!m_alice->waitForLine(said(QStringLiteral("bob"), QStringLiteral("#refuse"), QStringLiteral("still here"))).isEmpty());

    m_relay->setRefusing(false);
    QVERIFY2(dave.connectAndRegister(m_relay->host(), m_relay->port(), QStringLiteral("dave")), qPrintable(dave.errorString()));
    QCOMPARE(m_relay->connectionsAccepted(), 2);

    // For a while only: then it accepts on the same port by itself.
    m_relay->refuseFor(3000);
    QVERIFY(m_relay->isRefusing());
    RawIrcClient erin;
    QVERIFY(!erin.connectToServer(m_relay->host(), m_relay->port(), 5000));
    QTRY_VERIFY_WITH_TIMEOUT(!m_relay->isRefusing(), 15000);
    QVERIFY2(erin.connectAndRegister(m_relay->host(), m_relay->port(), QStringLiteral("erin")), qPrintable(erin.errorString()));
    QCOMPARE(m_relay->connectionsAccepted(), 3);
}

// With nothing listening behind it (a server that is down), the relay takes the connection and
// resets it at once.
void TestFaultRelay::deadTargetResetsTheClient()
{
    // A port bound and not listening: connections to it are refused, and no other socket (the
    // relay's own, say) can take it meanwhile.
    QTcpSocket holder;
    QVERIFY(holder.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
    const quint16 deadPort = holder.localPort();
    FaultRelay relay;
    QString error;
    QVERIFY2(relay.start(QStringLiteral("127.0.0.1"), deadPort, &error), qPrintable(error));
    RawIrcClient client;
    QVERIFY(client.connectToServer(relay.host(), relay.port()));
    QVERIFY(client.waitForDisconnected(5000));
    // At least ours: tests running beside this one may knock on a port they used before.
    QVERIFY(relay.connectionsAccepted() >= 1);
    QTRY_COMPARE(relay.openConnections(), 0);

    FaultRelay elsewhere;
    QVERIFY(!elsewhere.start(QStringLiteral("192.0.2.1"), 6667, &error));
    QVERIFY2(error.contains(QStringLiteral("loopback")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestFaultRelay)
#include "tst_faultrelay.moc"
