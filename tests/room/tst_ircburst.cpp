// A fast series of game data against the servers' own flood limits, as on a public network: the
// send queue's pacing must bring every value across, in order, without a disconnect.

#include "room/widgets/ircchatcontrol.h"
#include "irctestserver.h"
#include "room/irc/ircsession.h"

#include <QtTest>

#include <map>
#include <memory>

namespace {

constexpr int kValues = 100;
// The default pace lets five lines go at once and then one a second; the series must come
// across in that time (plus the servers' own delays), so a slower default fails here.
constexpr int kExpectedMs = (kValues - 5) * 1000;

struct Pair
{
    IrcChatControl sender;
    IrcChatControl receiver;
    QList<DataValue> received;
    QList<qint16> senderStates;
};

bool enter(IrcChatControl &c, const QString &path, const QString &alias)
{
    return c.EnterRoom(path, QString(), alias,
                       EnterRoomArgs::access(), EnterRoomArgs::Flags, EnterRoomArgs::Mode)
        && QTest::qWaitFor([&] { return c.ConnectionState() != std::optional<qint16>(2); }, 20000)
        && c.ConnectionState() == std::optional<qint16>(3);
}

} // namespace

class TestIrcBurst : public QObject
{
    Q_OBJECT
private slots:
    void hundredValuesOnEveryServer();
};

// The three servers run side by side, so the whole takes as long as the slowest.
void TestIrcBurst::hundredValuesOnEveryServer()
{
    std::map<IrcTestServer::Kind, std::unique_ptr<IrcTestServer>> servers;
    std::map<IrcTestServer::Kind, std::unique_ptr<Pair>> pairs;
    for (IrcTestServer::Kind kind : IrcTestServer::allKinds()) {
        auto server = std::make_unique<IrcTestServer>(kind);
        server->setFloodControl(IrcTestServer::FloodControl::ServerDefaults);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        auto pair = std::make_unique<Pair>();
        const QString path = QStringLiteral("//%1:%2/#Burst").arg(server->host()).arg(server->port());
        QVERIFY(enter(pair->sender, path, "Sender"));
        QVERIFY(enter(pair->receiver, path, "Receiver"));
        Pair *p = pair.get();
        connect(&p->receiver, &ChatControl::DataReceived, this,
                [p](qint32, const DataValue &v, const QVariant &) { p->received.append(v); });
        connect(&p->sender, &ChatControl::StateChanged, this, [p](qint16 s) { p->senderStates.append(s); });
        servers[kind] = std::move(server);
        pairs[kind] = std::move(pair);
    }

    for (auto &[kind, pair] : pairs) {
        for (int i = 0; i < kValues; ++i)
            QVERIFY(pair->sender.SendData(-1, 0, DataValue::int16Array({0, qint16(i), 7, 1755, 3255})));
    }
    const bool complete = QTest::qWaitFor(
        [&] {
            for (auto &[kind, pair] : pairs) {
                if (pair->received.size() < kValues || !pair->senderStates.isEmpty())
                    return false;
            }
            return true;
        },
        kExpectedMs + 30000);

    for (auto &[kind, pair] : pairs) {
        const QByteArray name = IrcTestServer::kindName(kind).toUtf8();
        QVERIFY2(pair->senderStates.isEmpty(), name + ": " + pair->sender.historyText().toUtf8());
        QVERIFY2(pair->received.size() == kValues, name + ": " + QByteArray::number(pair->received.size()));
        for (int i = 0; i < kValues; ++i)
            QCOMPARE(pair->received.at(i).element(1), std::optional<qint32>(i));
    }
    QVERIFY(complete);
}

QTEST_MAIN(TestIrcBurst)
#include "tst_ircburst.moc"
