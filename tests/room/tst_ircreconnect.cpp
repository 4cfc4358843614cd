// Coming back after a lost link, over the session's seam: what may leave on each new connection,
// which ends are not tried again, where the trying stops and when the wait starts short again;
// against a scripted server: what had not left when the link was lost.

#include "room/irc/irclink.h"
#include "room/irc/ircreconnect.h"
#include "room/irc/ircsession.h"
#include "room/irc/ircsessionseam.h"
#include "scriptedircserver.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using R = Irc::EndReason;

// A session on the seam, with every line it writes and every end it reports.
struct SeamSession
{
    SeamSession()
    {
        QObject::connect(&seam, &IrcSessionSeam::written, [this](const QByteArray &bytes) {
            for (const QByteArray &line : bytes.split('\n')) {
                if (!line.trimmed().isEmpty())
                    written << line.trimmed();
            }
        });
        QObject::connect(&session, &IrcSession::ended, [this](R reason) { ends << reason; });
        QObject::connect(&session, &IrcSession::paneLine, [this](const IrcPaneLine &line) {
            if (line.kind == IrcPaneLine::Kind::Error)
                errors << line.text;
        });
    }

    // The whole entry as anna, with bob in the room.
    bool enterRoom(const QString &path)
    {
        if (!session.enterRoom(path, "anna", {}))
            return false;
        for (const char *line : {":irc.test 001 anna :Welcome", ":irc.test 376 anna :End of MOTD",
                                 ":anna!~u@h JOIN #Room", ":irc.test 353 anna = #Room :anna @bob",
                                 ":irc.test 366 anna #Room :End of NAMES"})
            seam.receive(line);
        return session.isInRoom();
    }

    bool wrote(const QByteArray &start) const
    {
        return std::any_of(written.begin(), written.end(), [&](const QByteArray &l) { return l.startsWith(start); });
    }

    IrcSession session;
    IrcSessionSeam seam{session};
    QList<QByteArray> written;
    QList<R> ends;
    QStringList errors;
};

const IrcLogin kAccount{QStringLiteral("anna"), QStringLiteral("secret")};

} // namespace

class TestIrcReconnect : public QObject
{
    Q_OBJECT
private slots:
    void passwordLeavesOnlyOverASafeLink_data();
    void passwordLeavesOnlyOverASafeLink();
    void loginGoesOnlyToItsServer_data();
    void loginGoesOnlyToItsServer();
    void banIsNotTriedAgain_data();
    void banIsNotTriedAgain();
    void tenFailedAttemptsInARowStop();
    void onlyWhatWasSaidToTheRoomGoesAgain_data();
    void onlyWhatWasSaidToTheRoomGoesAgain();
    void roomLinesQueuedAtTheCutGoAgain();
    void backOffStartsAgain_data();
    void backOffStartsAgain();
};

void TestIrcReconnect::onlyWhatWasSaidToTheRoomGoesAgain_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("again");
    QTest::newRow("a move to the room") << QByteArray("PRIVMSG #Checkers :\x01" "DATA 8194 0 0 1 7 1755 3255\x01") << true;
    QTest::newRow("a chat line to the room") << QByteArray("PRIVMSG #Checkers :hello") << true;
    QTest::newRow("a ## room") << QByteArray("PRIVMSG ##checkers :hello") << true;
    QTest::newRow("a & room") << QByteArray("PRIVMSG &local :hello") << true;
    QTest::newRow("a board to one member") << QByteArray("PRIVMSG bob :\x01" "DATA 8194 0 2 150 570\x01") << false;
    QTest::newRow("a whisper") << QByteArray("PRIVMSG bob :psst") << false;
    QTest::newRow("a notice to the room") << QByteArray("NOTICE #Checkers :hi") << false;
    QTest::newRow("a mode") << QByteArray("MODE #Checkers -C") << false;
    QTest::newRow("PRIVMSG alone") << QByteArray("PRIVMSG ") << false;
}

void TestIrcReconnect::onlyWhatWasSaidToTheRoomGoesAgain()
{
    QFETCH(QByteArray, line);
    QTEST(IrcReconnect::isWorthResending(line), "again");
}

void TestIrcReconnect::passwordLeavesOnlyOverASafeLink_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("retry"); // the account is given in the room, and the link is lost
    QTest::addColumn<bool>("safe");

    QTest::newRow("entry, plain, another computer") << "//irc.example.net:6667/#Room" << false << false;
    QTest::newRow("entry, TLS, another computer") << "//irc.example.net/#Room" << false << true;
    QTest::newRow("entry, plain, loopback") << "//127.0.0.1/#Room" << false << true;
    QTest::newRow("entry, plain, localhost") << "//localhost:6667/#Room" << false << true;
    QTest::newRow("retry, plain, another computer") << "//irc.example.net:6667/#Room" << true << false;
    QTest::newRow("retry, TLS, another computer") << "//irc.example.net:+6697/#Room" << true << true;
}

// Over plain TCP to another computer no CAP and no AUTHENTICATE leave: not at the user's entry,
// and not at the retry after an account was given in a plain room.
void TestIrcReconnect::passwordLeavesOnlyOverASafeLink()
{
    QFETCH(QString, path);
    QFETCH(bool, retry);
    QFETCH(bool, safe);
    SeamSession s;
    const IrcLogin login = kAccount.givenFor(parseRoomAddress(path).path.host);
    if (!retry) {
        s.session.setLogin(login);
        QCOMPARE(s.session.enterRoom(path, "anna", {}), safe);
        if (safe) {
            QVERIFY(s.wrote("CAP LS 302"));
        } else {
            QVERIFY2(s.written.isEmpty(), s.written.join(' ').constData());
            QCOMPARE(s.ends, QList<R>{R::LoginNeedsSecureLink});
            QVERIFY(s.session.roomPath().isEmpty());
        }
        return;
    }

    QVERIFY(s.enterRoom(path));
    s.session.setLogin(login); // "/login" in the room
    s.written.clear();
    s.seam.receive("ERROR :Closing Link: anna (Ping timeout: 240 seconds)");
    QVERIFY(s.session.isWaitingToReconnect());
    if (safe) {
        QTRY_VERIFY_WITH_TIMEOUT(s.wrote("CAP LS 302"), 5000);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(s.ends, (QList<R>{R::ServerError, R::LoginNeedsSecureLink}), 5000);
    // Whatever a server would answer now, there is no link left to answer on.
    s.seam.receive(":irc.test CAP * LS :sasl");
    s.seam.receive(":irc.test CAP * ACK :sasl");
    s.seam.receive("AUTHENTICATE +");
    for (const QByteArray &line : s.written)
        QVERIFY2(!line.startsWith("CAP") && !line.startsWith("AUTHENTICATE") && !line.contains("c2VjcmV0"),
                 line.constData());
    QVERIFY(!s.session.isWaitingToReconnect());
    QCOMPARE(s.session.state(), qint16(ChatState::Disconnected));
}

// A login is offered to the server it was given for and to no other, at the entry and at every
// retry; with no server yet, to none.
void TestIrcReconnect::loginGoesOnlyToItsServer_data()
{
    QTest::addColumn<QString>("givenFor");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("offered");
    const QString path = QStringLiteral("//irc.example.net:+6697/#Room");
    QTest::newRow("its own server") << "irc.example.net" << path << true;
    QTest::newRow("its own, in other case and with the root's dot") << "IRC.Example.NET." << path << true;
    QTest::newRow("another server") << "irc.a.net" << path << false;
    QTest::newRow("another server of the same domain") << "example.net" << path << false;
    QTest::newRow("no server") << "" << path << false;
    QTest::newRow("the same machine by another name") << "127.0.0.1" << "//localhost:6667/#Room" << false;
}

void TestIrcReconnect::loginGoesOnlyToItsServer()
{
    QFETCH(QString, givenFor);
    QFETCH(QString, path);
    QFETCH(bool, offered);
    const IrcLogin login = kAccount.givenFor(givenFor);
    {
        SeamSession s;
        s.session.setLogin(login);
        QVERIFY(s.session.enterRoom(path, "anna", {}));
        QCOMPARE(s.wrote("CAP LS 302"), offered);
    }
    // Given in the room, it goes with the retry after a lost link, or not at all.
    SeamSession s;
    QVERIFY(s.enterRoom(path));
    s.session.setLogin(login);
    s.written.clear();
    s.seam.receive("ERROR :Closing Link: anna (Ping timeout: 240 seconds)");
    QVERIFY(s.session.isWaitingToReconnect());
    QTRY_VERIFY_WITH_TIMEOUT(s.wrote("NICK anna"), 5000);
    QCOMPARE(s.wrote("CAP LS 302"), offered);
    if (!offered) {
        s.seam.receive(":irc.test CAP * LS :sasl");
        s.seam.receive(":irc.test CAP * ACK :sasl");
        s.seam.receive("AUTHENTICATE +");
        for (const QByteArray &line : s.written)
            QVERIFY2(!line.startsWith("CAP") && !line.startsWith("AUTHENTICATE"), line.constData());
    }
}

void TestIrcReconnect::banIsNotTriedAgain_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("again");

    QTest::newRow("K-line") << "Closing Link: anna[198.51.100.7] (K-Lined)" << false;
    QTest::newRow("G-line with a reason") << "Closing link: (anna@198.51.100.7) [G-Lined: spam]" << false;
    QTest::newRow("Z-line, lower case") << "Closing Link: 198.51.100.7 (z-lined)" << false;
    QTest::newRow("banned") << "You are banned from this server- Abuse" << false;
    QTest::newRow("services' autokill") << "Closing Link: anna (AKILLed: drones)" << false;
    QTest::newRow("ping timeout") << "Closing Link: anna (Ping timeout: 240 seconds)" << true;
    QTest::newRow("excess flood") << "Closing Link: anna[h] (Excess Flood)" << true;
    QTest::newRow("killed by a ghost command") << "Closing Link: anna (Killed (NickServ (GHOST command used by anna_)))" << true;
    QTest::newRow("a word that holds line") << "Closing Link: anna (Server going offline)" << true;
    QTest::newRow("no words") << "" << true;
}

// A server that has banned us is not knocked at again; any other ERROR is a lost link.
void TestIrcReconnect::banIsNotTriedAgain()
{
    QFETCH(QString, error);
    QFETCH(bool, again);
    SeamSession s;
    QSignalSpy scheduled(&s.session, &IrcSession::reconnectScheduled);
    QVERIFY(s.enterRoom("//irc.test:6667/#Room"));
    s.seam.receive("ERROR :" + error.toUtf8());
    QCOMPARE(s.ends, QList<R>{R::ServerError});
    QCOMPARE(s.session.state(), qint16(ChatState::Disconnected));
    QCOMPARE(s.session.isWaitingToReconnect(), again);
    QCOMPARE(scheduled.size(), again ? 1 : 0);
    QCOMPARE(s.errors.last().contains("banned"), !again);
}

// Each lost link waits longer; after ten attempts in a row that found no room to hold, the
// trying stops, once, with a sentence. A new entry by the user starts the count again.
void TestIrcReconnect::tenFailedAttemptsInARowStop()
{
    IrcLink link;
    IrcReconnect reconnect(link, [](quint32) { return 0u; });
    QSignalSpy said(&reconnect, &IrcReconnect::paneLine);
    IrcEnd lost;
    lost.reason = R::ConnectionRefused;

    reconnect.newEntry();
    reconnect.serverAnswered();
    for (int attempt = 0; attempt < ReconnectPolicy::kMaxAttempts; ++attempt) {
        QVERIFY2(reconnect.scheduleAfter(lost), qPrintable(QString::number(attempt)));
        QVERIFY(reconnect.isWaiting());
    }
    const qsizetype linesBefore = said.size();
    QVERIFY(!reconnect.scheduleAfter(lost));
    QVERIFY(!reconnect.isWaiting());
    QCOMPARE(said.size(), linesBefore + 1);
    const IrcPaneLine last = said.last().at(0).value<IrcPaneLine>();
    QCOMPARE(last.kind, IrcPaneLine::Kind::Error);
    QVERIFY2(last.text.contains(QString::number(ReconnectPolicy::kMaxAttempts)), qPrintable(last.text));
    QVERIFY(!reconnect.scheduleAfter(lost));

    reconnect.newEntry();
    reconnect.serverAnswered();
    QVERIFY(reconnect.scheduleAfter(lost));
}

// Lines still in the paced queue when the link is lost: once the copy is back in the room, what
// was said to the room leaves again and the pane says how much; what was said to one member
// does not.
void TestIrcReconnect::roomLinesQueuedAtTheCutGoAgain()
{
    ScriptedIrcServer server;
    IrcSession session;
    QStringList pane;
    QObject::connect(&session, &IrcSession::paneLine, [&pane](const IrcPaneLine &line) { pane << line.text; });
    // NICK, USER and JOIN use the burst; whatever follows waits a minute.
    session.setPacing({3, 60000});
    QVERIFY(session.enterRoom(server.path("#Room"), "anna", {}));
    QVERIFY(server.waitForClient());
    QVERIFY(!server.waitForLine("^USER ").isEmpty());
    server.welcome("anna");
    QVERIFY(!server.waitForLine("^JOIN #Room$").isEmpty());
    server.acceptJoin("anna", "#Room", {"anna", "@bob"});
    QTRY_VERIFY_WITH_TIMEOUT(session.isInRoom(), 5000);
    const std::optional<qint32> bob = session.participantIdByNick("bob");
    QVERIFY(bob);

    QVERIFY(session.sendData(ParticipantRef::WholeRoom, DataValue::int16Array({0, 1, 7, 1755, 3255})));
    QVERIFY(session.sendMessage("my move"));
    QVERIFY(session.sendWhisper("bob", "psst"));
    QVERIFY(session.sendData(*bob, DataValue::int16Array({0, 2, 150, 570})));
    QCOMPARE(session.queuedLines(), 4);
    QTest::qWait(100);
    QVERIFY(server.waitForLine("^PRIVMSG ", 0).isEmpty()); // nothing left before the cut

    QSignalSpy scheduled(&session, &IrcSession::reconnectScheduled);
    session.setPacing({}); // the next link's
    server.dropClient();
    QTRY_COMPARE_WITH_TIMEOUT(scheduled.size(), 1, 5000);
    QVERIFY(server.waitForClient(5000));
    QVERIFY(!server.waitForLine("^USER ").isEmpty());
    server.welcome("anna");
    QVERIFY(!server.waitForLine("^JOIN #Room$").isEmpty());
    server.acceptJoin("anna", "#Room", {"anna", "@bob"});
    QTRY_VERIFY_WITH_TIMEOUT(session.isInRoom(), 5000);
    // A line said now queues behind whatever was sent again.
    QVERIFY(session.sendMessage("after"));
    QVERIFY(!server.waitForLine("^PRIVMSG #Room :after$").isEmpty());

    QList<QByteArray> privmsgs;
    for (const QByteArray &line : server.receivedLines())
        if (line.startsWith("PRIVMSG "))
            privmsgs << line;
    QCOMPARE(privmsgs.size(), 3);
    QVERIFY2(privmsgs[0].startsWith("PRIVMSG #Room :\x01" "DATA "), privmsgs[0].constData());
    QCOMPARE(privmsgs[1], QByteArray("PRIVMSG #Room :my move"));
    QCOMPARE(privmsgs[2], QByteArray("PRIVMSG #Room :after"));
    const QString again = QCoreApplication::translate(
        "IrcReconnect", "%n line(s) that had not left when the link was lost were sent again.", nullptr, 2);
    QVERIFY2(pane.contains(again), qPrintable(pane.join('\n')));
}

void TestIrcReconnect::backOffStartsAgain_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("shortest");
    QTest::newRow("an entry that held") << "held" << true;
    QTest::newRow("an entry lost before the hold") << "lost early" << false;
    QTest::newRow("a new entry by the user") << "new entry" << true;
}

// After three lost links in a row the next wait would be the fourth step. An entry that held
// starts the count again, and so does the user's own entry; an entry lost before the hold does
// not, however long the wait after it.
void TestIrcReconnect::backOffStartsAgain()
{
    QFETCH(QString, then);
    QFETCH(bool, shortest);
    constexpr int heldMs = 50;
    IrcLink link;
    IrcReconnect reconnect(link, [](quint32 n) { return n / 2; }); // no jitter
    QSignalSpy scheduled(&reconnect, &IrcReconnect::scheduled);
    IrcEnd lost;
    lost.reason = R::ServerClosed;

    reconnect.newEntry();
    reconnect.serverAnswered();
    for (int attempt = 0; attempt < 3; ++attempt)
        QVERIFY(reconnect.scheduleAfter(lost));
    QCOMPARE(scheduled.last().at(0).toInt(), 4 * ReconnectPolicy::kFirstDelayMs);

    reconnect.entered(heldMs); // the last attempt found the room
    if (then == u"held")
        QTest::qWait(4 * heldMs);
    reconnect.stayEnded();
    if (then == u"lost early")
        QTest::qWait(4 * heldMs); // the hold is not timed once the stay has ended
    if (then == u"new entry") {
        reconnect.newEntry();
        reconnect.serverAnswered();
    }
    QVERIFY(reconnect.scheduleAfter(lost));
    QCOMPARE(scheduled.last().at(0).toInt(), shortest ? ReconnectPolicy::kFirstDelayMs : 8 * ReconnectPolicy::kFirstDelayMs);
}

QTEST_GUILESS_MAIN(TestIrcReconnect)

#include "tst_ircreconnect.moc"
