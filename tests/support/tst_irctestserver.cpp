/*
 * Runs real IRC servers of each supported kind, one fresh server per test row, and checks them
 * from outside through bare clients, plain sockets and the process table. Two tests need no
 * server: one feeds RawIrcClient from a fake peer, the other compares the loopback resolver's
 * replies byte for byte. The rest start a server, register clients on the ports it reports, and
 * then look at chat traffic, flood limits, TLS verification, or what remains after a stop, kill or
 * restart. Process ids and ports are read from the server after start, since they are known only
 * then.
 */
#include "irctestserver.h"
#include "loopbackresolver.h"
#include "rawircclient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <signal.h>

namespace {

QRegularExpression lineRe(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// Processes whose command line names this configuration file: the server and anything it forked.
QList<qint64> processesUsing(const QString &configPath)
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Only the numeric entries of /proc are processes. One that ends between the listing and the
    // open just fails to open and is left out.
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // The arguments in cmdline are separated by NUL bytes, so the search runs on raw bytes,
        // with the path in its file system encoding.
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(QFile::encodeName(configPath)))
            found.append(pid);
    }
    return found;
}

// A standard query for one name with the given header flags and question count.
QByteArray dnsQuery(quint16 flags, quint16 questions, const QByteArray &name, const QByteArray &tail = QByteArray())
{
    QByteArray query;
    // The six 16-bit fields of a DNS header: id, flags, then the counts of questions, answers,
    // authority and additional records. A tail counts as one additional record. Each field is
    // written high byte first, so the id goes out as 0x12, 0x34.
    const quint16 header[] = {0x1234, flags, questions, 0, 0, quint16(tail.isEmpty() ? 0 : 1)};
    for (quint16 field : header)
        query += char(field >> 8), query += char(field & 0xff);
    // Each label is preceded by its length in one byte: "127" becomes 3, '1', '2', '7'. The zero
    // byte after the loop ends the name.
    for (const QByteArray &label : name.split('.'))
        query += char(label.size()) + label;
    query += '\0';
    // The length is given because the literal starts with a NUL byte, at which the constructor
    // would otherwise stop and append nothing.
    query += QByteArray("\x00\x0c\x00\x01", 4); // PTR, IN
    return query + tail;
}

bool processExists(qint64 pid)
{
    // Signal 0 sends nothing and only checks that the process can be signalled. An error other
    // than ESRCH, such as EPERM, still means it exists. The check for a positive pid matters
    // because kill takes 0 and negative values as process groups. A process that has ended but was
    // not yet reaped still counts as existing.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

} // namespace

// QtTest runs the private slots in this order and calls a test once for each row its _data slot
// added. addKindRows is kept out of the slots so that it is not run as a test itself.
class TestIrcTestServer : public QObject
{
    Q_OBJECT

private slots:
    void rawClientLineHandling();
    void resolverReply_data();
    void resolverReply();
    void roomTraffic_data();
    void roomTraffic();
    void burstIsRelayedAtOnce_data();
    void burstIsRelayedAtOnce();
    void tlsHandshake_data();
    void tlsHandshake();
    void stopLeavesNothingBehind_data();
    void stopLeavesNothingBehind();
    void startsAgainOnTheSamePorts_data();
    void startsAgainOnTheSamePorts();

private:
    void addKindRows();
};

// The bare client answers PING itself, joins a line split across reads, and hands out each line
// once, leaving the lines a wait did not ask for to later waits.
void TestIrcTestServer::rawClientLineHandling()
{
    // The fake server, its peer socket and the client share one thread, so the QTRY macros and the
    // client's waits are what let the event loop move data between them.
    QTcpServer fake;
    QVERIFY(fake.listen(QHostAddress::LocalHost, 0));
    RawIrcClient client;
    QVERIFY(client.connectToServer(QStringLiteral("127.0.0.1"), fake.serverPort()));
    QTRY_VERIFY(fake.hasPendingConnections());
    // The socket is a child of the server object, which deletes it, so it is not deleted here.
    QTcpSocket *peer = fake.nextPendingConnection();

    peer->write(":srv NOTICE * :first\r\nPING :tok");
    // Only the NOTICE is complete; "PING :tok" has no line end yet and must not be counted.
    // Waiting for this also makes sure the client read the first part before the rest is written.
    QTRY_COMPARE(client.receivedLines().size(), 1);
    peer->write("en42\r\n:srv 001 me :welcome\r\n");
    QByteArray answer;
    // readAll empties the socket, and the macro evaluates its expression repeatedly, so the answer
    // has to be added up across calls.
    QTRY_VERIFY((answer += peer->readAll()).contains("PONG :token42\r\n"));

    // The later line is asked for first, and the older NOTICE must still be there for the next
    // wait. The third wait finds nothing, as the NOTICE was already handed out.
    QCOMPARE(client.waitForLine(QRegularExpression(QStringLiteral(" 001 "))), QByteArray(":srv 001 me :welcome"));
    QCOMPARE(client.waitForLine(QRegularExpression(QStringLiteral("NOTICE"))), QByteArray(":srv NOTICE * :first"));
    QVERIFY(client.waitForLine(QRegularExpression(QStringLiteral("NOTICE")), 200).isEmpty());
    // This list keeps lines that were handed out, and the PING that the client answered itself.
    QCOMPARE(client.receivedLines(),
             QList<QByteArray>({":srv NOTICE * :first", "PING :token42", ":srv 001 me :welcome"}));

    peer->close();
    QVERIFY(client.waitForDisconnected(5000));
    QVERIFY(!client.isConnected());
}

void TestIrcTestServer::resolverReply_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("reply");

    const QByteArray name = "1.0.0.127.in-addr.arpa";
    // The expected reply is the query with only its two flag bytes changed, so the id and the
    // question must come back as they were sent.
    QByteArray nameError = dnsQuery(0x0100, 1, name);
    nameError[2] = char(0x81); // response, recursion desired
    nameError[3] = char(0x83); // recursion available, no such name
    QTest::newRow("PTR query") << dnsQuery(0x0100, 1, name) << nameError;
    const QByteArray optRecord("\x00\x00\x29\x10\x00\x00\x00\x00\x00\x00\x00", 11);
    // The expected reply is the one without the record, so the resolver has to drop the tail and
    // set the additional count back to 0.
    QTest::newRow("query with an OPT record") << dnsQuery(0x0100, 1, name, optRecord) << nameError;

    QTest::newRow("empty") << QByteArray() << QByteArray();
    // One byte short of the 12-byte header.
    QTest::newRow("short header") << dnsQuery(0x0100, 1, name).left(11) << QByteArray();
    // 12 bytes of header and 8 of the name: the cut falls in the label "127", whose length byte
    // promises three characters where one is left.
    QTest::newRow("name without its end") << dnsQuery(0x0100, 1, name).left(20) << QByteArray();
    QTest::newRow("no type and class") << dnsQuery(0x0100, 1, name).chopped(4) << QByteArray();
    // The top bit of the flags marks a response; answering one could set two resolvers replying to
    // each other.
    QTest::newRow("a response") << dnsQuery(0x8180, 1, name) << QByteArray();
    // 0x1000 lies in the opcode bits, which are 0 in a standard query.
    QTest::newRow("not a standard query") << dnsQuery(0x1100, 1, name) << QByteArray();
    QTest::newRow("two questions") << dnsQuery(0x0100, 2, name) << QByteArray();
    QTest::newRow("no question") << dnsQuery(0x0100, 0, name) << QByteArray();
    QByteArray pointer = dnsQuery(0x0100, 1, name);
    // Byte 12 is the first after the header, the length of the first label. With its two top bits
    // set it is a compression pointer instead.
    pointer[12] = char(0xc0);
    QTest::newRow("compressed name") << pointer << QByteArray();
}

void TestIrcTestServer::resolverReply()
{
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, reply);
    QCOMPARE(LoopbackResolver::nameErrorReply(query), reply);
}

// Call this only from a _data slot, where columns and rows can be added. A kind added to allKinds
// gets its rows here without further changes.
void TestIrcTestServer::addKindRows()
{
    QTest::addColumn<IrcTestServer::Kind>("kind");
    for (IrcTestServer::Kind kind : IrcTestServer::allKinds())
        QTest::newRow(qPrintable(IrcTestServer::kindName(kind))) << kind;
}

void TestIrcTestServer::roomTraffic_data()
{
    addKindRows();
}

// What the chat control relies on: registration without a password, a channel made by joining
// it with its first member as operator, messages between members, topics and WHOIS.
void TestIrcTestServer::roomTraffic()
{
    QFETCH(IrcTestServer::Kind, kind);
    IrcTestServer server(kind);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QCOMPARE(server.host(), QStringLiteral("127.0.0.1"));
    QVERIFY(server.port() != 0);

    RawIrcClient alice;
    RawIrcClient bob;
    QVERIFY2(alice.connectAndRegister(server.host(), server.port(), QStringLiteral("alice")), qPrintable(alice.errorString() + server.logText()));
    QVERIFY2(bob.connectAndRegister(server.host(), server.port(), QStringLiteral("bob")), qPrintable(bob.errorString()));
    // Alice and bob have both registered by now, hence at least two questions.
    if (kind == IrcTestServer::Kind::Hybrid) {
        // ircd-hybrid cannot be told not to look clients up; its questions must reach the
        // fixture's loopback resolver and nothing else.
        QVERIFY2(server.loopbackDnsQueries() >= 2, qPrintable(server.logText()));
    }

    QVERIFY2(alice.join(QStringLiteral("#Checkers")), qPrintable(alice.errorString()));
    // The timeout of 0 means the names list must already have arrived when join returned. The
    // pattern ends right after "@alice", so she must be the only name listed.
    QVERIFY2(!alice.waitForLine(lineRe(QStringLiteral("^:\\S+ 353 alice . #Checkers :@alice$")), 0).isEmpty(),
             "the first member of a new channel is its operator");
    QVERIFY2(bob.join(QStringLiteral("#Checkers")), qPrintable(bob.errorString()));
    QVERIFY(!alice.waitForLine(lineRe(QStringLiteral("^:bob!\\S+ JOIN :?#Checkers$"))).isEmpty());

    alice.sendLine("PRIVMSG #Checkers :hello bob");
    QVERIFY(!bob.waitForLine(lineRe(QStringLiteral("^:alice!\\S+ PRIVMSG #Checkers :hello bob$"))).isEmpty());
    bob.sendLine("PRIVMSG #Checkers :hello alice");
    QVERIFY(!alice.waitForLine(lineRe(QStringLiteral("^:bob!\\S+ PRIVMSG #Checkers :hello alice$"))).isEmpty());

    alice.sendLine("TOPIC #Checkers :Game on");
    QVERIFY(!bob.waitForLine(lineRe(QStringLiteral("^:alice!\\S+ TOPIC #Checkers :Game on$"))).isEmpty());

    bob.sendLine("WHOIS alice");
    // The fields after the nick are user, host, a star and the real name, so this also fixes that
    // the client registers with its nick as real name.
    QVERIFY(!bob.waitForLine(lineRe(QStringLiteral("^:\\S+ 311 bob alice \\S+ \\S+ \\* :alice$"))).isEmpty());
    QVERIFY(!bob.waitForLine(lineRe(QStringLiteral("^:\\S+ 318 bob alice "))).isEmpty());

    QVERIFY(alice.quit());
    QVERIFY(!bob.waitForLine(lineRe(QStringLiteral("^:alice!\\S+ QUIT"))).isEmpty());
}

void TestIrcTestServer::burstIsRelayedAtOnce_data()
{
    addKindRows();
}

// With lenient flood control a burst far beyond any server's default allowance is relayed in
// order without the sender being slowed to a line a second or disconnected.
void TestIrcTestServer::burstIsRelayedAtOnce()
{
    QFETCH(IrcTestServer::Kind, kind);
    constexpr int Lines = 200;
    IrcTestServer server(kind);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    RawIrcClient alice;
    RawIrcClient bob;
    QVERIFY(alice.connectAndRegister(server.host(), server.port(), QStringLiteral("alice")));
    QVERIFY(bob.connectAndRegister(server.host(), server.port(), QStringLiteral("bob")));
    QVERIFY(alice.join(QStringLiteral("#Checkers")));
    QVERIFY(bob.join(QStringLiteral("#Checkers")));

    QByteArray burst;
    for (int i = 0; i < Lines; ++i)
        burst += "PRIVMSG #Checkers :move " + QByteArray::number(i) + "\r\n";
    // sendLine gets its text without a final line end, here as elsewhere, so the last one is cut
    // off and all 200 lines go out in one call.
    burst.chop(2);
    alice.sendLine(burst);

    // Paced at the servers' default rates this would take a minute or more.
    const QRegularExpression move(QStringLiteral("^:alice!\\S+ PRIVMSG #Checkers :move (\\d+)$"));
    // One deadline covers the whole burst: 200 lines in 20 seconds leave 0.1 seconds a line on
    // average, while a line a second would take 200 seconds. Once it has passed, each wait still
    // gets 1 ms.
    const QDeadlineTimer deadline(20000);
    for (int i = 0; i < Lines; ++i) {
        const QByteArray line = bob.waitForLine(move, int(qMax<qint64>(deadline.remainingTime(), 1)));
        QVERIFY2(!line.isEmpty(), qPrintable(QStringLiteral("line %1 of the burst did not arrive").arg(i)));
        // Matching lines come in the order received, so comparing the number with i catches a
        // lost, repeated or swapped line.
        QCOMPARE(move.match(QString::fromUtf8(line)).captured(1).toInt(), i);
    }
    QVERIFY(alice.isConnected());
}

void TestIrcTestServer::tlsHandshake_data()
{
    QTest::addColumn<IrcTestServer::Kind>("kind");
    QTest::addColumn<IrcTestServer::TlsCertificate>("certificate");
    QTest::addColumn<bool>("trusted");
    for (IrcTestServer::Kind kind : IrcTestServer::allKinds()) {
        const QByteArray name = IrcTestServer::kindName(kind).toLatin1();
        QTest::newRow(name + " signed by the test CA") << kind << IrcTestServer::TlsCertificate::Trusted << true;
        QTest::newRow(name + " self-signed") << kind << IrcTestServer::TlsCertificate::SelfSigned << false;
        QTest::newRow(name + " for another host") << kind << IrcTestServer::TlsCertificate::WrongHost << false;
    }
}

// A client that trusts only the test CA completes the handshake with the trusted certificate and
// can register over it; the other certificates fail verification.
void TestIrcTestServer::tlsHandshake()
{
    QFETCH(IrcTestServer::Kind, kind);
    QFETCH(IrcTestServer::TlsCertificate, certificate);
    QFETCH(bool, trusted);
    if (!QSslSocket::supportsSsl())
        QSKIP("Qt has no TLS backend here");

    IrcTestServer server(kind);
    server.setTlsCertificate(certificate);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.tlsPort() != 0, "every server kind offers a TLS port");
    QVERIFY(server.tlsPort() != server.port());

    const QList<QSslCertificate> ca = QSslCertificate::fromPath(server.caCertificatePath());
    QCOMPARE(ca.size(), 1);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // This replaces the default list, so no certificate authority of the system can make a
    // certificate pass.
    configuration.setCaCertificates(ca);
    QSslSocket socket;
    socket.setSslConfiguration(configuration);
    // The spies are set up before connecting so that no signal is missed.
    QSignalSpy encrypted(&socket, &QSslSocket::encrypted);
    QSignalSpy sslErrors(&socket, &QSslSocket::sslErrors);
    socket.connectToHostEncrypted(server.host(), server.tlsPort());

    // Nothing here ignores the errors, so the socket gives up the handshake after reporting them
    // and encrypted is not emitted.
    if (!trusted) {
        QTRY_VERIFY_WITH_TIMEOUT(!sslErrors.isEmpty(), 10000);
        QVERIFY(encrypted.isEmpty());
        return;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(!encrypted.isEmpty(), qPrintable(socket.errorString()), 10000);
    QVERIFY(sslErrors.isEmpty());
    socket.write("NICK carol\r\nUSER carol 0 * :carol\r\n");
    QByteArray received;
    QTRY_VERIFY_WITH_TIMEOUT((received += socket.readAll()).contains(" 001 carol "), 10000);
}

void TestIrcTestServer::stopLeavesNothingBehind_data()
{
    QTest::addColumn<IrcTestServer::Kind>("kind");
    QTest::addColumn<bool>("killed");
    for (IrcTestServer::Kind kind : IrcTestServer::allKinds()) {
        const QByteArray name = IrcTestServer::kindName(kind).toLatin1();
        QTest::newRow(name + " stopped") << kind << false;
        QTest::newRow(name + " killed") << kind << true;
    }
}

// Stopping or killing ends the server and anything it started, closes its ports and drops the
// connections of its clients.
void TestIrcTestServer::stopLeavesNothingBehind()
{
    QFETCH(IrcTestServer::Kind, kind);
    QFETCH(bool, killed);
    IrcTestServer server(kind);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const qint64 pid = server.processId();
    QVERIFY(processExists(pid));
    // Shows that the search finds the running server, without which the empty list after the stop
    // would prove nothing.
    QVERIFY(processesUsing(server.configPath()).contains(pid));

    RawIrcClient client;
    QVERIFY2(client.connectAndRegister(server.host(), server.port(), QStringLiteral("dave")), qPrintable(client.errorString()));
    QVERIFY(client.join(QStringLiteral("#Checkers")));

    if (killed)
        server.kill();
    else
        server.stop();
    QVERIFY(!server.isRunning());
    // An ended process that was not reaped would still exist here, so stop and kill must also
    // collect it.
    QVERIFY(!processExists(pid));
    QCOMPARE(processesUsing(server.configPath()), QList<qint64>());
    QVERIFY(client.waitForDisconnected(10000));

    for (quint16 port : {server.port(), server.tlsPort()}) {
        QTcpSocket probe;
        probe.connectToHost(server.host(), port);
        // A refused connection fails at once; the 2 seconds are only the upper limit. Both ports
        // are still reported after the server has gone.
        QVERIFY2(!probe.waitForConnected(2000), qPrintable(QStringLiteral("port %1 still listens").arg(port)));
    }
}

void TestIrcTestServer::startsAgainOnTheSamePorts_data()
{
    QTest::addColumn<IrcTestServer::Kind>("kind");
    QTest::addColumn<bool>("killed");
    for (IrcTestServer::Kind kind : IrcTestServer::allKinds()) {
        const QByteArray name = IrcTestServer::kindName(kind).toLatin1();
        QTest::newRow(name + " restarted") << kind << false;
        QTest::newRow(name + " killed, started again") << kind << true;
    }
}

// A client's link drops when its server goes, and it finds the server again where it was: a new
// process on the same ports, with the same name.
void TestIrcTestServer::startsAgainOnTheSamePorts()
{
    QFETCH(IrcTestServer::Kind, kind);
    QFETCH(bool, killed);
    IrcTestServer server(kind);
    QString error;
    // There is nothing to start again before the first start, so this must fail.
    QVERIFY(!server.startAgain(&error));
    QVERIFY2(server.start(&error), qPrintable(error));
    const quint16 port = server.port();
    const quint16 tlsPort = server.tlsPort();
    const qint64 pid = server.processId();

    RawIrcClient client;
    QVERIFY2(client.connectAndRegister(server.host(), port, QStringLiteral("dave")), qPrintable(client.errorString()));
    QVERIFY(client.join(QStringLiteral("#Checkers")));
    if (killed) {
        server.kill();
        QVERIFY(client.waitForDisconnected(10000));
        QTcpSocket probe;
        probe.connectToHost(server.host(), port);
        QVERIFY2(!probe.waitForConnected(2000), "the port still listens while the server is down");
        QVERIFY2(server.startAgain(&error), qPrintable(error));
    } else {
        // restart goes down and up in one call, so the dropped connection can only be checked
        // afterwards; the killed case can also probe the port in between.
        QVERIFY2(server.restart(&error), qPrintable(error));
        QVERIFY(client.waitForDisconnected(10000));
    }
    QVERIFY(server.isRunning());
    QVERIFY(server.processId() != pid);
    QCOMPARE(server.port(), port);
    QCOMPARE(server.tlsPort(), tlsPort);

    RawIrcClient again;
    // The same nick must be free, as the new process holds no session of the old one.
    QVERIFY2(again.connectAndRegister(server.host(), port, QStringLiteral("dave")), qPrintable(again.errorString()));
    QVERIFY(again.join(QStringLiteral("#Checkers")));
}

QTEST_GUILESS_MAIN(TestIrcTestServer)
#include "tst_irctestserver.moc"
