// The chat control against real IRC servers (ngircd, InspIRCd, ircd-hybrid) on loopback ports.

#include "room/widgets/ircchatcontrol.h"
#include "irctestserver.h"
#include "room/irc/ircsession.h"
#include "rawircclient.h"

#include <QLineEdit>
#include <QSslCertificate>
#include <QtTest>

#include <map>
#include <memory>

// Plays whole chat sessions between controls and raw IRC clients over IRC servers started for the
// test. initTestCase() starts one server of each kind for all tests to share; a data row picks one
// through server(), and newChannel() gives a test a room no earlier one has used. Member ties a
// control to a Recorder that logs its signals, so a test can compare their order and values
// afterwards. Traffic crosses sockets, so results are awaited. That something did not arrive is
// shown by sending a later line down the same path and waiting for that one.
Q_DECLARE_METATYPE(IrcTestServer::Kind)

namespace {

// An upper limit, not a pause: the waits return as soon as their condition holds, so a large value
// costs time only when something fails.
constexpr int kWaitMs = 20000;

// Every notification of one control, in order, as text, plus the values tests look into.
class Recorder : public QObject
{
public:
    // Must be made before the control enters a room, or the first signals are missed. The recorder
    // is the context object of the connections, so they end with it. Data, topics and real names
    // have lists of their own and stay out of events, which lets entryOrder() compare that list as
    // a whole.
    explicit Recorder(IrcChatControl *control)
    {
        connect(control->session(), &IrcSession::ended, this, [this](Irc::EndReason r) { ends << r; });
        connect(control->session(), &IrcSession::paneLine, this, [this](const IrcPaneLine &l) {
            // The pane gets many kinds of line; the error lines are kept because toldWhy()
            // compares the last of them with what the pane shows.
            if (l.kind == IrcPaneLine::Kind::Error)
                errors << l.text;
        });
        connect(control, &ChatControl::StateChanged, this,
                [this](qint16 s) { events << QStringLiteral("StateChanged(%1)").arg(s); states << s; });
        connect(control, &ChatControl::EntryReset, this, [this] { events << QStringLiteral("EntryReset"); });
        connect(control, &ChatControl::ParticipantAdded, this,
                [this](qint32 id, const QString &name, const QVariant &) {
                    events << QStringLiteral("ParticipantAdded(%1)").arg(name);
                    added.append({id, name});
                });
        connect(control, &ChatControl::RoomEntered, this, [this] { events << QStringLiteral("RoomEntered"); });
        connect(control, &ChatControl::DataReceived, this,
                [this](qint32 sender, const DataValue &value, const QVariant &extra) {
                    // The extra argument carries the scope: 0 for data sent to the room, 1 for
                    // data sent to this participant alone.
                    data.append({sender, value, extra.toInt()});
                });
        connect(control, &ChatControl::TopicChanged, this, [this](const QString &t) { topics << t; });
        connect(control, &ChatControl::RealNameReceived, this,
                [this](const QString &alias, const QString &real) { realNames.append({alias, real}); });
    }

    struct Data
    {
        qint32 sender;
        DataValue value;
        int scope;
    };

    QStringList events;
    QList<qint16> states;
    QList<QPair<qint32, QString>> added;
    QList<Data> data;
    QStringList topics;
    QList<QPair<QString, QString>> realNames;
    QList<Irc::EndReason> ends;
    QStringList errors; // the session's error lines
};

using R = Irc::EndReason;

// A control with its recorder.
struct Member
{
    Member() : control(new IrcChatControl), recorder(new Recorder(control.get())) {}

    IrcChatControl &operator*() { return *control; }
    IrcChatControl *operator->() { return control.get(); }
    // An empty answer becomes 0, which is none of the states the tests compare with: 1
    // disconnected, 2 connecting, 3 in the room.
    qint16 state() const { return control->ConnectionState().value_or(0); }
    // Gives 0 for a nickname that is not in the room. Participant identifiers are positive, so
    // tests use the same call to wait for someone to come and for someone to go.
    qint32 idOf(const QString &nick) const
    {
        return control->session()->participantIdByNick(nick).value_or(0);
    }
    bool paneHas(const QString &text) const { return control->historyText().contains(text); }
    // The end was told in the pane: the session's last error line is there.
    bool toldWhy() const { return !recorder->errors.isEmpty() && paneHas(recorder->errors.last()); }

    // Declared before the recorder because members are built in this order and the recorder
    // connects to the control. They are destroyed in reverse, so the recorder is gone before the
    // control and hears nothing of its end.
    std::unique_ptr<IrcChatControl> control;
    std::unique_ptr<Recorder> recorder;
};

// Builds a path such as //host:port/#Room1 for a connection without TLS; channel brings its own #
// sign. The TLS tests put a plus sign before the port instead.
QString plainPath(const IrcTestServer &server, const QString &channel)
{
    return QStringLiteral("//%1:%2/%3").arg(server.host()).arg(server.port()).arg(channel);
}

// Enters a room and waits for the outcome. False at once if the control refuses the arguments;
// otherwise it waits for the state to leave 2 and returns true for 3. A refused join ends in state
// 1 and so returns promptly instead of using up the whole time limit.
bool enter(Member &m, const QString &path, const QString &alias, const QString &password = {})
{
    if (!m->EnterRoom(path, password, alias,
                      EnterRoomArgs::access(), EnterRoomArgs::Flags, EnterRoomArgs::Mode))
        return false;
    return QTest::qWaitFor([&] { return m.state() != 2; }, kWaitMs) && m.state() == 3;
}

QRegularExpression re(const QString &pattern)
{
    return QRegularExpression(pattern);
}

} // namespace

// The functions run in three tests beside each other (PARTS in CMakeLists.txt): a new one goes
// into one of them.
class TestIrcChatControlServers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void entryOrder_data() { addKinds(); }
    void entryOrder();
    void membersComeAndGo_data() { addKinds(); }
    void membersComeAndGo();
    void dataCrossesIntact_data() { addKinds(); }
    void dataCrossesIntact();
    void nicknameTaken_data() { addKinds(); }
    void nicknameTaken();
    void joinRefused_data();
    void joinRefused();
    void topic_data() { addKinds(); }
    void topic();
    void realName_data() { addKinds(); }
    void realName();
    void ignore_data() { addKinds(); }
    void ignore();
    void refusedWhispers_data() { addKinds(); }
    void refusedWhispers();
    void serverKilled_data() { addKinds(); }
    void serverKilled();
    void tls_data();
    void tls();
    void untrustedCertificates_data();
    void untrustedCertificates();
    void noInjection_data() { addKinds(); }
    void noInjection();

private:
    void addKinds();
    IrcTestServer &server();
    // Counts up before use, so the first room is #Room1. The servers live through all the tests,
    // and a fresh name keeps modes, topics and members of an earlier room out of the next one.
    QString newChannel() { return QStringLiteral("#Room%1").arg(++m_channels); }
    // A raw client registered and in the channel (the first one in creates it and is operator).
    std::unique_ptr<RawIrcClient> rawMember(const QString &nick, const QString &channel);

    std::map<IrcTestServer::Kind, std::unique_ptr<IrcTestServer>> m_servers;
    int m_channels = 0;
};

// Gives a test one row per kind of server, named after it. The column must be called kind, since
// server() fetches it by that name.
void TestIrcChatControlServers::addKinds()
{
    QTest::addColumn<IrcTestServer::Kind>("kind");
    for (IrcTestServer::Kind kind : IrcTestServer::allKinds())
        QTest::newRow(qPrintable(IrcTestServer::kindName(kind))) << kind;
}

// Starts the shared servers once. If one does not start, its error is reported and Qt Test runs
// none of the test functions.
void TestIrcChatControlServers::initTestCase()
{
    for (IrcTestServer::Kind kind : IrcTestServer::allKinds()) {
        auto server = std::make_unique<IrcTestServer>(kind);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        m_servers[kind] = std::move(server);
    }
}

void TestIrcChatControlServers::cleanupTestCase()
{
    // Destroys the servers here rather than with the test object, which lives until after the run.
    m_servers.clear();
}

// Reads the kind of the running data row, so it can be called just from tests whose table has that
// column, directly or through rawMember().
IrcTestServer &TestIrcChatControlServers::server()
{
    QFETCH(IrcTestServer::Kind, kind);
    return *m_servers.at(kind);
}

// Connects a raw client to the row's server. An empty channel leaves it registered but in no room,
// for tests that need a stranger or a nickname in use. On failure it warns with the client's own
// error and returns null, so callers check the result before using it.
std::unique_ptr<RawIrcClient> TestIrcChatControlServers::rawMember(const QString &nick, const QString &channel)
{
    auto raw = std::make_unique<RawIrcClient>();
    IrcTestServer &s = server();
    if (!raw->connectAndRegister(s.host(), s.port(), nick)) {
        qWarning("%s: %s", qPrintable(nick), qPrintable(raw->errorString()));
        return nullptr;
    }
    if (!channel.isEmpty() && !raw->join(channel)) {
        qWarning("%s cannot join %s: %s", qPrintable(nick), qPrintable(channel), qPrintable(raw->errorString()));
        return nullptr;
    }
    return raw;
}

// Two controls enter one room: each sees the documented order, its own participant included.
void TestIrcChatControlServers::entryOrder()
{
    const QString channel = newChannel();
    const QString path = plainPath(server(), channel);
    Member a;
    Member b;
    // Taken before entering, to show further down that the participant announced on entry carries
    // the very identifier the control had from the start.
    const qint32 ownA = a->OwnParticipantID().value_or(0);
    QVERIFY(ownA > 0);

    QVERIFY(enter(a, path, "Anna"));
    // The whole list is compared, so an extra or missing signal fails as well. The participants
    // come before state 3, which means a listener finds the list complete when it learns that the
    // room is entered.
    QCOMPARE(a.recorder->events,
             (QStringList{"StateChanged(2)", "EntryReset", "ParticipantAdded(Anna)", "StateChanged(3)", "RoomEntered"}));
    QCOMPARE(a.recorder->added.value(0).first, ownA);
    QCOMPARE(a->ParticipantCount(), std::optional<qint32>(1));
    QCOMPARE(a->UserName(), std::optional<QString>("Anna"));
    QCOMPARE(a->RoomPath(), std::optional<QString>(path));
    QCOMPARE(a->Topic(), std::optional<QString>(QString()));

    QVERIFY(enter(b, path, "Bert"));
    const QStringList &events = b.recorder->events;
    QCOMPARE(events.size(), 6);
    QCOMPARE(events.mid(0, 2), (QStringList{"StateChanged(2)", "EntryReset"}));
    // Compared as a set, because the order in which a server lists the members of a channel is not
    // fixed. The four events around the two names do have fixed places.
    QCOMPARE(QSet<QString>(events.begin() + 2, events.begin() + 4),
             (QSet<QString>{"ParticipantAdded(Anna)", "ParticipantAdded(Bert)"}));
    QCOMPARE(events.mid(4), (QStringList{"StateChanged(3)", "RoomEntered"}));
    QCOMPARE(b->ParticipantCount(), std::optional<qint32>(2));
    QCOMPARE(b.idOf("Bert"), b->OwnParticipantID().value_or(-1));
    QVERIFY(b.idOf("Anna") > 0 && b.idOf("Anna") != b.idOf("Bert"));

    // The later joiner is announced to the first with an identifier of its own.
    QTRY_COMPARE_WITH_TIMEOUT(a.recorder->added.size(), 2, kWaitMs);
    QCOMPARE(a.recorder->added.at(1).second, QString("Bert"));
    const qint32 bertAtA = a.recorder->added.at(1).first;
    // Identifiers belong to the control that hands them out, so Bert is looked up in Anna's record
    // rather than by the identifier his own control uses.
    QVERIFY(bertAtA > 0 && bertAtA != ownA);
    QCOMPARE(a->ParticipantCount(), std::optional<qint32>(2));
    QVERIFY(a.paneHas("Bert joined"));

    QVERIFY(b->ExitRoom());
    // The leaver's state is 1 as soon as ExitRoom() returns, without waiting for the server. Anna
    // learns of it over the network, so her count is awaited.
    QCOMPARE(b.state(), qint16(1));
    QCOMPARE(b.recorder->states.last(), qint16(1));
    QTRY_COMPARE_WITH_TIMEOUT(a->ParticipantCount(), std::optional<qint32>(1), kWaitMs);
    // The identifier of someone who has left no longer leads to a participant, and leaving a
    // second time is refused.
    QVERIFY(!a->session()->participant(bertAtA));
    QVERIFY(!b->ExitRoom());
    // No state repeats itself.
    for (const Recorder *r : {a.recorder.get(), b.recorder.get()}) {
        for (int i = 1; i < r->states.size(); ++i)
            QVERIFY(r->states.at(i) != r->states.at(i - 1));
    }

    // The own identifier outlives the room, and a second entry keeps it.
    QVERIFY(enter(b, path, "Bert"));
    QCOMPARE(b.idOf("Bert"), b->OwnParticipantID().value_or(-1));
    QVERIFY(b->ExitRoom());
    QVERIFY(a->ExitRoom());
}

// Joins, nick changes, parts, quits and kicks of others keep the participant list right.
void TestIrcChatControlServers::membersComeAndGo()
{
    const QString channel = newChannel();
    // The raw client goes in first and thereby creates the channel, which makes it operator. The
    // kicks further down depend on that.
    auto op = rawMember("Oper", channel);
    QVERIFY(op);
    Member a;
    QVERIFY(enter(a, plainPath(server(), channel), "Anna"));
    QCOMPARE(a->ParticipantCount(), std::optional<qint32>(2));

    auto x = rawMember("Xaver", channel);
    QVERIFY(x);
    QTRY_VERIFY_WITH_TIMEOUT(a.idOf("Xaver") > 0, kWaitMs);
    const qint32 id = a.idOf("Xaver");
    QCOMPARE(a.recorder->added.last(), qMakePair(id, QString("Xaver")));

    x->sendLine("NICK Yvonne");
    QTRY_VERIFY_WITH_TIMEOUT(a.idOf("Yvonne") > 0, kWaitMs);
    // A new nickname keeps the identifier; the old name leads nowhere from then on. Anything a
    // program stored under the identifier stays valid.
    QCOMPARE(a.idOf("Yvonne"), id);
    QCOMPARE(a.idOf("Xaver"), 0);
    QVERIFY(a.paneHas("Xaver is now known as Yvonne"));
    // Selected so that the kick has a selection to take away: afterwards nobody must be selected,
    // rather than a neighbour in the list.
    QVERIFY(a->selectParticipant(id));
    QCOMPARE(a->selectedParticipant(), std::optional<qint32>(id));

    op->sendLine(QStringLiteral("KICK %1 Yvonne :enough").arg(channel).toUtf8());
    QTRY_COMPARE_WITH_TIMEOUT(a.idOf("Yvonne"), 0, kWaitMs);
    QVERIFY(a.paneHas("Oper removed Yvonne from the room (enough)"));
    QCOMPARE(a->selectedParticipant(), std::nullopt);

    auto p = rawMember("Paul", channel);
    auto q = rawMember("Quinn", channel);
    QVERIFY(p && q);
    // Anna, Oper, Paul and Quinn; Yvonne has been removed by now. One of the new pair parts and
    // the other quits, which are two different messages to the control, and both must bring the
    // count back to 2.
    QTRY_COMPARE_WITH_TIMEOUT(a->ParticipantCount(), std::optional<qint32>(4), kWaitMs);
    p->sendLine(QStringLiteral("PART %1 :bye").arg(channel).toUtf8());
    q->sendLine("QUIT :gone");
    QTRY_COMPARE_WITH_TIMEOUT(a->ParticipantCount(), std::optional<qint32>(2), kWaitMs);
    QCOMPARE(a.idOf("Paul"), 0);
    QCOMPARE(a.idOf("Quinn"), 0);

    // Identifiers are never handed out twice.
    QList<qint32> ids;
    for (const auto &entry : a.recorder->added)
        ids.append(entry.first);
    // A set drops duplicates, so equal sizes mean that no identifier occurs twice in the record,
    // not even one that became free when its owner left.
    QCOMPARE(QSet<qint32>(ids.begin(), ids.end()).size(), ids.size());

    // Being kicked ends the stay with a line that says so.
    op->sendLine(QStringLiteral("KICK %1 Anna :out").arg(channel).toUtf8());
    QTRY_COMPARE_WITH_TIMEOUT(a.state(), qint16(1), kWaitMs);
    QCOMPARE(a.recorder->ends, QList<R>{R::Kicked});
    QVERIFY(a.toldWhy());
    for (const QString &detail : {QStringLiteral("Oper"), channel, QStringLiteral("out")})
        QVERIFY2(a.recorder->errors.last().contains(detail), qPrintable(a.recorder->errors.last()));
    QCOMPARE(a->ParticipantCount(), std::optional<qint32>(0));
}

// Every type of data value reaches the room and one participant unchanged; the sender gets no
// echo, and data from someone outside the room is dropped.
void TestIrcChatControlServers::dataCrossesIntact()
{
    const QString channel = newChannel();
    const QString path = plainPath(server(), channel);
    Member a;
    Member b;
    QVERIFY(enter(a, path, "Anna"));
    QVERIFY(enter(b, path, "Bert"));
    // Bert's entry is complete on his side before Anna has necessarily heard of it, and the
    // private sends need his identifier at her end.
    QTRY_VERIFY_WITH_TIMEOUT(a.idOf("Bert") > 0, kWaitMs);
    const qint32 annaAtB = b.idOf("Anna");
    const qint32 bertAtA = a.idOf("Bert");

    // Covers each type with its limits and with empty content. The odd text holds CR, LF, NUL and
    // byte 16, characters of two and four bytes and a trailing space; its length of 21 bytes is
    // given because the NUL would otherwise end it. The smallest 32-bit number is written as a
    // subtraction since its digits alone do not fit an int.
    const QList<DataValue> values = {
        DataValue::int16(1),
        DataValue::int16(-32768),
        DataValue::int32(2147483647),
        DataValue::int32(-2147483647 - 1),
        DataValue::text("hello"),
        DataValue::text(""),
        DataValue::text(QString::fromUtf8("a\r\nQUIT :x\0\x10z \xc3\xa9\xf0\x9f\x98\x80 ", 21)),
        DataValue::text("  spaced  "),
        DataValue::int16Array({0, 1, 7, 1755, 3255}),
        DataValue::int16Array({}),
        DataValue::int16Array({-32768, 32767}, -3),
        DataValue::int32Array({0, 1, 7, 1755, 3255}),
        DataValue::int32Array(QVector<qint32>(25, -2147483647 - 1), 2),
    };
    // One of each type to Bert alone.
    const QList<DataValue> privately = {values.at(0), values.at(2), values.at(6), values.at(8), values.at(11)};
    // With scope 0 the value goes to the whole room, and -1 stands in place of a participant. The
    // private sends below use scope 1 and Bert's identifier.
    for (const DataValue &v : values)
        QVERIFY2(a->SendData(-1, 0, v), qPrintable(QString::number(v.typeCode())));
    for (const DataValue &v : privately)
        QVERIFY(a->SendData(bertAtA, 1, v));
    // 13 values for the room and 5 private ones make 18. They must arrive in the order they were
    // sent, since the loop pairs them by position: entry 12 is the last room value and entry 13
    // the first private one.
    const int total = values.size() + privately.size();
    QTRY_COMPARE_WITH_TIMEOUT(b.recorder->data.size(), total, 60000);
    for (int i = 0; i < total; ++i) {
        const Recorder::Data &d = b.recorder->data.at(i);
        const DataValue &sent = i < values.size() ? values.at(i) : privately.at(i - values.size());
        QCOMPARE(d.sender, annaAtB);
        QVERIFY2(d.value == sent, qPrintable(QString::number(i)));
        // The type is compared apart from the value, so a number that arrives in the right size
        // but as another type would be noticed.
        QCOMPARE(d.value.type(), sent.type());
        QCOMPARE(d.scope, i < values.size() ? 0 : 1);
    }

    // Too big for one line: refused, nothing sent.
    QVERIFY(!a->SendData(-1, 0, DataValue::text(QString(600, u'x'))));
    // Three more refusals that happen in the control: a value without a type, data addressed to
    // oneself and an identifier that nobody in the room has.
    QVERIFY(!a->SendData(-1, 0, DataValue()));
    QVERIFY(!a->SendData(a->OwnParticipantID().value(), 1, DataValue::int16(1)));
    QVERIFY(!a->SendData(999999, 1, DataValue::int16(1)));

    // Private data from a stranger outside the room, then a whisper from the same stranger.
    auto stranger = rawMember("Stranger", QString());
    QVERIFY(stranger);
    // The literal is split behind \x01 because D and A are hex digits and would be read into the
    // escape.
    stranger->sendLine("PRIVMSG Bert :\x01" "DATA 2 5\x01");
    stranger->sendLine("PRIVMSG Bert :after the data");
    // The whisper follows the data on the same connection, so when it shows in the pane the data
    // has been handled too, and an unchanged count means that it was dropped.
    QTRY_VERIFY_WITH_TIMEOUT(b.paneHas("after the data"), kWaitMs);
    QCOMPARE(b.recorder->data.size(), total);

    // From a member: values that a server cut short and one of an unknown type are dropped.
    auto rita = rawMember("Rita", channel);
    QVERIFY(rita);
    QTRY_VERIFY_WITH_TIMEOUT(b.idOf("Rita") > 0, kWaitMs);
    const QByteArray to = channel.toUtf8();
    // The closing byte 1 is missing here and in the next line, as when a server cuts an overlong
    // line. A number that lost its last digits still looks like a number, so the missing end must
    // be enough to drop it.
    rita->sendLine("PRIVMSG " + to + " :\x01" "DATA 8194 0 1 2");
    rita->sendLine("PRIVMSG " + to + " :\x01" "DATA 2 12"); // what is left would decode
    rita->sendLine("PRIVMSG " + to + " :\x01" "DATA 9 1\x01");
    rita->sendLine("PRIVMSG " + to + " :\x01" "DATA 2 6\x01");
    // Four lines were sent and one of them is whole. It went last, so the count rising by exactly
    // one shows that the three before it were passed over.
    QTRY_COMPARE_WITH_TIMEOUT(b.recorder->data.size(), total + 1, kWaitMs);
    QCOMPARE(b.recorder->data.last().sender, b.idOf("Rita"));
    QVERIFY(b.recorder->data.last().value == DataValue::int16(6));

    b->SendData(annaAtB, 1, DataValue::int16(3));
    // Anna is in the room too and got Rita's valid value. Had any of her own 18 messages come back
    // to her, the count would be higher and the loop below would find her identifier as a sender.
    QTRY_COMPARE_WITH_TIMEOUT(a.recorder->data.size(), 2, kWaitMs); // Rita's, then Bert's
    QCOMPARE(a.recorder->data.at(1).sender, bertAtA);
    for (const Recorder::Data &d : a.recorder->data)
        QVERIFY(d.sender != a->OwnParticipantID().value());
}

void TestIrcChatControlServers::nicknameTaken()
{
    const QString channel = newChannel();
    // In no room at all, because a nickname is taken for the whole server and not just for one
    // channel.
    auto holder = rawMember("Taken", QString());
    QVERIFY(holder);
    Member a;
    QVERIFY(enter(a, plainPath(server(), channel), "Taken"));
    QCOMPARE(a->UserName(), std::optional<QString>("Taken_"));
    QVERIFY(a.recorder->events.contains("ParticipantAdded(Taken_)"));
    QCOMPARE(a.idOf("Taken_"), a->OwnParticipantID().value_or(-1));

    Member b;
    QVERIFY(enter(b, plainPath(server(), channel), "Taken"));
    // The holder has Taken and the first control still has Taken_, so the third to ask gets the
    // next variant, Taken2.
    QCOMPARE(b->UserName(), std::optional<QString>("Taken2"));
}

void TestIrcChatControlServers::joinRefused_data()
{
    QTest::addColumn<IrcTestServer::Kind>("kind");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<Irc::EndReason>("reason");
    for (IrcTestServer::Kind kind : IrcTestServer::allKinds()) {
        const QByteArray name = IrcTestServer::kindName(kind).toUtf8();
        // One row per ground on which a server turns someone away. Oper is already inside, so a
        // limit of 1 makes the room full. A missing key and a wrong one must be reported with the
        // same reason.
        QTest::newRow(name + " invite-only") << kind << QByteArray("+i") << "" << R::InviteOnly;
        QTest::newRow(name + " key missing") << kind << QByteArray("+k sesame") << "" << R::RoomKeyWrong;
        QTest::newRow(name + " key wrong") << kind << QByteArray("+k sesame") << "open" << R::RoomKeyWrong;
        QTest::newRow(name + " full") << kind << QByteArray("+l 1") << "" << R::RoomFull;
    }
}

void TestIrcChatControlServers::joinRefused()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, password);
    QFETCH(Irc::EndReason, reason);
    const QString channel = newChannel();
    auto op = rawMember("Oper", channel);
    QVERIFY(op);
    op->sendLine("MODE " + channel.toUtf8() + ' ' + mode);
    // Waits until the server has echoed the mode back. Without this the control's JOIN could
    // overtake it and be let in.
    QVERIFY(!op->waitForLine(re(" MODE " + QRegularExpression::escape(channel) + " ")).isEmpty());

    Member a;
    // Called directly instead of through enter(), to show that the call itself succeeds: the
    // arguments are fine, and the refusal comes later from the server.
    QVERIFY(a->EnterRoom(plainPath(server(), channel), password, "Anna",
                         EnterRoomArgs::access(), EnterRoomArgs::Flags, EnterRoomArgs::Mode));
    QTRY_COMPARE_WITH_TIMEOUT(a.state(), qint16(1), kWaitMs);
    QCOMPARE(a.recorder->states, (QList<qint16>{2, 1}));
    QVERIFY(!a.recorder->events.contains("RoomEntered"));
    // The reason alone would not help the user, so the next check also wants the error line in the
    // pane, with the name of the room in it.
    QCOMPARE(a.recorder->ends, QList<R>{reason});
    QVERIFY2(a.toldWhy() && a.recorder->errors.last().contains(channel), qPrintable(a->historyText()));

    if (mode.startsWith("+k")) {
        // The right key opens the room.
        QVERIFY(enter(a, plainPath(server(), channel), "Anna", "sesame"));
    }
}

void TestIrcChatControlServers::topic()
{
    const QString channel = newChannel();
    const QString path = plainPath(server(), channel);
    auto op = rawMember("Oper", channel);
    QVERIFY(op);
    // With mode +t a channel lets just its operators change the topic; Bert's refused attempt at
    // the end relies on it.
    op->sendLine("MODE " + channel.toUtf8() + " +t");
    op->sendLine("TOPIC " + channel.toUtf8() + " :First \x02game\x02 <b>tonight</b>");
    QVERIFY(!op->waitForLine(re(" TOPIC ")).isEmpty());

    Member a;
    Member b;
    QVERIFY(enter(a, path, "Anna"));
    // Topic() returns the text as it was set, formatting bytes included, while the pane shows it
    // without them and with the tags as plain text.
    QCOMPARE(a->Topic(), std::optional<QString>("First \x02game\x02 <b>tonight</b>"));
    QVERIFY(a.recorder->topics.isEmpty()); // the topic found on entry is no change
    QVERIFY(a.paneHas("Topic: First game <b>tonight</b>"));
    QVERIFY(enter(b, path, "Bert"));

    op->sendLine("MODE " + channel.toUtf8() + " +o Anna");
    QVERIFY(!op->waitForLine(re(" MODE \\S+ \\+o :?Anna$")).isEmpty());
    // Oper's client has seen the mode change, but Anna's control reads it from its own connection,
    // so its view of her prefix is awaited before she sets the topic.
    QTRY_VERIFY_WITH_TIMEOUT(a->session()->participant(a.idOf("Anna"))->prefixes == "@", kWaitMs);

    QVERIFY(a->SetTopic("Second game"));
    // TopicChanged reaches the one who set the topic as well as the others, and once each: the
    // lists are compared whole.
    QTRY_COMPARE_WITH_TIMEOUT(a.recorder->topics, QStringList{"Second game"}, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(b.recorder->topics, QStringList{"Second game"}, kWaitMs);
    QCOMPARE(b->Topic(), std::optional<QString>("Second game"));
    QVERIFY(!op->waitForLine(re(":Anna!\\S+ TOPIC " + QRegularExpression::escape(channel) + " :Second game$")).isEmpty());

    // Not an operator: the server refuses and the pane says so.
    QVERIFY(b->SetTopic("Mine now"));
    QTRY_VERIFY_WITH_TIMEOUT(b.paneHas("only an operator of " + channel), kWaitMs);
    QCOMPARE(b->Topic(), std::optional<QString>("Second game"));

    QVERIFY(a->ExitRoom());
    QVERIFY(!a->SetTopic("Not in a room"));
}

void TestIrcChatControlServers::realName()
{
    const QString channel = newChannel();
    const QString path = plainPath(server(), channel);
    Member a;
    Member b;
    // Set before entering, because the real name is part of the registration with the server. The
    // one with a line break is refused and must leave the first in place, as Bert's query later
    // shows.
    QVERIFY(a->setRealName("Anna Example"));
    QVERIFY(!a->setRealName("Anna\r\nQUIT"));
    QVERIFY(enter(a, path, "Anna"));
    QVERIFY(enter(b, path, "Bert"));

    // Filled beforehand so that the check after the accepted request can tell an emptied string
    // from one that was not touched. The name itself comes later through RealNameReceived.
    QString unused = "stale";
    QVERIFY(!b->RequestRealName(-1, QString(), false, unused)); // nothing selected yet
    QVERIFY(b->selectParticipant(b.idOf("Anna")));
    QVERIFY(b->RequestRealName(-1, QString(), false, unused));
    QVERIFY(unused.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(b.recorder->realNames.size(), 1, kWaitMs);
    QCOMPARE(b.recorder->realNames.at(0), qMakePair(QString("Anna"), QString("Anna Example")));

    // By alias; without a real name of its own the alias is sent as one.
    QVERIFY(a->RequestRealName(0, "Bert", false, unused));
    QTRY_COMPARE_WITH_TIMEOUT(a.recorder->realNames.size(), 1, kWaitMs);
    QCOMPARE(a.recorder->realNames.at(0), qMakePair(QString("Bert"), QString("Bert")));

    // The request is accepted, since only the server knows who is there. Its answer becomes a line
    // in the pane and no signal, so the count stays at 1. Case is ignored because the nickname in
    // that line comes from the server.
    QVERIFY(a->RequestRealName(0, "Nobody", false, unused));
    QTRY_VERIFY_WITH_TIMEOUT(a->historyText().contains("There is no one named Nobody", Qt::CaseInsensitive), kWaitMs);
    QCOMPARE(a.recorder->realNames.size(), 1);
}

void TestIrcChatControlServers::ignore()
{
    const QString channel = newChannel();
    const QString path = plainPath(server(), channel);
    Member a; // ignores Rolf
    Member b; // a witness that Rolf's lines went out
    QVERIFY(enter(a, path, "Anna"));
    QVERIFY(enter(b, path, "Bert"));
    auto rolf = rawMember("Rolf", channel);
    QVERIFY(rolf);
    QTRY_VERIFY_WITH_TIMEOUT(a.idOf("Rolf") > 0 && b.idOf("Rolf") > 0, kWaitMs);

    // -1 stands for the selected participant, 4 is the kind that ignores, 16 turns it on and 0 off
    // again. Once Rolf is selected the same call succeeds.
    QVERIFY(!a->SetParticipantMode(-1, 4, 16)); // nothing selected
    QVERIFY(a->selectParticipant(a.idOf("Rolf")));
    QVERIFY(a->SetParticipantMode(-1, 4, 16));
    QVERIFY(a->session()->participant(a.idOf("Rolf"))->ignored);
    // One cannot ignore oneself.
    QVERIFY(!a->SetParticipantMode(a->OwnParticipantID().value(), 4, 16));

    const QByteArray to = channel.toUtf8();
    // One line for each way Rolf can reach Anna: room text, action, room data, whisper and private
    // data. The last is a room line that Bert can be seen to receive.
    rolf->sendLine("PRIVMSG " + to + " :hidden line");
    rolf->sendLine("PRIVMSG " + to + " :\x01" "ACTION hidden action\x01");
    rolf->sendLine("PRIVMSG " + to + " :\x01" "DATA 2 7\x01");
    rolf->sendLine("PRIVMSG Anna :hidden whisper");
    rolf->sendLine("PRIVMSG Anna :\x01" "DATA 2 8\x01");
    rolf->sendLine("PRIVMSG " + to + " :last hidden");
    QTRY_VERIFY_WITH_TIMEOUT(b.paneHas("last hidden"), kWaitMs);
    // One, because the value 7 went to the room and the value 8 to Anna alone. It proves that
    // Rolf's data was well formed and was dropped at Anna's side because of the ignoring.
    QCOMPARE(b.recorder->data.size(), 1);
    // Anna's own traffic after Rolf's shows that hers has been read up to this point.
    b->SendData(-1, 0, DataValue::int16(1));
    QTRY_COMPARE_WITH_TIMEOUT(a.recorder->data.size(), 1, kWaitMs);
    // The single entry is from Bert, so neither of Rolf's two values got through. The words in his
    // lines all contain hidden, which makes one search of the pane enough.
    QCOMPARE(a.recorder->data.at(0).sender, a.idOf("Bert"));
    QVERIFY(!a.paneHas("hidden"));

    QVERIFY(a->SetParticipantMode(a.idOf("Rolf"), 4, 0));
    rolf->sendLine("PRIVMSG " + to + " :visible again");
    rolf->sendLine("PRIVMSG " + to + " :\x01" "DATA 2 9\x01");
    QTRY_VERIFY_WITH_TIMEOUT(a.paneHas("visible again"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(a.recorder->data.size(), 2, kWaitMs);
    QCOMPARE(a.recorder->data.at(1).value, DataValue::int16(9));
}

void TestIrcChatControlServers::refusedWhispers()
{
    const QString channel = newChannel();
    Member a;
    // In the calls below 2 is the kind for whispers, 8 refuses them and 0 takes them again. It
    // applies to the control itself and therefore needs its own identifier; an unknown value or a
    // foreign identifier is refused.
    const qint32 own = a->OwnParticipantID().value();
    // A setting of the control: it can be made before any room.
    QVERIFY(a->SetParticipantMode(own, 2, 8));
    QVERIFY(!a->SetParticipantMode(own, 2, 5));
    QVERIFY(!a->SetParticipantMode(own + 1000, 2, 8));
    QVERIFY(enter(a, plainPath(server(), channel), "Anna"));
    auto rolf = rawMember("Rolf", channel);
    QVERIFY(rolf);
    QTRY_VERIFY_WITH_TIMEOUT(a.idOf("Rolf") > 0, kWaitMs);

    rolf->sendLine("PRIVMSG Anna :secret one");
    rolf->sendLine("PRIVMSG Anna :\x01" "ACTION secret action\x01");
    rolf->sendLine("PRIVMSG Anna :\x01" "DATA 2 4\x01"); // data is no whisper
    // Sent last by the same client, so it shows that the whispers before it have been handled when
    // the pane is searched for them.
    rolf->sendLine("PRIVMSG " + channel.toUtf8() + " :in the room");
    QTRY_VERIFY_WITH_TIMEOUT(a.paneHas("in the room"), kWaitMs);
    QVERIFY(!a.paneHas("secret"));
    QTRY_COMPARE_WITH_TIMEOUT(a.recorder->data.size(), 1, kWaitMs);

    QVERIFY(a->SetParticipantMode(own, 2, 0));
    rolf->sendLine("PRIVMSG Anna :open again");
    QTRY_VERIFY_WITH_TIMEOUT(a.paneHas("*Rolf* open again"), kWaitMs);

    // Whispers out: the input line's /msg.
    QLineEdit *input = a->findChild<QLineEdit *>("input");
    QVERIFY(input);
    input->setText("/msg Rolf psst");
    QTest::keyClick(input, Qt::Key_Return);
    QVERIFY(!rolf->waitForLine(re(":Anna!\\S+ PRIVMSG Rolf :psst$")).isEmpty());
    // An accepted line empties the input; text that could not be sent would have stayed there.
    QVERIFY(input->text().isEmpty());
}

void TestIrcChatControlServers::serverKilled()
{
    QFETCH(IrcTestServer::Kind, kind);
    // A server of its own, since killing one of the shared ones would take it away from the tests
    // that follow.
    IrcTestServer doomed(kind);
    QString error;
    QVERIFY2(doomed.start(&error), qPrintable(error));
    Member a;
    QVERIFY(enter(a, plainPath(doomed, "#doomed"), "Anna"));
    doomed.kill();
    QTRY_COMPARE_WITH_TIMEOUT(a.state(), qint16(1), kWaitMs);
    QCOMPARE(a.recorder->states.last(), qint16(1));
    // The lost connection is reported once and as the server's doing. What is left is the state of
    // having no room: nobody in the list, and sending is refused.
    QCOMPARE(a.recorder->ends, QList<R>{R::ServerClosed});
    QVERIFY2(a.toldWhy() && a.recorder->errors.last().contains(doomed.host()), qPrintable(a->historyText()));
    QCOMPARE(a->ParticipantCount(), std::optional<qint32>(0));
    QVERIFY(!a->SendData(-1, 0, DataValue::int16(1)));
}

void TestIrcChatControlServers::tls_data()
{
    QTest::addColumn<IrcTestServer::Kind>("kind");
    QTest::addColumn<bool>("trustTestCa");
    for (IrcTestServer::Kind kind : IrcTestServer::allKinds()) {
        const QByteArray name = IrcTestServer::kindName(kind).toUtf8();
        QTest::newRow(name + " test CA trusted") << kind << true;
        QTest::newRow(name + " test CA unknown") << kind << false;
    }
}

void TestIrcChatControlServers::tls()
{
    QFETCH(bool, trustTestCa);
    IrcTestServer &s = server();
    // A port of 0 means that this kind of server offers no TLS here; the row is then skipped and
    // not failed.
    if (s.tlsPort() == 0)
        QSKIP("this server has no TLS port");
    Member a;
    if (trustTestCa)
        a->addCaCertificates(QSslCertificate::fromPath(s.caCertificatePath()));
    // The plus sign before the port asks for TLS. The test's certificate authority was added
    // before this, since the certificate is judged while the connection is being made.
    const QString path = QStringLiteral("//%1:+%2/%3").arg(s.host()).arg(s.tlsPort()).arg(newChannel());
    const bool entered = enter(a, path, "Anna");
    // Both rows run the same entry, so trust in the test's authority is the one thing that decides
    // between getting in and being rejected.
    QCOMPARE(entered, trustTestCa);
    if (!trustTestCa) {
        QCOMPARE(a.state(), qint16(1));
        QCOMPARE(a.recorder->ends, QList<R>{R::CertificateRejected});
        QVERIFY2(a.toldWhy(), qPrintable(a->historyText()));
    }
}

void TestIrcChatControlServers::untrustedCertificates_data()
{
    QTest::addColumn<IrcTestServer::TlsCertificate>("certificate");
    QTest::newRow("self-signed") << IrcTestServer::TlsCertificate::SelfSigned;
    QTest::newRow("for another host") << IrcTestServer::TlsCertificate::WrongHost;
}

void TestIrcChatControlServers::untrustedCertificates()
{
    QFETCH(IrcTestServer::TlsCertificate, certificate);
    // A server of its own, because the certificate has to be chosen before the start and the
    // shared servers are already running.
    IrcTestServer s(IrcTestServer::Kind::Ngircd);
    s.setTlsCertificate(certificate);
    QString error;
    QVERIFY2(s.start(&error), qPrintable(error));
    Member a;
    // The test's authority is trusted here, unlike in the failing row of tls(), and that must not
    // help either certificate: the entry still has to end as rejected.
    a->addCaCertificates(QSslCertificate::fromPath(s.caCertificatePath()));
    const QString path = QStringLiteral("//%1:+%2/#tls").arg(s.host()).arg(s.tlsPort());
    QVERIFY(!enter(a, path, "Anna"));
    QCOMPARE(a.state(), qint16(1));
    QCOMPARE(a.recorder->ends, QList<R>{R::CertificateRejected});
    QVERIFY2(a.toldWhy(), qPrintable(a->historyText()));
}

// CR or LF inside what the user or the program hands over never becomes a command of its own.
void TestIrcChatControlServers::noInjection()
{
    const QString channel = newChannel();
    const QString path = plainPath(server(), channel);
    // Sits in the room from the beginning and keeps what it receives, so it can say at the end
    // what reached the server from either control.
    auto watcher = rawMember("Watcher", channel);
    QVERIFY(watcher);

    // Refused before anything is sent: the entry fails, state back to 1, a line in the pane.
    Member evil;
    // CR LF, a lone LF and a NUL. The last needs its length of 5, because the NUL would otherwise
    // end the string after two letters.
    const QStringList badAliases = {"Evil\r\nJOIN #other", "Evil\nPRIVMSG " + channel + " :INJECTED", QString::fromLatin1("Ev\0il", 5)};
    for (const QString &alias : badAliases) {
        // Emptied for each name so that the comparison sees the two states of this attempt alone;
        // ends and errors are left to add up and are counted after the loop.
        evil.recorder->states.clear();
        QVERIFY(!evil->EnterRoom(path, "", alias,
                                 EnterRoomArgs::access(), EnterRoomArgs::Flags, EnterRoomArgs::Mode));
        QCOMPARE(evil.recorder->states, (QList<qint16>{2, 1}));
        QCOMPARE(evil.state(), qint16(1));
    }
    QCOMPARE(evil.recorder->ends, QList<R>(3, R::AliasHasLineBreak));
    QCOMPARE(evil.recorder->errors.size(), 3);
    QVERIFY(evil.toldWhy());
    evil.recorder->states.clear();
    QVERIFY(!evil->EnterRoom(path + "\r\nPRIVMSG " + channel + " :INJECTED", "", "Evil",
                             EnterRoomArgs::access(), EnterRoomArgs::Flags, EnterRoomArgs::Mode));
    QCOMPARE(evil.recorder->states, (QList<qint16>{2, 1}));
    QCOMPARE(evil.recorder->ends.last(), R::RoomPathInvalid);
    QVERIFY(evil.paneHas(roomPathProblem(RoomPathStatus::BadCharacter)));
    QVERIFY(!evil->EnterRoom(path, "key\r\nPRIVMSG " + channel + " :INJECTED", "Evil",
                             EnterRoomArgs::access(), EnterRoomArgs::Flags, EnterRoomArgs::Mode));
    QCOMPARE(evil.recorder->ends.last(), R::KeyInvalid);
    QVERIFY(evil.toldWhy());

    Member a;
    QVERIFY(enter(a, path, "Anna"));
    // From here on the control is in the room, so a refusal can no longer be put down to a missing
    // connection. A lone CR, a lone LF and the pair are each tried, in texts as well as in the
    // target of a whisper and of a query.
    QVERIFY(!a->SetTopic("new topic\r\nPRIVMSG " + channel + " :INJECTED"));
    QVERIFY(!a->session()->sendMessage("hello\r\nPRIVMSG " + channel + " :INJECTED"));
    QVERIFY(!a->session()->sendAction("waves\nPRIVMSG " + channel + " :INJECTED"));
    QVERIFY(!a->session()->sendWhisper("Watcher", "psst\rPRIVMSG " + channel + " :INJECTED"));
    QVERIFY(!a->session()->sendWhisper("Watcher\r\nPRIVMSG " + channel + " :INJECTED", "psst"));
    QString unused;
    QVERIFY(!a->RequestRealName(0, "Watcher\r\nPRIVMSG " + channel + " :INJECTED", false, unused));
    QVERIFY(a.paneHas("The topic holds a line break or NUL character and was not set."));
    QVERIFY(a.paneHas("The message holds a line break or NUL character and was not sent."));
    // Text data carries line breaks quoted, inside its one line.
    QVERIFY(a->SendData(-1, 0, DataValue::text("one\r\nPRIVMSG " + channel + " :QUOTED")));
    // The marker is sent last on the same connection. Once the watcher has it, whatever the
    // earlier calls let through would be among its lines, so they can be searched without further
    // waiting.
    QVERIFY(a->session()->sendMessage("marker"));

    QVERIFY(!watcher->waitForLine(re(":Anna!\\S+ PRIVMSG \\S+ :marker$")).isEmpty());
    int dataLines = 0;
    for (const QByteArray &line : watcher->receivedLines()) {
        QVERIFY2(!line.contains("INJECTED"), line.constData());
        QVERIFY2(!line.contains(" JOIN #other"), line.constData());
        // None of that control's entries got as far as the server, so its name must not turn up in
        // any line.
        QVERIFY2(!line.contains("Evil"), line.constData());
        if (line.contains("QUOTED")) {
            ++dataLines;
            // Byte 16 is the quote mark: CR travels as byte 16 and the letter r, LF as byte 16 and
            // the letter n, so the text stays in one line. The 8 in front is the type code for
            // text.
            QVERIFY(line.endsWith("DATA 8 one\x10r\x10nPRIVMSG " + channel.toUtf8() + " :QUOTED\x01"));
        }
    }
    // Counted because the check inside the loop would say nothing if the quoted line had not
    // arrived at all, and two would mean that it had been split.
    QCOMPARE(dataLines, 1);
}

QTEST_MAIN(TestIrcChatControlServers)
#include "tst_ircchatcontrolservers.moc"
