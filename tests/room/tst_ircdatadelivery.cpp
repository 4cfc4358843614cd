// Game data not yet known to have arrived: the PINGs that mark it, the PONGs that settle it, and
// the refusals that name it, told apart from refusals of text to the same target.

#include "room/data/chatcodes.h"
#include "room/data/datavalue.h"
#include "room/irc/ircdatadelivery.h"

#include <QtTest>

class TestIrcDataDelivery : public QObject
{
    Q_OBJECT

private slots:
    void script_data();
    void script();
    void serverThatNeverAnswersPing();
};

// Each step of a script, as the link and the server would see it:
//   "queue T N"     data N (a number) to target T enters the send queue
//   "withdraw"      the data last queued did not leave
//   "data T"        the oldest data queued for T leaves; "data T ping": a PING must go first
//   "text T"        a line of text to T leaves; "text T ping": a PING must go first
//   "drained"       the queue is empty; "drained ping": a PING must follow
//   "pong"          the oldest PING still unanswered is answered
//   "refuse T N"    the server refuses a message to T, and it is data N; "refuse T -": not data
void TestIrcDataDelivery::script_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("pendingAtEnd");

    QTest::newRow("refused before its PONG")
        << QStringList{"queue #room 1", "data #room", "drained ping", "refuse #room 1", "pong"} << 0;
    QTest::newRow("arrived: the PONG came first")
        << QStringList{"queue #room 1", "data #room", "drained ping", "pong", "refuse #room -"} << 0;
    QTest::newRow("one PING for a burst, refusals in order")
        << QStringList{"queue #room 1", "queue #room 2", "data #room", "data #room", "drained ping",
                       "refuse #room 1", "refuse #room 2", "refuse #room -", "pong"}
        << 0;
    QTest::newRow("text after a move: the move's PONG, then the text's refusal")
        << QStringList{"queue #room 1", "data #room", "text #room ping", "drained", "pong", "refuse #room -"} << 0;
    QTest::newRow("text after a move: the move refused, then the text passes")
        << QStringList{"queue #room 1", "data #room", "text #room ping", "drained", "refuse #room 1", "pong"} << 0;
    QTest::newRow("a move after text: the text's refusal")
        << QStringList{"text #room", "queue #room 1", "data #room ping", "drained ping", "refuse #room -", "pong",
                       "refuse #room 1", "pong"}
        << 0;
    QTest::newRow("text to someone else shares the stretch")
        << QStringList{"queue #room 1", "data #room", "text bob", "drained ping", "refuse bob -",
                       "refuse #room 1"}
        << 0;
    QTest::newRow("data still queued cannot be refused")
        << QStringList{"queue #room 1", "queue bob 2", "data bob", "drained ping", "refuse #room -",
                       "refuse bob 2"}
        << 1;
    QTest::newRow("a withdrawn line is not awaited")
        << QStringList{"queue #room 1", "queue carol 2", "withdraw", "data #room", "drained ping", "refuse carol -",
                       "pong"}
        << 0;
    QTest::newRow("text alone needs no PING")
        << QStringList{"text #room", "text bob", "drained", "refuse #room -"} << 0;
    QTest::newRow("data waits for its own PONG, not an earlier one")
        << QStringList{"queue #room 1", "data #room", "drained ping", "queue #room 2", "data #room",
                       "drained ping", "pong", "refuse #room 2"}
        << 0;
}

void TestIrcDataDelivery::script()
{
    QFETCH(QStringList, steps);
    QFETCH(int, pendingAtEnd);
    IrcDataDelivery delivery;
    QStringList pings; // tokens written and not yet answered
    for (const QString &step : std::as_const(steps)) {
        const QStringList word = step.split(u' ');
        const QString &what = word[0];
        const auto expectPing = [&](const std::optional<QString> &token, bool expected) {
            QVERIFY2(token.has_value() == expected, qPrintable(step));
            if (token) {
                QVERIFY2(!pings.contains(*token), qPrintable(*token));
                pings.append(*token);
            }
        };
        if (what == u"queue") {
            delivery.sent(word[1], ParticipantRef::WholeRoom, DataValue::int16(qint16(word[2].toInt())));
        } else if (what == u"withdraw") {
            delivery.withdrawLast();
        } else if (what == u"data" || what == u"text") {
            expectPing(delivery.writing(word[1], what == u"data"), word.size() > 2);
        } else if (what == u"drained") {
            expectPing(delivery.markerToken(), word.size() > 1);
        } else if (what == u"pong") {
            QVERIFY2(!pings.isEmpty(), "no PING to answer");
            QVERIFY(delivery.confirmed(pings.takeFirst()));
        } else if (what == u"refuse") {
            const std::optional<IrcDataDelivery::Pending> refused = delivery.refused(word[1]);
            if (word[2] == u"-") {
                QVERIFY2(!refused, qPrintable(step));
            } else {
                QVERIFY2(refused, qPrintable(step));
                QCOMPARE(refused->value, DataValue::int16(qint16(word[2].toInt())));
            }
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
    QCOMPARE(delivery.pendingCount(), pendingAtEnd);
    // Tokens that are not ours settle nothing.
    QVERIFY(!delivery.confirmed(u"tessarin-12345")); // the link's own keep-alive PING
    QVERIFY(!delivery.confirmed(u"tessarin-data-x"));
}

// A server that never answers PING: the oldest unconfirmed data are forgotten, and one PONG at
// last settles everything before it.
void TestIrcDataDelivery::serverThatNeverAnswersPing()
{
    IrcDataDelivery delivery;
    for (int i = 0; i < IrcDataDelivery::kMaxPending + 5; ++i) {
        delivery.sent("#room", ParticipantRef::WholeRoom, DataValue::int16(qint16(i)));
        QVERIFY(!delivery.writing("#room", true));
    }
    QCOMPARE(delivery.pendingCount(), IrcDataDelivery::kMaxPending);
    QCOMPARE(delivery.refused("#room")->value, DataValue::int16(5));
    const std::optional<QString> token = delivery.markerToken();
    QVERIFY(token);
    QVERIFY(delivery.confirmed(*token));
    QCOMPARE(delivery.pendingCount(), 0);
}

QTEST_APPLESS_MAIN(TestIrcDataDelivery)
#include "tst_ircdatadelivery.moc"
