// The session's state machine against a scripted server: what real servers do not do on request.

#include "room/irc/ctcp.h"
#include "room/irc/ircsession.h"
#include "room/irc/ircsessionseam.h"
#include "scriptedircserver.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// The session's notifications in order, as text.
class Trace : public QObject
{
public:
    explicit Trace(IrcSession *s)
    {
        connect(s, &IrcSession::stateChanged, this, [this](qint16 v) { events << QStringLiteral("state %1").arg(v); });
        connect(s, &IrcSession::entryReset, this, [this] { events << QStringLiteral("reset"); });
        connect(s, &IrcSession::participantAdded, this, [this](qint32 id, const QString &nick, const QString &prefixes) {
            events << QStringLiteral("added %1%2").arg(prefixes, nick);
            ids.insert(nick, id);
        });
        connect(s, &IrcSession::roomEntered, this, [this] { events << QStringLiteral("entered"); });
        connect(s, &IrcSession::dataReceived, this,
                [this](qint32 id, const DataValue &v, qint16) { data.append({id, v}); });
        connect(s, &IrcSession::paneLine, this, [this](const IrcPaneLine &l) {
            pane << (l.text.isEmpty() ? l.nick : l.text);
            if (l.kind == IrcPaneLine::Kind::Error)
                errors << l.text;
        });
        connect(s, &IrcSession::ended, this, [this](Irc::EndReason r) {
            ends << r;
            // Every end the user did not ask for is told in an error line just before.
            linesBeforeEnds << errors.size();
        });
    }
    bool paneHas(const QString &text) const
    {
        return std::any_of(pane.begin(), pane.end(), [&](const QString &l) { return l.contains(text); });
    }

    QStringList events;
    QHash<QString, qint32> ids;
    QList<QPair<qint32, DataValue>> data;
    QStringList pane;
    QStringList errors;
    QList<Irc::EndReason> ends;
    QList<int> linesBeforeEnds;
};

using R = Irc::EndReason;

// Something the user or the game asks the session to send.
using SessionAction = std::function<bool(IrcSession *)>;

} // namespace

Q_DECLARE_METATYPE(SessionAction)

class TestIrcSession : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void entryWithServerPrefixes();
    void nicknameAlternativesRunOut();
    void erroneousNickname();
    void welcomeUnderAnotherNick();
    void joinWaitsForTheEndOfTheWelcome();
    void modeQueryFollowsWhatEnteringSends();
    void channelPrefixUnknownToTheServer();
    void silentServerIsGivenUp();
    void entryThatNeverEndsIsGivenUp();
    void serverPingIsAnsweredFirst();
    void fullQueueStillAnswersPing();
    void keepAliveLeavesThePaceToTheQueue();
    void roomDataPassesAnswers();
    void lateIsupportRekeysTheMembers();
    void netsplitHealsUnderALateCaseMapping();
    void garbageChangesNothing();
    void noticesCarryNoData();
    void ctcpAnswers();
    void errorLineEndsTheStay();
    void exitSendsWhatWaitsThenLeaves();
    void cancelWhileRegistering();
    void destroyingSaysGoodbye();
    void defaultPace();
    void ownPartEndsTheStay_data();
    void ownPartEndsTheStay();
    void whichEndsAreTriedAgain_data();
    void whichEndsAreTriedAgain();
    void refusedAtTheFirstAttemptIsNotTriedAgain();
    void refusedLinesAreSaidAtOnce_data();
    void refusedLinesAreSaidAtOnce();
    void refusedEntriesAreSaidAtOnce_data();
    void refusedEntriesAreSaidAtOnce();
    void realNameTooLongForUser();
    void linksEnterTheRoomTheyName_data();
    void linksEnterTheRoomTheyName();

private:
    // Enters as "anna" with the given names present; the session is in the room afterwards.
    bool enterRoom(const QStringList &names = {"anna", "@bob"});

    IrcSession *m_session = nullptr;
    ScriptedIrcServer *m_server = nullptr;
    Trace *m_trace = nullptr;
};

void TestIrcSession::init()
{
    m_server = new ScriptedIrcServer;
    m_session = new IrcSession;
    m_trace = new Trace(m_session);
}

void TestIrcSession::cleanup()
{
    delete m_trace;
    delete m_session;
    delete m_server;
    m_session = nullptr;
}

bool TestIrcSession::enterRoom(const QStringList &names)
{
    if (!m_session->enterRoom(m_server->path("#Room"), "anna", {}) || !m_server->waitForClient()
        || m_server->waitForLine("^USER ").isEmpty())
        return false;
    m_server->welcome("anna");
    if (m_server->waitForLine("^JOIN #Room$").isEmpty())
        return false;
    m_server->acceptJoin("anna", "#Room", names);
    return QTest::qWaitFor([this] { return m_session->state() == 3; }, 5000);
}

void TestIrcSession::entryWithServerPrefixes()
{
    QVERIFY(m_session->enterRoom(m_server->path("#Checkers"), "Anna", {}));
    QVERIFY(m_server->waitForClient());
    QCOMPARE(m_server->waitForLine("^NICK "), QByteArray("NICK Anna"));
    QCOMPARE(m_server->waitForLine("^USER "), QByteArray("USER tessarin 0 * :Anna"));
    m_server->welcome("Anna", "PREFIX=(qaohv)~&@%+ CHANTYPES=# CASEMAPPING=rfc1459");
    QCOMPARE(m_server->waitForLine("^JOIN "), QByteArray("JOIN #Checkers"));
    QCOMPARE(m_session->state(), qint16(2));
    // The server spells the channel and the own nick in another case.
    m_server->send(":ANNA!~a@h JOIN #checkers");
    m_server->send(":irc.test 332 Anna #checkers :Game on");
    m_server->send(":irc.test 353 Anna = #checkers :~&@%+carl!c@h.example %dora");
    m_server->send(":irc.test 353 Anna = #checkers :anna +eve");
    m_server->send(":irc.test 366 Anna #checkers :End of NAMES list");
    QTRY_COMPARE(m_session->state(), qint16(3));
    QCOMPARE(m_trace->events, (QStringList{"state 2", "reset", "added ~&@%+carl", "added %dora", "added anna",
                                           "added +eve", "state 3", "entered"}));
    QCOMPARE(m_trace->ids.value("anna"), m_session->ownParticipantId());
    QCOMPARE(m_session->participantCount(), 4);
    QCOMPARE(m_session->topic(), QString("Game on"));

    // Status changes and nick changes keep identifiers.
    const qint32 dora = m_trace->ids.value("dora");
    m_server->send(":carl!c@h MODE #checkers +o-h dora dora");
    m_server->send(":dora!d@h NICK Doris");
    m_server->send(":doris!d@h PRIVMSG #checkers :\x01" "DATA 2 5\x01");
    QTRY_COMPARE(m_trace->data.size(), 1);
    QCOMPARE(m_trace->data.at(0).first, dora);
    QCOMPARE(m_session->participant(dora)->nick, QString("Doris"));
    QCOMPARE(m_session->participant(dora)->prefixes, QString("@"));
}

// A server that charges each command some time before it reads the next (ngircd with its limits:
// a second for MODE) would hold the request for the board behind the question for the room's
// modes: what the room-entered handler sends goes first.
void TestIrcSession::modeQueryFollowsWhatEnteringSends()
{
    connect(m_session, &IrcSession::roomEntered, m_session, [this] {
        const std::optional<qint32> bob = m_session->participantIdByNick("bob");
        QVERIFY(bob);
        m_session->sendData(*bob, DataValue::int16(1));
    });
    QVERIFY(enterRoom());
    QVERIFY(!m_server->waitForLine("^MODE #Room$").isEmpty());
    const QList<QByteArray> lines = m_server->receivedLines();
    const qsizetype request = lines.indexOf(QByteArray("PRIVMSG bob :\x01" "DATA 2 1\x01"));
    QVERIFY2(request >= 0, lines.join('|').constData());
    QVERIFY(request < lines.indexOf(QByteArray("MODE #Room")));
}

void TestIrcSession::nicknameAlternativesRunOut()
{
    QVERIFY(m_session->enterRoom(m_server->path("#Room"), "anna", {}));
    QVERIFY(m_server->waitForClient());
    QStringList tried;
    for (int i = 0; i < 6; ++i) {
        const QByteArray nick = m_server->waitForLine("^NICK ");
        QVERIFY(!nick.isEmpty());
        tried << QString::fromUtf8(nick.mid(5));
        m_server->send(":irc.test 433 * " + nick.mid(5) + " :Nickname is already in use");
    }
    QCOMPARE(tried, (QStringList{"anna", "anna_", "anna2", "anna3", "anna4", "anna5"}));
    QTRY_COMPARE(m_session->state(), qint16(1));
    QCOMPARE(m_trace->ends, QList<R>{R::NicksTaken});
    QCOMPARE(m_trace->linesBeforeEnds, QList<int>{1});
    // Once the link is gone, nothing more can come: no seventh nickname was tried.
    QVERIFY(m_server->waitForDisconnected());
    QVERIFY(m_server->waitForLine("^NICK ", 0).isEmpty());
}

void TestIrcSession::erroneousNickname()
{
    QVERIFY(m_session->enterRoom(m_server->path("#Room"), "anna", {}));
    QVERIFY(m_server->waitForClient());
    QVERIFY(!m_server->waitForLine("^USER ").isEmpty());
    m_server->send(":irc.test 432 * anna :Erroneous Nickname");
    QTRY_COMPARE(m_session->state(), qint16(1));
    QCOMPARE(m_trace->ends, QList<R>{R::NickRefused});
    QCOMPARE(m_trace->linesBeforeEnds, QList<int>{1});
}

void TestIrcSession::welcomeUnderAnotherNick()
{
    QVERIFY(m_session->enterRoom(m_server->path("#Room"), "annabelle", {}));
    QVERIFY(m_server->waitForClient());
    QVERIFY(!m_server->waitForLine("^USER ").isEmpty());
    m_server->welcome("annab"); // a server with a short NICKLEN cuts the nick
    QVERIFY(!m_server->waitForLine("^JOIN ").isEmpty());
    m_server->acceptJoin("annab", "#Room", {"annab"});
    QTRY_COMPARE(m_session->state(), qint16(3));
    QCOMPARE(m_session->nickname(), QString("annab"));
    QCOMPARE(m_trace->ids.value("annab"), m_session->ownParticipantId());
}

void TestIrcSession::joinWaitsForTheEndOfTheWelcome()
{
    QVERIFY(m_session->enterRoom(m_server->path("#Room"), "anna", {}));
    QVERIFY(m_server->waitForClient());
    QVERIFY(!m_server->waitForLine("^USER ").isEmpty());
    m_server->send(":irc.test 001 anna :Welcome");
    // A JOIN sent on the welcome would leave before the answer to a later PING.
    m_server->send("PING :after-the-welcome");
    QCOMPARE(m_server->waitForLine("^PONG"), QByteArray("PONG :after-the-welcome"));
    QVERIFY(m_server->waitForLine("^JOIN", 0).isEmpty());
    m_server->send(":irc.test 376 anna :End of MOTD");
    QCOMPARE(m_server->waitForLine("^JOIN"), QByteArray("JOIN #Room"));

    // A server that never ends its welcome is sent the JOIN all the same.
    ScriptedIrcServer quiet;
    IrcSession other;
    QVERIFY(other.enterRoom(quiet.path("#Room"), "bert", {}));
    QVERIFY(quiet.waitForClient());
    QVERIFY(!quiet.waitForLine("^USER ").isEmpty());
    quiet.send(":irc.test 001 bert :Welcome");
    QCOMPARE(quiet.waitForLine("^JOIN", 10000), QByteArray("JOIN #Room"));
}

void TestIrcSession::channelPrefixUnknownToTheServer()
{
    QVERIFY(m_session->enterRoom(m_server->path("&Room"), "anna", {}));
    QVERIFY(m_server->waitForClient());
    QVERIFY(!m_server->waitForLine("^USER ").isEmpty());
    m_server->welcome("anna", "CHANTYPES=#");
    QTRY_COMPARE(m_session->state(), qint16(1));
    QCOMPARE(m_trace->ends, QList<R>{R::NoSuchRoomPrefix});
    QCOMPARE(m_trace->linesBeforeEnds, QList<int>{1});
    // The farewell is the last line; a JOIN would have come before it.
    QCOMPARE(m_server->waitForLine("^QUIT"), QByteArray("QUIT :Leaving"));
    QVERIFY(m_server->waitForLine("^JOIN", 0).isEmpty());
}

void TestIrcSession::silentServerIsGivenUp()
{
    m_session->setTimeouts({5000, 300, 300, 60000});
    QVERIFY(m_session->enterRoom(m_server->path("#Room"), "anna", {}));
    QVERIFY(m_server->waitForClient());
    QVERIFY(!m_server->waitForLine("^USER ").isEmpty());
    // Silence: first a PING to check the link, then giving up.
    QVERIFY(!m_server->waitForLine("^PING :").isEmpty());
    QCOMPARE(m_session->state(), qint16(2));
    QTRY_COMPARE(m_session->state(), qint16(1));
    QCOMPARE(m_trace->ends, QList<R>{R::StoppedAnswering});
    QCOMPARE(m_trace->linesBeforeEnds, QList<int>{1});
    QVERIFY(m_server->waitForDisconnected());
}

void TestIrcSession::entryThatNeverEndsIsGivenUp()
{
    m_session->setTimeouts({5000, 60000, 60000, 500});
    QVERIFY(m_session->enterRoom(m_server->path("#Room"), "anna", {}));
    QVERIFY(m_server->waitForClient());
    QVERIFY(!m_server->waitForLine("^USER ").isEmpty());
    m_server->welcome("anna"); // ... and the JOIN is never answered
    QTRY_COMPARE(m_session->state(), qint16(1));
    QCOMPARE(m_trace->ends, QList<R>{R::EntryTooLong});
    QCOMPARE(m_trace->linesBeforeEnds, QList<int>{1});
}

void TestIrcSession::serverPingIsAnsweredFirst()
{
    m_session->setPacing({3, 60000}); // registration and JOIN, then a line a minute
    QVERIFY(enterRoom());
    QVERIFY(m_session->sendMessage("waiting in the queue"));
    m_server->send("PING :irc.test-42");
    QCOMPARE(m_server->waitForLine("^PONG"), QByteArray("PONG :irc.test-42"));
    // A message that had gone first would have arrived first.
    QVERIFY(m_server->waitForLine("^PRIVMSG", 0).isEmpty());
    QCOMPARE(m_session->queuedLines(), 1);
}

void TestIrcSession::fullQueueStillAnswersPing()
{
    m_session->setPacing({3, 60000});
    QVERIFY(enterRoom());
    while (m_session->sendMessage("backlog")) {
    }
    QCOMPARE(m_session->queuedLines(), IrcSendQueue::kMaxLines);
    m_server->send("PING :irc.test-full");
    QCOMPARE(m_server->waitForLine("^PONG"), QByteArray("PONG :irc.test-full"));
    QCOMPARE(m_session->state(), qint16(ChatState::Connected));
    QCOMPARE(m_session->queuedLines(), IrcSendQueue::kMaxLines);
}

// A quiet server checked more often than the pace lets a line go: the keep-alive's PINGs, each
// answered at once, must not use up the slots of the line that waits.
void TestIrcSession::keepAliveLeavesThePaceToTheQueue()
{
    m_session->setTimeouts({5000, 300, 5000, 60000});
    m_session->setPacing({3, 1000}); // registration and JOIN, then a line a second
    QVERIFY(enterRoom());
    QVERIFY(m_session->sendMessage("after the pace"));
    const auto arrived = [this] {
        const QList<QByteArray> lines = m_server->receivedLines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const QByteArray &l) { return l.startsWith("PRIVMSG #Room :after the pace"); });
    };
    QElapsedTimer waited;
    waited.start();
    int pings = 0;
    while (!arrived() && waited.elapsed() < 5000) {
        const QByteArray ping = m_server->waitForLine("^PING :tessarin-[0-9]", 1000);
        if (ping.isEmpty())
            continue;
        ++pings;
        m_server->send(":irc.test PONG irc.test :" + ping.mid(6));
    }
    QVERIFY2(arrived(), qPrintable(QStringLiteral("%1 keep-alive PINGs, %2 lines waiting").arg(pings).arg(m_session->queuedLines())));
    QCOMPARE(m_session->state(), qint16(ChatState::Connected));
}

// Forty answers to one member wait at the pace; our move to the room passes all but the one
// already on its way: it arrives before the third answer.
void TestIrcSession::roomDataPassesAnswers()
{
    m_session->setPacing({1, 200});
    QVERIFY(enterRoom({"anna", "bob"}));
    const qint32 bob = m_trace->ids.value("bob");
    for (int i = 0; i < 40; ++i)
        QVERIFY(m_session->sendData(bob, DataValue::int16Array({0, qint16(i)})));
    QVERIFY(m_session->sendData(ParticipantRef::WholeRoom, DataValue::int16Array({0, 1, 7, 1755, 3255})));
    QList<QByteArray> got;
    while (got.size() < 4) {
        const QByteArray line = m_server->waitForLine("^PRIVMSG ");
        QVERIFY(!line.isEmpty());
        got.append(line);
    }
    const auto isMove = [](const QByteArray &l) { return l.startsWith("PRIVMSG #Room "); };
    QVERIFY2(std::any_of(got.begin(), got.begin() + 3, isMove), got.join(" | ").constData());
    QVERIFY(std::count_if(got.begin(), got.end(), isMove) == 1);
}

// A 005 after the JOIN changes how nicknames compare; a mapping not known here is said once.
void TestIrcSession::lateIsupportRekeysTheMembers()
{
    QVERIFY(enterRoom({"anna", "[bob]"}));
    const qint32 bob = m_trace->ids.value("[bob]");
    QCOMPARE(m_session->participantIdByNick("{BOB}"), std::optional<qint32>(bob));
    for (int i = 0; i < 2; ++i)
        m_server->send(":irc.test 005 anna CASEMAPPING=x-\x02new\x02 :are supported by this server");
    m_server->send(":irc.test PING :sync");
    QVERIFY(!m_server->waitForLine("^PONG :sync").isEmpty());
    QCOMPARE(m_session->participantIdByNick("{BOB}"), std::nullopt);
    QCOMPARE(m_session->participantIdByNick("[BOB]"), std::optional<qint32>(bob));
    const auto said = std::count_if(m_trace->pane.begin(), m_trace->pane.end(),
                                    [](const QString &l) { return l.contains("(x-new)"); });
    QCOMPARE(said, 1);
    QCOMPARE(m_session->state(), qint16(ChatState::Connected));
}

// A member left with a netsplit while nicknames folded by rfc1459 ("[bob]" as "{bob}"); the
// server then says it folds as ascii. The member's return is still seen as the split's end.
void TestIrcSession::netsplitHealsUnderALateCaseMapping()
{
    QVERIFY(enterRoom({"anna", "[bob]"}));
    QSignalSpy began(m_session, &IrcSession::netsplitBegan);
    QSignalSpy healed(m_session, &IrcSession::netsplitHealed);
    m_server->send(":[bob]!b@h QUIT :hub.irc.test leaf.irc.test");
    QVERIFY(began.wait(5000));
    m_server->send(":irc.test 005 anna CASEMAPPING=ascii :are supported by this server");
    m_server->send(":[bob]!b@h JOIN #Room");
    QVERIFY(healed.wait(5000));
}

void TestIrcSession::garbageChangesNothing()
{
    QVERIFY(enterRoom({"anna", "@bob"}));
    const qint32 bob = m_trace->ids.value("bob");
    m_server->sendRaw(QByteArray(20000, 'x') + "\r\n");                      // far too long
    m_server->sendRaw(QByteArray(":bob!b@h PRIVMSG #Room :nul\0here\r\n", 34)); // NUL inside
    m_server->send(":bob!b@h PRIVMSG #Room :caf\xe9 \xff");                 // not UTF-8
    m_server->send("");
    m_server->send(":");
    m_server->send("@;= :x PRIVMSG");
    m_server->send(":irc.test 353");
    m_server->send(":irc.test 366");
    m_server->send(":irc.test 332");
    m_server->send(":irc.test 311 anna");
    m_server->send("KICK");
    m_server->send(":bob!b@h KICK #Room");
    m_server->send(":bob!b@h NICK");
    m_server->send(":bob!b@h MODE #Room +ooooo");
    m_server->send(":bob!b@h TOPIC");
    m_server->send(":bob!b@h PRIVMSG #Room");
    m_server->send(":bob!b@h PRIVMSG #Room :\x01");
    m_server->send(":bob!b@h PRIVMSG #Room :\x01" "DATA 8194 0 1 2");      // cut short
    m_server->send(":bob!b@h PRIVMSG #Room :\x01" "DATA 2 12");            // cut short, yet "DATA 2 1" decodes
    m_server->send(":bob!b@h PRIVMSG #Room :\x01" "DATA 2 99999\x01");      // out of range
    m_server->send(":carl!c@h PRIVMSG #Room :\x01" "DATA 2 1\x01");         // not a member
    m_server->send(":bob!b@h PRIVMSG #Room :\x01" "DATA 2 2\x01");
    m_server->send(":bob!b@h PRIVMSG #Room :still alive");
    QTRY_VERIFY(m_trace->paneHas("still alive"));
    QCOMPARE(m_session->state(), qint16(3));
    QCOMPARE(m_session->participantCount(), 2);
    QCOMPARE(m_session->participant(bob)->nick, QString("bob"));
    QCOMPARE(m_trace->data.size(), 1);
    QCOMPARE(m_trace->data.at(0), qMakePair(bob, DataValue::int16(2)));
    QVERIFY(m_trace->paneHas(QStringLiteral("caf\uFFFD \uFFFD")));
    QVERIFY(m_trace->ends.isEmpty());
    QVERIFY(!m_trace->paneHas("nul"));
}

void TestIrcSession::noticesCarryNoData()
{
    QVERIFY(enterRoom());
    const qint32 bob = m_trace->ids.value("bob");
    m_server->send(":bob!b@h NOTICE #Room :\x01" "DATA 2 1\x01");
    m_server->send(":bob!b@h NOTICE anna :\x01" "DATA 2 2\x01");
    m_server->send(":bob!b@h PRIVMSG #Room :\x01" "DATA 2 3\x01");
    QTRY_VERIFY(!m_trace->data.isEmpty());
    QCOMPARE(m_trace->data, (QList<QPair<qint32, DataValue>>{{bob, DataValue::int16(3)}}));
}

// The answers themselves are IrcCtcpResponder's; this is the way from the request to the NOTICE.
void TestIrcSession::ctcpAnswers()
{
    QVERIFY(enterRoom());
    m_server->send(":bob!b@h PRIVMSG anna :\x01VERSION\x01");
    const QByteArray version = m_server->waitForLine("^NOTICE bob :");
    QVERIFY(version.startsWith("NOTICE bob :\x01VERSION Tessarin"));
    QVERIFY(version.endsWith('\x01'));
    // Within a second of the last answer nothing more is answered: a flood of requests cannot
    // fill the queue. The first answer after the pause must be to the later request.
    m_server->send(":bob!b@h PRIVMSG anna :\x01PING 12345\x01");
    QTest::qWait(1000);
    m_server->send(":bob!b@h PRIVMSG anna :\x01PING 67890\x01");
    QCOMPARE(m_server->waitForLine("^NOTICE"), QByteArray("NOTICE bob :\x01PING 67890\x01"));
    QTest::qWait(1000);
    m_server->send(":bob!b@h PRIVMSG anna :\x01PING \x02odd\x01");
    m_server->send(":bob!b@h NOTICE anna :\x01VERSION other\x01"); // a reply, never answered
    m_server->send(":bob!b@h PRIVMSG #Room :\x01" "CLIENTINFO\x01");
    QCOMPARE(m_server->waitForLine("^NOTICE"),
             QByteArray("NOTICE bob :\x01" "CLIENTINFO ACTION CLIENTINFO DATA PING VERSION\x01"));
}

void TestIrcSession::errorLineEndsTheStay()
{
    QVERIFY(enterRoom());
    QSignalSpy cleared(m_session, &IrcSession::participantsCleared);
    m_server->send("ERROR :Closing Link: anna (\x02K-Lined\x02)");
    QTRY_COMPARE(m_session->state(), qint16(1));
    QCOMPARE(m_trace->ends, QList<R>{R::ServerError});
    QCOMPARE(m_trace->linesBeforeEnds, QList<int>{1});
    QVERIFY(m_trace->errors.last().contains("Closing Link: anna (K-Lined)"));
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(m_session->participantCount(), 0);
}

void TestIrcSession::exitSendsWhatWaitsThenLeaves()
{
    m_session->setPacing({3, 60000});
    QVERIFY(enterRoom());
    QVERIFY(m_session->sendData(ParticipantRef::WholeRoom, DataValue::int16(1)));
    QVERIFY(m_session->sendData(ParticipantRef::WholeRoom, DataValue::int16(2)));
    QCOMPARE(m_session->queuedLines(), 2);
    QVERIFY(m_session->exitRoom());
    QCOMPARE(m_session->state(), qint16(1));
    QCOMPARE(m_trace->ends, QList<R>{R::Left});
    QVERIFY(m_trace->errors.isEmpty());
    QCOMPARE(m_trace->pane.last(), QString(IrcEnd{R::Left, {}, 0, "#Room"}.sentence()));
    QCOMPARE(m_server->waitForLine("^PRIVMSG"), QByteArray("PRIVMSG #Room :\x01" "DATA 2 1\x01"));
    QCOMPARE(m_server->waitForLine("^PRIVMSG"), QByteArray("PRIVMSG #Room :\x01" "DATA 2 2\x01"));
    QCOMPARE(m_server->waitForLine("^PART"), QByteArray("PART #Room"));
    QVERIFY(!m_server->waitForLine("^QUIT").isEmpty());
    QVERIFY(m_server->waitForDisconnected());
    // The own identifier stays, and a new entry can start at once.
    QVERIFY(m_session->ownParticipantId() > 0);
}

void TestIrcSession::cancelWhileRegistering()
{
    QVERIFY(m_session->enterRoom(m_server->path("#Room"), "anna", {}));
    QVERIFY(m_server->waitForClient());
    QVERIFY(!m_server->waitForLine("^USER ").isEmpty());
    QVERIFY(m_session->cancelEntering());
    QCOMPARE(m_session->state(), qint16(1));
    QCOMPARE(m_trace->events, (QStringList{"state 2", "state 1"}));
    QCOMPARE(m_trace->ends, QList<R>{R::Cancelled});
    QVERIFY(m_trace->errors.isEmpty());
    QVERIFY(m_server->waitForDisconnected());
    QVERIFY(!m_session->cancelEntering());
    QVERIFY(!m_session->exitRoom());
}

void TestIrcSession::destroyingSaysGoodbye()
{
    QVERIFY(enterRoom());
    delete m_trace;
    m_trace = nullptr;
    delete m_session;
    m_session = nullptr;
    QCOMPARE(m_server->waitForLine("^QUIT"), QByteArray("QUIT :Leaving"));
    QVERIFY(m_server->waitForDisconnected());
}

// Five lines at once, then one a second, as the data protocol promises other clients.
void TestIrcSession::defaultPace()
{
    IrcSession fresh;
    QCOMPARE(fresh.pacing().burst, 5);
    QCOMPARE(fresh.pacing().intervalMs, 1000);
}

// An operator's REMOVE or SAPART reaches us as a PART from our own nickname: the stay is over.
void TestIrcSession::ownPartEndsTheStay_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("PART without a reason") << QByteArray(":anna!a@h PART #Room") << true
                                           << "You were removed from #Room.";
    QTest::newRow("REMOVE, told with a reason") << QByteArray(":anna!a@h PART #Room :Removed by bob: go away")
                                                << true << "You were removed from #Room (Removed by bob: go away).";
    QTest::newRow("SAPART, nick and room in other case") << QByteArray(":ANNA!a@h PART #ROOM :")
                                                         << true << "You were removed from #Room.";
    QTest::newRow("reason with colours") << QByteArray(":anna!a@h PART #Room :\x03" "4red\x03")
                                         << true << "You were removed from #Room (red).";
    QTest::newRow("another room") << QByteArray(":anna!a@h PART #Other :bye") << false << "";
    QTest::newRow("someone else") << QByteArray(":bob!b@h PART #Room :bye") << false << "";
    QTest::newRow("no room named") << QByteArray(":anna!a@h PART") << false << "";
}

void TestIrcSession::ownPartEndsTheStay()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, ends);
    QFETCH(QString, sentence);
    QSignalSpy scheduled(m_session, &IrcSession::reconnectScheduled);
    QVERIFY(enterRoom({"anna", "@bob", "carl"}));
    m_server->send(line);
    if (!ends) {
        // The session goes on: a line sent after it still reaches the server.
        QVERIFY(m_session->sendMessage("still here"));
        QVERIFY(!m_server->waitForLine("^PRIVMSG #Room :still here").isEmpty());
        QCOMPARE(m_session->state(), qint16(ChatState::Connected));
        QVERIFY(m_trace->ends.isEmpty());
        return;
    }
    QTRY_COMPARE(m_session->state(), qint16(ChatState::Disconnected));
    QCOMPARE(m_trace->ends, QList<R>{R::Parted});
    QVERIFY2(m_trace->paneHas(sentence), qPrintable(m_trace->errors.join(u'|')));
    QCOMPARE(m_session->participantCount(), 0);
    QVERIFY(m_server->waitForDisconnected());
    // Tried again it would only be removed again: the user decides.
    QTest::qWait(200);
    QCOMPARE(scheduled.size(), 0);
    QVERIFY(!m_session->isWaitingToReconnect());
}

void TestIrcSession::whichEndsAreTriedAgain_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("again");
    QTest::newRow("the server's ERROR") << "error" << true;
    QTest::newRow("the server closes the connection") << "close" << true;
    QTest::newRow("silence past the keep-alive") << "silence" << true;
    QTest::newRow("a kick") << "kick" << false;
    QTest::newRow("a PART we did not send") << "removed" << false;
    QTest::newRow("Exit Room") << "exit" << false;
    QTest::newRow("a refused entry") << "refused" << false;
}

void TestIrcSession::whichEndsAreTriedAgain()
{
    QFETCH(QString, how);
    QFETCH(bool, again);
    QSignalSpy scheduled(m_session, &IrcSession::reconnectScheduled);
    if (how == u"refused") {
        QVERIFY(m_session->enterRoom(m_server->path("#Room"), "anna", {}));
        QVERIFY(m_server->waitForClient());
        QVERIFY(!m_server->waitForLine("^USER ").isEmpty());
        m_server->welcome("anna");
        QVERIFY(!m_server->waitForLine("^JOIN #Room$").isEmpty());
        m_server->send(":irc.test 474 anna #Room :Cannot join channel (+b)");
    } else {
        if (how == u"silence")
            m_session->setTimeouts({5000, 300, 300, 120000});
        QVERIFY(enterRoom());
        if (how == u"error") {
            m_server->send("ERROR :Closing Link: anna (Ping timeout)");
        } else if (how == u"close") {
            delete m_server;
            m_server = nullptr;
        } else if (how == u"kick") {
            m_server->send(":bob!b@h KICK #Room anna :go");
        } else if (how == u"removed") {
            m_server->send(":anna!a@h PART #Room :Removed by bob: go");
        } else if (how == u"exit") {
            QVERIFY(m_session->exitRoom());
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_session->state(), qint16(ChatState::Disconnected), 5000);
    // A retry is decided in the same step that ends the stay.
    QTRY_COMPARE_WITH_TIMEOUT(scheduled.size(), again ? 1 : 0, 2000);
    QCOMPARE(m_session->isWaitingToReconnect(), again);
    if (!again)
        return;
    const int ms = scheduled.at(0).at(0).toInt();
    QVERIFY2(ms >= 1600 && ms <= 2400, qPrintable(QString::number(ms)));
    QVERIFY(m_trace->paneHas(QStringLiteral("Link lost; trying again in 2 s.")));
    // While waiting the state is "disconnected", and Cancel Entering ends the wait.
    QVERIFY(m_session->cancelEntering());
    QVERIFY(!m_session->isWaitingToReconnect());
    QCOMPARE(m_session->state(), qint16(ChatState::Disconnected));
    QVERIFY(!m_session->cancelEntering());
}

void TestIrcSession::refusedAtTheFirstAttemptIsNotTriedAgain()
{
    // A server that never answered is most likely a wrong address: that is the user's to mend.
    const QString path = m_server->path("#Room");
    delete m_server;
    m_server = nullptr;
    QSignalSpy scheduled(m_session, &IrcSession::reconnectScheduled);
    QVERIFY(m_session->enterRoom(path, "anna", {}));
    QTRY_COMPARE(m_trace->ends, QList<R>{R::ConnectionRefused});
    QCOMPARE(scheduled.size(), 0);
    QVERIFY(!m_session->isWaitingToReconnect());
}

void TestIrcSession::refusedLinesAreSaidAtOnce_data()
{
    QTest::addColumn<SessionAction>("action");
    QTest::addColumn<QString>("said");
    const QString twoByte(300, QChar(0xe9)); // 300 characters, 600 bytes
    // Fills the send queue to its cap with data for the room; true once the queue is full.
    const auto fill = [](IrcSession *s) {
        while (s->queuedLines() < IrcSendQueue::kMaxLines) {
            if (!s->sendData(ParticipantRef::WholeRoom, DataValue::int16(1)))
                return false;
        }
        return true;
    };

    QTest::newRow("message with CR LF") << SessionAction([](IrcSession *s) { return s->sendMessage("hi\r\nQUIT :x"); }) << "line break";
    QTest::newRow("action with NUL") << SessionAction([](IrcSession *s) { return s->sendAction(QString::fromLatin1("waves\0QUIT", 10)); }) << "line break";
    QTest::newRow("whisper with LF") << SessionAction([](IrcSession *s) { return s->sendWhisper("bob", "a\nQUIT"); }) << "line break";
    QTest::newRow("whisper to a nickname with a space") << SessionAction([](IrcSession *s) { return s->sendWhisper("b QUIT", "hi"); }) << "not a valid nickname";
    QTest::newRow("message with the CTCP mark") << SessionAction([](IrcSession *s) { return s->sendMessage("\x01VERSION\x01"); }) << "U+0001";
    QTest::newRow("empty message") << SessionAction([](IrcSession *s) { return s->sendMessage(""); }) << "empty";
    QTest::newRow("topic with CR") << SessionAction([](IrcSession *s) { return s->setTopic("a\rQUIT"); }) << "line break";
    QTest::newRow("topic within 512 characters, over 512 bytes") << SessionAction([=](IrcSession *s) { return s->setTopic(twoByte); }) << "too long";
    QTest::newRow("real name of a nickname with a space") << SessionAction([](IrcSession *s) { return s->requestRealName("b QUIT"); }) << "not a valid nickname";
    QTest::newRow("data too long for a line") << SessionAction([=](IrcSession *s) { return s->sendData(ParticipantRef::WholeRoom, DataValue::text(twoByte)); }) << "too long";
    QTest::newRow("data with a CTCP mark") << SessionAction([](IrcSession *s) { return s->sendData(ParticipantRef::WholeRoom, DataValue::text("\x01")); }) << "cannot be written";
    QTest::newRow("data to a participant not in the room") << SessionAction([](IrcSession *s) { return s->sendData(9999, DataValue::int16(1)); }) << "not in the room";
    // The link itself refuses the line past its cap, and says so.
    QTest::newRow("data past the queue's cap") << SessionAction([=](IrcSession *s) {
        return fill(s) && s->sendData(ParticipantRef::WholeRoom, DataValue::int16(1));
    }) << "Too many lines wait to leave, so a PRIVMSG line";
    QTest::newRow("message past the queue's cap") << SessionAction([=](IrcSession *s) {
        return fill(s) && s->sendMessage("one more");
    }) << "Too many lines wait to leave, so the message";
}

// Whatever is refused is said in the pane before the call returns, nothing of it reaches the
// server, and the stay goes on.
void TestIrcSession::refusedLinesAreSaidAtOnce()
{
    QFETCH(SessionAction, action);
    QFETCH(QString, said);
    m_session->setPacing({5, 60000});
    QVERIFY(enterRoom());
    const qsizetype linesBefore = m_server->receivedLines().size();
    const qsizetype errorsBefore = m_trace->errors.size();
    QVERIFY(!action(m_session));
    QCOMPARE(m_trace->errors.size(), errorsBefore + 1);
    QVERIFY2(m_trace->errors.last().contains(said), qPrintable(m_trace->errors.last()));

    m_server->send("PING :after");
    QVERIFY(!m_server->waitForLine("^PONG :after").isEmpty());
    // Besides the answers to PINGs, only what every entry sends after it: the catch-up request,
    // the delivery check that follows game data, and the question for the room's modes.
    for (const QByteArray &line : m_server->receivedLines().mid(linesBefore))
        QVERIFY2(line.startsWith("PONG ") || line == "PRIVMSG #Room :\x01" "DATA 2 1\x01"
                     || line.startsWith("PING :tessarin-data-") || line == "MODE #Room",
                 line.constData());
    QCOMPARE(m_session->state(), qint16(ChatState::Connected));
    QVERIFY(m_trace->ends.isEmpty());
}

void TestIrcSession::refusedEntriesAreSaidAtOnce_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("key");
    QTest::addColumn<R>("reason");
    QTest::addColumn<QString>("said");

    // Fifty-one characters, a hundred and one bytes.
    QTest::newRow("room name short in characters, long in bytes") << "#" + QString(kMaxChannelBytes / 2, QChar(0xe9)) << "" << R::RoomPathInvalid << "too long";
    QTest::newRow("password too long for the JOIN line") << "#Room" << QString(500, u'k') << R::KeyTooLong << "password is too long";
    QTest::newRow("password with a space") << "#Room" << "a b" << R::KeyInvalid << "password";
}

// An entry whose lines could not be sent is refused before connecting, not by a time-out.
void TestIrcSession::refusedEntriesAreSaidAtOnce()
{
    QFETCH(QString, channel);
    QFETCH(QString, key);
    QFETCH(R, reason);
    QFETCH(QString, said);
    QVERIFY(!m_session->enterRoom(m_server->path(channel), "anna", key));
    QCOMPARE(m_trace->ends, QList<R>{reason});
    QVERIFY2(m_trace->errors.last().contains(said), qPrintable(m_trace->errors.last()));
    QCOMPARE(m_session->state(), qint16(ChatState::Disconnected));
    QVERIFY(!m_server->waitForClient(200));
}

// A real name that no USER line could carry is refused when set, and the one before stays.
void TestIrcSession::realNameTooLongForUser()
{
    QVERIFY(m_session->setRealName("Anna Example"));
    QVERIFY(!m_session->setRealName(QString(300, QChar(0xe9))));
    QVERIFY(!m_session->setRealName("Anna\r\nQUIT"));
    QCOMPARE(m_session->realName(), QString("Anna Example"));
    QVERIFY(m_session->setRealName(QString(240, QChar(0xe9))));
    QVERIFY(m_session->enterRoom(m_server->path("#Room"), "anna", {}));
    QVERIFY(m_server->waitForClient());
    QCOMPARE(m_server->waitForLine("^USER ").size(), 19 + 480);
}

void TestIrcSession::linksEnterTheRoomTheyName_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("connecting"); // how the pane says where it connects
    QTest::addColumn<QString>("join");
    QTest::addColumn<bool>("madeSecure");
    QTest::newRow("ircs link, %23") << "ircs://irc.test/%23Room" << "on port 6697 (secure)" << "JOIN #Room" << false;
    QTest::newRow("irc link, no #") << "irc://irc.test/Room" << "on port 6667..." << "JOIN #Room" << false;
    QTest::newRow("irc link, ##") << "irc://irc.test:7000/%23%23Room" << "on port 7000..." << "JOIN ##Room" << false;
    QTest::newRow("room path, plain 6697") << "//irc.test:6697/#x" << "on port 6697 (secure)" << "JOIN #x" << true;
    QTest::newRow("irc link, 6697") << "irc://irc.test:6697/x" << "on port 6697 (secure)" << "JOIN #x" << true;
    QTest::newRow("room path, TLS 6697") << "//irc.test:+6697/#x" << "on port 6697 (secure)" << "JOIN #x" << false;
}

// A link enters the room it names, over the link it asks for; a plain 6697 is made secure, and
// the pane says so before connecting.
void TestIrcSession::linksEnterTheRoomTheyName()
{
    QFETCH(QString, address);
    QFETCH(QString, connecting);
    QFETCH(QString, join);
    QFETCH(bool, madeSecure);
    IrcSessionSeam seam(*m_session);
    QList<QByteArray> written;
    connect(&seam, &IrcSessionSeam::written, this, [&](const QByteArray &bytes) {
        for (const QByteArray &line : bytes.split('\n'))
            written << line.trimmed();
    });
    QVERIFY(m_session->enterRoom(address, "anna", {}));
    QVERIFY(m_trace->paneHas("irc.test " + connecting));
    QCOMPARE(m_trace->paneHas("is the port for secure links"), madeSecure);
    if (madeSecure) {
        const qsizetype said = m_trace->pane.indexOf(QRegularExpression(".*port for secure links.*"));
        const qsizetype connected = m_trace->pane.indexOf(QRegularExpression("Connecting to .*"));
        QVERIFY(said >= 0 && said < connected);
    }
    seam.receive(":irc.test 001 anna :Welcome");
    seam.receive(":irc.test 376 anna :End of MOTD");
    QVERIFY2(written.contains(join.toUtf8()), written.join(' ').constData());
    QCOMPARE(m_session->roomPath(), address);
}

QTEST_GUILESS_MAIN(TestIrcSession)

#include "tst_ircsession.moc"
