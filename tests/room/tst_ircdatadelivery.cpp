// Game data not yet known to have arrived: the PING that marks it, the PONG that settles it, and
// the refusal that names the oldest of it.

#include "room/data/chatcodes.h"
#include "room/data/datavalue.h"
#include "room/irc/ircdatadelivery.h"

#include <QtTest>

class TestIrcDataDelivery : public QObject
{
    Q_OBJECT

private slots:
    void delivery();
};

// What was refused is the oldest unconfirmed data to that target; a PONG settles everything
// sent before its PING.
void TestIrcDataDelivery::delivery()
{
    IrcDataDelivery delivery;
    QVERIFY(!delivery.markerToken()); // nothing to check
    delivery.sent("#room", ParticipantRef::WholeRoom, DataValue::int16Array({0, 1, 2, 3, 4}));
    const std::optional<QString> first = delivery.markerToken();
    QVERIFY(first);
    QVERIFY(!delivery.markerToken()); // covered already
    delivery.sent("bob", 7, DataValue::int16(1));
    delivery.sent("#room", ParticipantRef::WholeRoom, DataValue::int16Array({0, 1, 5, 6, 7}));
    delivery.sent("carol", 8, DataValue::int16(1));
    delivery.withdrawLast(); // never left
    const std::optional<QString> second = delivery.markerToken(); // one PING for both
    QVERIFY(second && *second != *first);
    QCOMPARE(delivery.pendingCount(), 3);

    QVERIFY(!delivery.refused("carol"));
    const std::optional<IrcDataDelivery::Pending> refusedToBob = delivery.refused("bob");
    QVERIFY(refusedToBob);
    QCOMPARE(refusedToBob->recipient, 7);
    QCOMPARE(refusedToBob->value, DataValue::int16(1));

    QVERIFY(!delivery.confirmed(u"tessarin-12345")); // the link's own keep-alive PING
    QVERIFY(!delivery.confirmed(u"tessarin-data-x"));
    QVERIFY(delivery.confirmed(*first));
    QCOMPARE(delivery.pendingCount(), 1);
    const std::optional<IrcDataDelivery::Pending> refused = delivery.refused("#room");
    QVERIFY(refused);
    QCOMPARE(refused->value, DataValue::int16Array({0, 1, 5, 6, 7}));
    QCOMPARE(refused->recipient, qint32(ParticipantRef::WholeRoom));
    QVERIFY(!delivery.refused("#room"));

    // A server that never answers PING: the oldest unconfirmed data are forgotten.
    for (int i = 0; i < IrcDataDelivery::kMaxPending + 5; ++i)
        delivery.sent("#room", ParticipantRef::WholeRoom, DataValue::int16(qint16(i)));
    QCOMPARE(delivery.pendingCount(), IrcDataDelivery::kMaxPending);
    QCOMPARE(delivery.refused("#room")->value, DataValue::int16(5));
    QVERIFY(delivery.confirmed(*delivery.markerToken()));
    QCOMPARE(delivery.pendingCount(), 0);
}

QTEST_APPLESS_MAIN(TestIrcDataDelivery)
#include "tst_ircdatadelivery.moc"
