// Netsplits seen from the room, driven by server lines alone: no socket, no session.

#include "room/irc/ircmessage.h"
#include "room/irc/ircnetsplitwatch.h"
#include "room/irc/ircroster.h"
#include "room/irc/ircserverfeatures.h"

#include <QSignalSpy>
#include <QtTest>

class TestIrcNetsplitWatch : public QObject
{
    Q_OBJECT

private slots:
    void netsplitQuit_data();
    void netsplitQuit();
    void watch_data();
    void watch();
};

void TestIrcNetsplitWatch::netsplitQuit_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("isNetsplit");

    QTest::newRow("two servers") << "hub.irc.test leaf.irc.test" << true;
    QTest::newRow("hyphens and digits") << "hub-1.example.net eu-2.example.net" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("one server") << "hub.irc.test" << false;
    QTest::newRow("names without a dot") << "hub leaf" << false;
    QTest::newRow("three names") << "a.test b.test c.test" << false;
    QTest::newRow("a sentence") << "Quit: gone.home now.ok" << false;
    QTest::newRow("trailing space") << "hub.irc.test leaf.irc.test " << false;
    QTest::newRow("leaving") << "Leaving" << false;
}

void TestIrcNetsplitWatch::netsplitQuit()
{
    QFETCH(QString, message);
    QFETCH(bool, isNetsplit);
    QCOMPARE(IrcNetsplitWatch::isNetsplitQuit(message), isNetsplit);
}

// Lines go to the watch first and then to the roster, as the session hands them on. A script
// step is a server line, "!005 TOKEN" for an ISUPPORT line in the room, "!clear" for the end
// of the stay, "!settle" for the moment the others get to follow a return, or "!giveup" for the
// time after which a split nobody came back from is over, "!repeat" for the time after which a
// member who began a split may begin one again.
void TestIrcNetsplitWatch::watch_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("began");
    QTest::addColumn<int>("healed");
    QTest::addColumn<int>("awaited");

    const QString split = QStringLiteral(" QUIT :hub.irc.test leaf.irc.test");
    QTest::newRow("split and return") << QStringList{":bob!b@h" + split, ":bob!b@h JOIN #Room"} << 1 << 1 << 0;
    QTest::newRow("two leave, one is back") << QStringList{":bob!b@h" + split, ":carl!c@h" + split, ":bob!b@h JOIN #Room"}
                                            << 1 << 1 << 1;
    QTest::newRow("back under another case") << QStringList{":bob!b@h" + split, ":BOB!b@h JOIN #Room"} << 1 << 1 << 0;
    QTest::newRow("ordinary quit and return") << QStringList{":bob!b@h QUIT :Leaving", ":bob!b@h JOIN #Room"} << 0 << 0 << 0;
    QTest::newRow("server names without dots") << QStringList{":bob!b@h QUIT :hub leaf"} << 0 << 0 << 0;
    QTest::newRow("our own quit") << QStringList{":anna!a@h" + split} << 0 << 0 << 0;
    QTest::newRow("a stranger's quit") << QStringList{":zed!z@h" + split} << 0 << 0 << 0;
    QTest::newRow("a newcomer is no return") << QStringList{":bob!b@h" + split, ":zed!z@h JOIN #Room"} << 1 << 0 << 1;
    QTest::newRow("part is no return") << QStringList{":bob!b@h" + split, ":carl!c@h PART #Room"} << 1 << 0 << 1;
    QTest::newRow("back under a late case mapping")
        << QStringList{":[dave]!d@h" + split, "!005 CASEMAPPING=ascii", ":[dave]!d@h JOIN #Room"} << 1 << 1 << 0;
    QTest::newRow("stay ended before the return") << QStringList{":bob!b@h" + split, ":bob!b@h JOIN #Room", "!clear"}
                                                  << 1 << 0 << 0;
    QTest::newRow("a second split is the same") << QStringList{":bob!b@h" + split, ":carl!c@h QUIT :x.test y.test"}
                                                << 1 << 0 << 2;
    // Whoever did not follow the first return is not awaited for ever: the next split is noticed.
    QTest::newRow("the next split after one who stayed away")
        << QStringList{":bob!b@h" + split, ":carl!c@h" + split, ":bob!b@h JOIN #Room", "!settle", ":[dave]!d@h" + split}
        << 2 << 1 << 1;
    QTest::newRow("nobody comes back") << QStringList{":bob!b@h" + split, "!giveup", ":carl!c@h" + split}
                                       << 2 << 1 << 1;
    // Quit text alone can be made up: one member's begins one split a while, however often.
    const QStringList fakedTwice = {":bob!b@h" + split, ":bob!b@h JOIN #Room", "!settle",
                                    ":bob!b@h" + split, ":bob!b@h JOIN #Room", "!settle",
                                    ":bob!b@h" + split, ":bob!b@h JOIN #Room"};
    QTest::newRow("one member's splits over and over") << fakedTwice << 1 << 1 << 0;
    QTest::newRow("another member's split is another")
        << QStringList{":bob!b@h" + split, ":bob!b@h JOIN #Room", "!settle", ":carl!c@h" + split} << 2 << 1 << 1;
    QTest::newRow("the same member's, a while after")
        << QStringList{":bob!b@h" + split, ":bob!b@h JOIN #Room", "!settle", "!repeat", ":bob!b@h" + split}
        << 2 << 1 << 1;
}

void TestIrcNetsplitWatch::watch()
{
    QFETCH(QStringList, script);
    QFETCH(int, began);
    QFETCH(int, healed);
    QFETCH(int, awaited);

    IrcServerFeatures features;
    features.parse({"CASEMAPPING=rfc1459"});
    IrcRoster roster(features);
    roster.setChannel("#Room");
    roster.setOwnNick("anna");
    roster.handle(parseIrcLine(":irc.test 353 anna = #Room :anna @bob carl [dave]").message);
    IrcNetsplitWatch watch(roster, features);
    constexpr int kSettleMs = 30;
    constexpr int kGiveUpMs = 1000;
    watch.setHealSettleMs(kSettleMs);
    watch.setGiveUpMs(kGiveUpMs);
    constexpr int kRepeatMs = 600;
    watch.setRepeatMs(kRepeatMs);
    QSignalSpy beganSpy(&watch, &IrcNetsplitWatch::began);
    QSignalSpy healedSpy(&watch, &IrcNetsplitWatch::healed);

    for (const QString &step : script) {
        if (step.startsWith("!005 ")) {
            features.parse({step.mid(5)});
            roster.featuresChanged();
            watch.featuresChanged();
        } else if (step == "!clear") {
            watch.clear();
        } else if (step == "!settle") {
            QTest::qWait(kSettleMs + 150);
        } else if (step == "!repeat") {
            QTest::qWait(kRepeatMs + 100);
        } else if (step == "!giveup") {
            QTest::qWait(kGiveUpMs + 200);
        } else {
            const IrcParseResult parsed = parseIrcLine(step.toUtf8());
            QCOMPARE(parsed.status, IrcParseStatus::Ok);
            watch.handle(parsed.message);
            roster.handle(parsed.message);
        }
    }
    QCOMPARE(beganSpy.size(), began);
    QCOMPARE(watch.awaitedCount(), awaited);
    // The others get a moment to follow before the split counts as healed.
    const qsizetype healedBefore = healedSpy.size();
    if (!script.contains(QStringLiteral("!settle")) && !script.contains(QStringLiteral("!giveup")))
        QCOMPARE(healedBefore, 0);
    QTest::qWait(kSettleMs + 150);
    QCOMPARE(healedSpy.size(), healed);
    if (healedSpy.size() > healedBefore)
        QCOMPARE(watch.awaitedCount(), 0);
}

QTEST_GUILESS_MAIN(TestIrcNetsplitWatch)
#include "tst_ircnetsplitwatch.moc"
