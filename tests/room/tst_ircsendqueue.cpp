#include "room/irc/ircsendqueue.h"

#include <QtTest>

// Drives a queue with a clock that the test moves.
class PacedSender
{
public:
    PacedSender() = default; // the queue's own defaults
    explicit PacedSender(IrcSendQueue::Pacing pacing) : queue(pacing) {}

    // Moves the clock to `until`, sending whatever pacing lets go, each line stamped with the
    // time it left.
    void runUntil(qint64 until)
    {
        while (true) {
            while (auto line = queue.take(now))
                sent.append({now, *line});
            const qint64 wait = queue.msUntilNext(now);
            if (wait < 0 || now + wait > until)
                break;
            QVERIFY(wait > 0); // take() gave everything that was due
            now += wait;
        }
        now = until;
    }

    IrcSendQueue queue;
    qint64 now = 1000;
    QList<QPair<qint64, QByteArray>> sent;
};

class TestIrcSendQueue : public QObject
{
    Q_OBJECT
private slots:
    void burstThenSteadyRate_data();
    void burstThenSteadyRate();
    void keepsOrderAndNeverDrops();
    void urgentLinesGoFirst();
    void highLinesGoBeforeNormalOnes();
    void idleTimeBuildsANewBurst();
    void refusesBeyondTheBound();
    void fullQueueStillTakesUrgentLines();
    void takeAllEmptiesInOrder();
    void defaultsKeepPaceWithTheSlowestServer();
};

void TestIrcSendQueue::burstThenSteadyRate_data()
{
    QTest::addColumn<int>("burst");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("lines");

    QTest::newRow("five at once, then one a second, 100 lines") << 5 << 1000 << 100;
    QTest::newRow("burst 1") << 1 << 200 << 10;
    QTest::newRow("burst larger than the lines") << 10 << 100 << 4;
}

void TestIrcSendQueue::burstThenSteadyRate()
{
    QFETCH(int, burst);
    QFETCH(int, interval);
    QFETCH(int, lines);
    PacedSender s({burst, interval});
    const qint64 start = s.now;
    for (int i = 0; i < lines; ++i)
        QVERIFY(s.queue.enqueue(QByteArray::number(i)));
    s.runUntil(start + qint64(lines) * interval + 1);

    QCOMPARE(s.sent.size(), lines);
    for (int i = 0; i < lines; ++i) {
        // The first `burst` lines leave at once, then one every interval.
        const qint64 expected = start + (i < burst ? 0 : qint64(i - burst + 1) * interval);
        QCOMPARE(s.sent.at(i).first, expected);
    }
    QVERIFY(s.queue.isEmpty());
    QCOMPARE(s.queue.msUntilNext(s.now), -1);
}

void TestIrcSendQueue::keepsOrderAndNeverDrops()
{
    PacedSender s({3, 100});
    QList<QByteArray> expected;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < round % 4; ++i) {
            const QByteArray line = QByteArray::number(round) + '.' + QByteArray::number(i);
            QVERIFY(s.queue.enqueue(line));
            expected.append(line);
        }
        s.runUntil(s.now + 37);
    }
    s.runUntil(s.now + 100000);
    QList<QByteArray> got;
    for (const auto &entry : s.sent)
        got.append(entry.second);
    QCOMPARE(got, expected);
}

void TestIrcSendQueue::urgentLinesGoFirst()
{
    PacedSender s({1, 100});
    s.queue.enqueue("a");
    s.queue.enqueue("b");
    s.queue.enqueue("c");
    s.runUntil(s.now); // "a" leaves
    const qint64 start = s.now;
    s.queue.enqueue("PONG 1", IrcSendQueue::Priority::Urgent);
    s.queue.enqueue("PONG 2", IrcSendQueue::Priority::Urgent);
    QCOMPARE(s.queue.msUntilNext(s.now), 0);
    s.runUntil(s.now + 1000);
    QList<QByteArray> got;
    QList<qint64> at;
    for (const auto &entry : s.sent) {
        got.append(entry.second);
        at.append(entry.first - start);
    }
    QCOMPARE(got, (QList<QByteArray>{"a", "PONG 1", "PONG 2", "b", "c"}));
    // The answers leave at once, and the lines after them wait for the pace they used up.
    QCOMPARE(at, (QList<qint64>{0, 0, 0, 300, 400}));
}

// Our own moves pass answers waiting for single members, at the same pace, each lane in order.
void TestIrcSendQueue::highLinesGoBeforeNormalOnes()
{
    PacedSender s({2, 100});
    const qint64 start = s.now;
    for (int i = 0; i < 5; ++i)
        s.queue.enqueue("answer " + QByteArray::number(i));
    s.runUntil(s.now); // two answers leave at once
    s.queue.enqueue("move 1", IrcSendQueue::Priority::High);
    s.queue.enqueue("move 2", IrcSendQueue::Priority::High);
    s.queue.enqueue("PONG", IrcSendQueue::Priority::Urgent);
    s.runUntil(s.now + 10000);
    QList<QByteArray> got;
    QList<qint64> at;
    for (const auto &entry : s.sent) {
        got.append(entry.second);
        at.append(entry.first - start);
    }
    QCOMPARE(got, (QList<QByteArray>{"answer 0", "answer 1", "PONG", "move 1", "move 2", "answer 2",
                                     "answer 3", "answer 4"}));
    QCOMPARE(at, (QList<qint64>{0, 0, 0, 200, 300, 400, 500, 600}));
    // Both lanes share the bound.
    IrcSendQueue full({1, 1000});
    for (int i = 0; i < IrcSendQueue::kMaxLines / 2; ++i) {
        QVERIFY(full.enqueue("n"));
        QVERIFY(full.enqueue("h", IrcSendQueue::Priority::High));
    }
    QVERIFY(!full.enqueue("h", IrcSendQueue::Priority::High));
    QCOMPARE(full.takeAll().first(), QByteArray("h"));
}

void TestIrcSendQueue::idleTimeBuildsANewBurst()
{
    PacedSender s({4, 250});
    for (int i = 0; i < 8; ++i)
        s.queue.enqueue("x");
    s.runUntil(s.now + 10000);
    QCOMPARE(s.sent.size(), 8);
    const qint64 quietFrom = s.now;

    // After a long pause the whole burst is available again ...
    for (int i = 0; i < 4; ++i)
        s.queue.enqueue("y");
    s.runUntil(s.now);
    QCOMPARE(s.sent.size(), 12);
    QCOMPARE(s.sent.last().first, quietFrom);
    // ... but not more.
    s.queue.enqueue("z");
    QCOMPARE(s.queue.msUntilNext(s.now), 250);

    // A short pause earns back only what it is worth.
    PacedSender t({4, 250});
    for (int i = 0; i < 4; ++i)
        t.queue.enqueue("x");
    t.runUntil(t.now);
    t.runUntil(t.now + 500); // two intervals of credit
    for (int i = 0; i < 4; ++i)
        t.queue.enqueue("y");
    const qint64 resumed = t.now;
    t.runUntil(t.now);
    QCOMPARE(t.sent.size(), 6);
    QCOMPARE(t.queue.msUntilNext(resumed), 250);
}

void TestIrcSendQueue::refusesBeyondTheBound()
{
    IrcSendQueue queue({1, 1000});
    for (int i = 0; i < IrcSendQueue::kMaxLines; ++i)
        QVERIFY(queue.enqueue("x"));
    QVERIFY(!queue.enqueue("one too many"));
    QCOMPARE(queue.size(), IrcSendQueue::kMaxLines);
}

// A full queue still takes answers to the server's PING, and sends them first; the urgent lane
// has a small bound of its own.
void TestIrcSendQueue::fullQueueStillTakesUrgentLines()
{
    PacedSender s({1, 1000});
    for (int i = 0; i < IrcSendQueue::kMaxLines; ++i)
        QVERIFY(s.queue.enqueue("x"));
    QVERIFY(!s.queue.enqueue("one too many"));
    for (int i = 0; i < IrcSendQueue::kMaxUrgentLines; ++i)
        QVERIFY(s.queue.enqueue("PONG " + QByteArray::number(i), IrcSendQueue::Priority::Urgent));
    QVERIFY(!s.queue.enqueue("PONG beyond", IrcSendQueue::Priority::Urgent));
    QCOMPARE(s.queue.size(), IrcSendQueue::kMaxLines + IrcSendQueue::kMaxUrgentLines);
    s.runUntil(s.now);
    QCOMPARE(s.sent.size(), IrcSendQueue::kMaxUrgentLines);
    QCOMPARE(s.sent.first().second, QByteArray("PONG 0"));
    // Once they left, the lane takes more, and the full normal lane still refuses.
    QVERIFY(s.queue.enqueue("PONG again", IrcSendQueue::Priority::Urgent));
    QVERIFY(!s.queue.enqueue("still too many"));
}

void TestIrcSendQueue::takeAllEmptiesInOrder()
{
    IrcSendQueue queue({1, 1000});
    queue.enqueue("a");
    queue.enqueue("b");
    queue.enqueue("P", IrcSendQueue::Priority::Urgent);
    QCOMPARE(queue.takeAll(), (QList<QByteArray>{"P", "a", "b"}));
    QVERIFY(queue.isEmpty());
}

// Measured with each server's own flood limits (tst_ircburst runs the same series for real):
// ngircd takes about 4 lines at once and then 3 a second; InspIRCd 9 at once, then one a second,
// and drops a client with 10 KiB waiting; ircd-hybrid 2 to 9 at once, then one a second, and drops
// a client with 2560 bytes waiting. A steady rate above one line a second makes the waiting lines
// grow without end on the latter two, so a long series would end in a disconnect; a burst of more
// than a handful of long lines (a set of positions is some 250 bytes) would fill hybrid's queue.
//
// The data protocol promises other clients exactly this pace: five lines at once, then one a second.
void TestIrcSendQueue::defaultsKeepPaceWithTheSlowestServer()
{
    PacedSender s;
    const qint64 start = s.now;
    for (int i = 0; i < 8; ++i)
        QVERIFY(s.queue.enqueue(QByteArray::number(i)));
    s.runUntil(start + 3000);
    QList<qint64> at;
    for (const auto &entry : s.sent)
        at.append(entry.first - start);
    QCOMPARE(at, (QList<qint64>{0, 0, 0, 0, 0, 1000, 2000, 3000}));
    QCOMPARE(s.queue.pacing().burst, 5);
    QCOMPARE(s.queue.pacing().intervalMs, 1000);
}

QTEST_APPLESS_MAIN(TestIrcSendQueue)
#include "tst_ircsendqueue.moc"
