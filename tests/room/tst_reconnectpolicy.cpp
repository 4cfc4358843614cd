/*
 * Checks the waits between reconnect attempts, which double from a middle of 2000 ms, spread a
 * fifth either way and stop growing at 120000 ms. The random source is a function given a bound n,
 * so tests can fix the draw at 0, n - 1 or n / 2 and compare exact figures. The policy counts its
 * calls, so each test builds its own and steps it forward.
 */
#include "room/irc/reconnectpolicy.h"

#include <QtTest>

class tst_ReconnectPolicy : public QObject
{
    Q_OBJECT
private slots:
    void delays_data();
    void delays();
    void resetStartsAgain();
    void defaultRandomStaysInItsBand();
};

void tst_ReconnectPolicy::delays_data()
{
    QTest::addColumn<int>("attempt"); // 0 is the first wait
    QTest::addColumn<int>("lowest");  // with the smallest draw
    QTest::addColumn<int>("highest"); // with the largest draw
    QTest::newRow("first") << 0 << 1600 << 2400;
    QTest::newRow("second") << 1 << 3200 << 4800;
    QTest::newRow("third") << 2 << 6400 << 9600;
    QTest::newRow("sixth") << 5 << 51200 << 76800;
    // 96000 is 80% of 120000, not of the doubled 128000, so the ceiling applies before the spread;
    // the top is then cut to 120000 again.
    QTest::newRow("seventh reaches the ceiling") << 6 << 96000 << 120000;
    QTest::newRow("long after") << 40 << 96000 << 120000;
}

void tst_ReconnectPolicy::delays()
{
    QFETCH(int, attempt);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    ReconnectPolicy low([](quint32) { return 0u; });
    ReconnectPolicy high([](quint32 n) { return n - 1; });
    int lo = 0, hi = 0;
    // A wait depends on the calls before it: attempt 2 needs three calls, and only the last is
    // compared.
    for (int i = 0; i <= attempt; ++i) {
        lo = low.nextDelayMs();
        hi = high.nextDelayMs();
    }
    QCOMPARE(lo, lowest);
    QCOMPARE(hi, highest);
    QCOMPARE(low.attempts(), attempt + 1);
}

void tst_ReconnectPolicy::resetStartsAgain()
{
    ReconnectPolicy p([](quint32 n) { return n / 2; });
    QCOMPARE(p.nextDelayMs(), 2000);
    QCOMPARE(p.nextDelayMs(), 4000);
    p.reset();
    QCOMPARE(p.attempts(), 0);
    QCOMPARE(p.nextDelayMs(), 2000);
}

void tst_ReconnectPolicy::defaultRandomStaysInItsBand()
{
    ReconnectPolicy p;
    for (int round = 0; round < 50; ++round) {
        p.reset();
        const int first = p.nextDelayMs();
        QVERIFY2(first >= 1600 && first <= 2400, qPrintable(QString::number(first)));
    }
}

QTEST_APPLESS_MAIN(tst_ReconnectPolicy)
#include "tst_reconnectpolicy.moc"
