// A room's plain modes from its mode reply and MODE lines, and the server's refusals of our
// messages with the data they refused: no socket, no session.

#include "room/data/datavalue.h"
#include "room/irc/ircdatadelivery.h"
#include "room/irc/ircmessage.h"
#include "room/irc/ircroommodes.h"
#include "room/irc/ircsendrefusal.h"
#include "room/irc/ircserverfeatures.h"

#include <QtTest>

class TestIrcRoomModes : public QObject
{
    Q_OBJECT

private slots:
    void modes_data();
    void modes();
    void refusals_data();
    void refusals();
    void delivery();
};

void TestIrcRoomModes::modes_data()
{
    QTest::addColumn<QString>("reply");       // the 324's parameters after the channel; empty: none came
    QTest::addColumn<QStringList>("changes"); // MODE lines' parameters after the channel
    QTest::addColumn<QString>("modes");
    QTest::addColumn<bool>("blocksCtcp");
    QTest::addColumn<bool>("lastChanged");

    QTest::newRow("new public room") << "+Cnst" << QStringList{} << "Cnst" << true << false;
    QTest::newRow("plain room") << "+nt" << QStringList{} << "nt" << false << false;
    QTest::newRow("lifted") << "+Cnst" << QStringList{"-C"} << "nst" << false << true;
    QTest::newRow("set mid-game") << "+nt" << QStringList{"+C"} << "ntC" << true << true;
    QTest::newRow("set twice") << "+Cnt" << QStringList{"+C"} << "Cnt" << true << false;
    QTest::newRow("key and limit with parameters") << "+Cklnt secret 10"
                                                   << QStringList{"-k+m secret"} << "Clntm" << true << true;
    QTest::newRow("status and list modes skipped") << "+nt"
                                                   << QStringList{"+obv-C alice *!*@bad bob"} << "nt" << false << false;
    QTest::newRow("status mode letter as argument") << "+nt" << QStringList{"+o C"} << "nt" << false << false;
    QTest::newRow("no mode reply, a change") << "" << QStringList{"+C"} << "C" << true << true;
    QTest::newRow("minus in a reply means nothing") << "+n-C" << QStringList{} << "n" << false << false;
    QTest::newRow("empty change") << "+nt" << QStringList{""} << "nt" << false << false;
}

void TestIrcRoomModes::modes()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, changes);
    QFETCH(QString, modes);
    QFETCH(bool, blocksCtcp);
    QFETCH(bool, lastChanged);

    IrcServerFeatures features;
    features.parse({"PREFIX=(qaohv)~&@%+", "CHANMODES=beI,k,l,CimnpstM"});
    IrcRoomModes room(features);
    QVERIFY(!room.known());
    if (!reply.isEmpty())
        room.setModes(reply.split(u' '));
    bool changed = false;
    for (const QString &change : changes)
        changed = room.change(change.split(u' '));
    QCOMPARE(room.modes(), modes);
    QCOMPARE(room.blocksCtcp(), blocksCtcp);
    QCOMPARE(changed, lastChanged);
    QVERIFY(room.known());
    room.clear();
    QVERIFY(!room.known());
    QVERIFY(!room.blocksCtcp());
}

void TestIrcRoomModes::refusals_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("isRefusal");
    QTest::addColumn<Irc::SendRefusal>("reason");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("sentenceHas");

    using R = Irc::SendRefusal;
    QTest::newRow("404 no CTCP (inspircd)")
        << QByteArray(":srv 404 me #Room :You cannot send CTCPs to this channel whilst the +C (noctcp) mode is set.")
        << true << R::RoomRefuses << "#Room" << "noctcp";
    QTest::newRow("492 no CTCP") << QByteArray(":srv 492 me #Room :Cannot send CTCP") << true << R::RoomRefusesCtcp
                                 << "#Room" << "blocks game data";
    QTest::newRow("489 secure only") << QByteArray(":srv 489 me #Room :Cannot send") << true << R::RoomRefuses
                                     << "#Room" << "Cannot send";
    QTest::newRow("716 caller-ID") << QByteArray(":srv 716 me bob :is in +g mode (server-side ignore.)") << true
                                   << R::CallerId << "bob" << "caller-ID";
    QTest::newRow("477 registered only") << QByteArray(":srv 477 me bob :You need to be identified") << true
                                         << R::LoggedInOnly << "bob" << "logged in";
    QTest::newRow("486 registered only") << QByteArray(":srv 486 me bob :You must log in") << true
                                         << R::LoggedInOnly << "bob" << "logged in";
    QTest::newRow("531 refuses") << QByteArray(":srv 531 me bob :You are not permitted") << true
                                 << R::MemberRefuses << "bob" << "not permitted";
    QTest::newRow("401 gone") << QByteArray(":srv 401 me bob :No such nick") << true << R::NoSuchMember << "bob"
                              << "no longer";
    QTest::newRow("717 notify is no refusal") << QByteArray(":srv 717 me bob :has been informed") << false
                                              << R::RoomRefuses << "" << "";
    QTest::newRow("482 is no refusal of a message") << QByteArray(":srv 482 me #Room :You're not operator")
                                                    << false << R::RoomRefuses << "" << "";
    QTest::newRow("404 without target") << QByteArray(":srv 404 me") << false << R::RoomRefuses << "" << "";
}

void TestIrcRoomModes::refusals()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, isRefusal);
    QFETCH(Irc::SendRefusal, reason);
    QFETCH(QString, target);
    QFETCH(QString, sentenceHas);

    const IrcParseResult parsed = parseIrcLine(line);
    QCOMPARE(parsed.status, IrcParseStatus::Ok);
    const std::optional<IrcSendRefusal> refusal = IrcSendRefusal::fromNumeric(parsed.message);
    QCOMPARE(refusal.has_value(), isRefusal);
    if (!refusal)
        return;
    QCOMPARE(refusal->reason, reason);
    QCOMPARE(refusal->target, target);
    QVERIFY2(refusal->sentence().contains(sentenceHas), qPrintable(refusal->sentence()));
    QVERIFY(refusal->sentence().contains(target));
}

// What was refused is the oldest unconfirmed data to that target; a PONG settles everything
// sent before its PING.
void TestIrcRoomModes::delivery()
{
    IrcDataDelivery delivery;
    QVERIFY(!delivery.markerToken()); // nothing to check
    delivery.sent("#room", std::nullopt, DataValue::int16Array({0, 1, 2, 3, 4}));
    const std::optional<QString> first = delivery.markerToken();
    QVERIFY(first);
    QVERIFY(!delivery.markerToken()); // covered already
    delivery.sent("bob", 7, DataValue::int16(1));
    delivery.sent("#room", std::nullopt, DataValue::int16Array({0, 1, 5, 6, 7}));
    delivery.sent("carol", 8, DataValue::int16(1));
    delivery.withdrawLast(); // never left
    const std::optional<QString> second = delivery.markerToken(); // one PING for both
    QVERIFY(second && *second != *first);
    QCOMPARE(delivery.pendingCount(), 3);

    QVERIFY(!delivery.refused("carol"));
    const std::optional<IrcDataDelivery::Pending> refusedToBob = delivery.refused("bob");
    QVERIFY(refusedToBob);
    QCOMPARE(refusedToBob->recipient, std::optional<qint32>(7));
    QCOMPARE(refusedToBob->value, DataValue::int16(1));

    QVERIFY(!delivery.confirmed(u"tessarin-12345")); // the link's own keep-alive PING
    QVERIFY(!delivery.confirmed(u"tessarin-data-x"));
    QVERIFY(delivery.confirmed(*first));
    QCOMPARE(delivery.pendingCount(), 1);
    const std::optional<IrcDataDelivery::Pending> refused = delivery.refused("#room");
    QVERIFY(refused);
    QCOMPARE(refused->value, DataValue::int16Array({0, 1, 5, 6, 7}));
    QVERIFY(!delivery.refused("#room"));

    // A server that never answers PING: the oldest unconfirmed data are forgotten.
    for (int i = 0; i < IrcDataDelivery::kMaxPending + 5; ++i)
        delivery.sent("#room", std::nullopt, DataValue::int16(qint16(i)));
    QCOMPARE(delivery.pendingCount(), IrcDataDelivery::kMaxPending);
    QCOMPARE(delivery.refused("#room")->value, DataValue::int16(5));
    QVERIFY(delivery.confirmed(*delivery.markerToken()));
    QCOMPARE(delivery.pendingCount(), 0);
}

QTEST_APPLESS_MAIN(TestIrcRoomModes)
#include "tst_ircroommodes.moc"
