// The member list of a channel, driven by server lines alone: no socket, no session.

#include "room/irc/ircmessage.h"
#include "room/irc/ircroster.h"
#include "room/irc/ircserverfeatures.h"

#include <QtTest>

namespace {

// Checks the member list that a channel roster builds from server lines: who is in it, under which
// identifier and status, and what it reports. Each table row is a script that Fixture::run() plays
// step by step. The roster's signals are collected in events, and the pane lines that handle()
// returns are turned into text here, so a row compares members, events and pane as plain strings.
// The fixture's features are read by the roster as well, and a change to them during a script has
// to be followed by featuresChanged().
QString describe(const IrcPaneLine &l)
{
    switch (l.kind) {
    case IrcPaneLine::Kind::Join:
        return "join " + l.nick;
    case IrcPaneLine::Kind::Part:
        return "part " + l.nick + " :" + l.text;
    case IrcPaneLine::Kind::Quit:
        return "quit " + l.nick + " :" + l.text;
    case IrcPaneLine::Kind::Kick:
        return "kick " + l.nick + ' ' + l.other + " :" + l.text;
    case IrcPaneLine::Kind::NickChange:
        return QString(l.own ? "own nick " : "nick ") + l.nick + ' ' + l.other;
    case IrcPaneLine::Kind::Mode:
        return "mode " + l.nick + ' ' + l.text;
    default:
        return "other " + l.text;
    }
}

// A roster of #Room with "anna" as our own nick. Script lines are server lines, or one of
// "!ignore nick", "!unignore nick", "!clear", "!self" for the roster's own calls, or
// "!005 TOKEN" for an ISUPPORT line that arrives while in the room.
struct Fixture
{
    explicit Fixture(const QStringList &isupport) : roster(features)
    {
        features.parse(isupport);
        roster.setChannel("#Room");
        roster.setOwnNick("anna");
        // Connected after the channel and own nick are set, so events holds only what the script
        // causes, in the order the signals were emitted.
        QObject::connect(&roster, &IrcRoster::participantAdded,
                         [this](qint32 id, const QString &nick, const QString &prefixes) {
                             // The two-argument arg() fills both places at once, so a % that is a
                             // status prefix is not read as a place marker.
                             events << QStringLiteral("added %1 %2%3").arg(id).arg(prefixes, nick);
                         });
        QObject::connect(&roster, &IrcRoster::participantRemoved,
                         [this](qint32 id) { events << QStringLiteral("removed %1").arg(id); });
        QObject::connect(&roster, &IrcRoster::participantChanged,
                         [this](qint32 id) { events << QStringLiteral("changed %1").arg(id); });
        QObject::connect(&roster, &IrcRoster::participantsCleared, [this] { events << "cleared"; });
    }

    void run(const QStringList &script)
    {
        for (const QString &step : script) {
            // All that follows the first space: the nick or the ISUPPORT token of a ! step. It is
            // empty for !clear and !self and not used for server lines.
            const QString nick = step.section(u' ', 1);
            if (step.startsWith("!ignore "))
                roster.setIgnored(roster.idOf(nick).value_or(-1), true);
            else if (step.startsWith("!unignore "))
                roster.setIgnored(roster.idOf(nick).value_or(-1), false);
            else if (step == "!clear")
                roster.clear();
            else if (step == "!self")
                roster.addSelfIfMissing();
            else if (step.startsWith("!005 ")) {
                // The new token must be in features before featuresChanged(), because the roster
                // files its members again by the folding found there.
                features.parse({nick});
                roster.featuresChanged();
            }
            else if (const IrcParseResult r = parseIrcLine(step.toUtf8()); r.status == IrcParseStatus::Ok) {
                // An empty result means the line has nothing for the pane; the roster may still
                // have changed, as after a 353.
                if (const std::optional<IrcPaneLine> line = roster.handle(r.message))
                    pane << describe(*line);
            } else {
                QTest::qFail(qPrintable("unparsable script line " + step), __FILE__, __LINE__);
            }
        }
    }

    QStringList members() const
    {
        QStringList out;
        for (const IrcRoster::Participant &p : roster.participants())
            out << QStringLiteral("%1 %2%3%4").arg(p.id).arg(p.prefixes, p.nick, p.ignored ? " ignored" : "");
        return out;
    }

    // Must stay declared before roster: members are constructed in this order, and roster is built
    // from features.
    IrcServerFeatures features;
    IrcRoster roster;
    QStringList events;
    QStringList pane;
};

const QString kNames = QStringLiteral(":irc.test 353 anna = #Room :");

} // namespace

class TestIrcRoster : public QObject
{
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void ownIdentifierAndOwnNick();
    void ignoreIsRefusedForUnknownsAndSelf();
};

// Identifier 1 is kept for our own nick, so other members count from 2 even in rows that do not
// list anna. Members stand in the order they were added.
void TestIrcRoster::lines_data()
{
    QTest::addColumn<QStringList>("isupport");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("members"); // "id prefixesnick [ignored]", in list order
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("pane");
    const QStringList rfc = {"CASEMAPPING=rfc1459"};

    // The name list
    QTest::newRow("names with default prefixes")
        << rfc << QStringList{kNames + "anna @bob +carl"} << QStringList{"1 anna", "2 @bob", "3 +carl"}
        << QStringList{"added 1 anna", "added 2 @bob", "added 3 +carl"} << QStringList();
    QTest::newRow("names with the server's prefixes, multi-prefix, userhost-in-names")
        << QStringList{"PREFIX=(qaohv)~&@%+"}
        << QStringList{kNames + "~&@%+carl!c@h.example %dora", kNames + "ANNA +eve"}
        << QStringList{"2 ~&@%+carl", "3 %dora", "1 ANNA", "4 +eve"}
        << QStringList{"added 2 ~&@%+carl", "added 3 %dora", "added 1 ANNA", "added 4 +eve"} << QStringList();
    // bob, BOB and bob fold to one member, so only one is added. The list for #Other and the reply
    // without a name parameter change nothing.
    QTest::newRow("names twice, of another channel, too short")
        << rfc << QStringList{kNames + "bob", kNames + "BOB bob", ":irc.test 353 anna = #Other :carl",
                              ":irc.test 353 anna #Room"}
        << QStringList{"2 bob"} << QStringList{"added 2 bob"} << QStringList();
    QTest::newRow("a name list that left us out")
        << rfc << QStringList{kNames + "bob", "!self", "!self"} << QStringList{"2 bob", "1 anna"}
        << QStringList{"added 2 bob", "added 1 anna"} << QStringList();

    // Others come and go
    QTest::newRow("join")
        << rfc << QStringList{kNames + "anna", ":bob!b@h JOIN #room", ":bob!b@h JOIN :#Room"}
        << QStringList{"1 anna", "2 bob"} << QStringList{"added 1 anna", "added 2 bob"}
        << QStringList{"join bob", "join bob"};
    // Our own JOIN neither adds us nor gives a pane line; we enter the list through the 353 or
    // addSelfIfMissing().
    QTest::newRow("join elsewhere, own join")
        << rfc << QStringList{":bob!b@h JOIN #Other", ":anna!a@h JOIN #Room"} << QStringList() << QStringList()
        << QStringList();
    // Formatting codes are stripped from the reasons: \x03 goes together with its colour digit 4,
    // which leaves "gone". The literal is split after \x03 because the hex escape would otherwise
    // swallow the 4.
    QTest::newRow("part, quit and kick")
        << rfc
        << QStringList{kNames + "anna bob carl dora", ":bob!b@h PART #Room :see \x02you\x02",
                       ":carl!c@h QUIT :\x03" "4gone", ":op!o@h KICK #Room dora :enough"}
        << QStringList{"1 anna"}
        << QStringList{"added 1 anna", "added 2 bob", "added 3 carl", "added 4 dora", "removed 2", "removed 3",
                       "removed 4"}
        << QStringList{"part bob :see you", "quit carl :gone", "kick op dora :enough"};
    // handle() returns nothing and keeps us in the list, even when the KICK names us in another
    // case.
    QTest::newRow("own part, quit and kick are left to the session")
        << rfc << QStringList{kNames + "anna", ":anna!a@h PART #Room", ":anna!a@h QUIT :bye", ":op!o@h KICK #Room ANNA"}
        << QStringList{"1 anna"} << QStringList{"added 1 anna"} << QStringList();
    QTest::newRow("part of another channel, kick without victim")
        << rfc << QStringList{kNames + "bob", ":bob!b@h PART #Other", ":op!o@h KICK #Room"}
        << QStringList{"2 bob"} << QStringList{"added 2 bob"} << QStringList();
    // bob is 2, then 3 after rejoining, then 4 after the clear, so an identifier kept from before
    // cannot come to mean a later member.
    QTest::newRow("identifiers are never handed out twice")
        << rfc << QStringList{kNames + "bob", ":bob!b@h QUIT :x", ":bob!b@h JOIN #Room", "!clear", kNames + "bob"}
        << QStringList{"4 bob"} << QStringList{"added 2 bob", "removed 2", "added 3 bob", "cleared", "added 4 bob"}
        << QStringList{"quit bob :x", "join bob"};

    // Nicknames
    QTest::newRow("nick change keeps the identifier and status")
        << rfc << QStringList{kNames + "@bob carl", ":bob!b@h NICK Robert", ":bob!b@h PART #Room"}
        << QStringList{"2 @Robert", "3 carl"} << QStringList{"added 2 @bob", "added 3 carl", "changed 2"}
        << QStringList{"nick bob Robert"};
    QTest::newRow("own nick change")
        << rfc << QStringList{kNames + "anna", ":anna!a@h NICK :annie", ":annie!a@h QUIT :x"}
        << QStringList{"1 annie"} << QStringList{"added 1 anna", "changed 1"} << QStringList{"own nick anna annie"};
    // We are not listed yet, so there is no "changed" event, but the new nick is remembered: annie
    // in the later 353 gets identifier 1.
    QTest::newRow("own nick change before the name list")
        << rfc << QStringList{":anna!a@h NICK annie", kNames + "annie"} << QStringList{"1 annie"}
        << QStringList{"added 1 annie"} << QStringList{"own nick anna annie"};
    // The first "changed 2" is the ignore, the second the new nick. The ignore goes with the nick,
    // not the identifier: robert comes back as 3 and is still ignored, while a new bob, 4, is not.
    QTest::newRow("an ignored member stays ignored under a new nick")
        << rfc << QStringList{kNames + "bob", "!ignore bob", ":bob!b@h NICK robert", ":robert!b@h PART #Room",
                              ":robert!b@h JOIN #Room", ":bob!b@h JOIN #Room"}
        << QStringList{"3 robert ignored", "4 bob"}
        << QStringList{"added 2 bob", "changed 2", "changed 2", "removed 2", "added 3 robert", "added 4 bob"}
        << QStringList{"nick bob robert", "part robert :", "join robert", "join bob"};
    QTest::newRow("ignoring outlives the name list; unignoring ends it")
        << rfc << QStringList{kNames + "bob", "!ignore BOB", "!clear", kNames + "Bob", "!unignore bob"}
        << QStringList{"3 Bob"} << QStringList{"added 2 bob", "changed 2", "cleared", "added 3 Bob", "changed 3"}
        << QStringList();
    QTest::newRow("nick change of a stranger, or without a new nick")
        << rfc << QStringList{kNames + "bob", ":zed!z@h NICK zack", ":bob!b@h NICK"} << QStringList{"2 bob"}
        << QStringList{"added 2 bob"} << QStringList();

    // Channel modes
    QTest::newRow("+o and -v with parameters")
        << rfc << QStringList{kNames + "bob +carl", ":op!o@h MODE #Room +o bob", ":op!o@h MODE #Room -v carl"}
        << QStringList{"2 @bob", "3 carl"} << QStringList{"added 2 bob", "added 3 +carl", "changed 2", "changed 3"}
        << QStringList{"mode op +o bob", "mode op -v carl"};
    // Each matched letter gives its own event: +o bob, +v carl, -v carl and +v BOB make 2, 3, 3,
    // 2. The last is reported although bob has + already. His new @ goes in front of the +, by
    // rank and not by time.
    QTest::newRow("several modes, status kept in rank order")
        << rfc << QStringList{kNames + "+bob carl", ":op!o@h MODE #Room +ov-v+v bob carl carl BOB"}
        << QStringList{"2 @+bob", "3 carl"}
        << QStringList{"added 2 +bob", "added 3 carl", "changed 2", "changed 3", "changed 3", "changed 2"}
        << QStringList{"mode op +ov-v+v bob carl carl BOB"};
    // b takes *!*@x, k takes sesame and l takes nothing when removed, so bob is left for o. When
    // set, l takes 10 and carl is left for v. One parameter miscounted would give the status to
    // the wrong name.
    QTest::newRow("list, key and limit modes take their parameters")
        << rfc << QStringList{kNames + "bob carl", ":op!o@h MODE #Room +bk-l+o *!*@x sesame bob", ":op!o@h MODE #Room +lv 10 carl"}
        << QStringList{"2 @bob", "3 +carl"} << QStringList{"added 2 bob", "added 3 carl", "changed 2", "changed 3"}
        << QStringList{"mode op +bk-l+o *!*@x sesame bob", "mode op +lv 10 carl"};
    // Here k stands in the fourth group, which takes no parameter, so bob belongs to o.
    QTest::newRow("CHANMODES of the server")
        << QStringList{"CHANMODES=b,,,kl"} << QStringList{kNames + "bob", ":op!o@h MODE #Room +ko bob"}
        << QStringList{"2 @bob"} << QStringList{"added 2 bob", "changed 2"} << QStringList{"mode op +ko bob"};
    QTest::newRow("PREFIX of the server")
        << QStringList{"PREFIX=(qaohv)~&@%+"} << QStringList{kNames + "@bob", ":op!o@h MODE #Room +qh bob bob"}
        << QStringList{"2 ~@%bob"} << QStringList{"added 2 @bob", "changed 2", "changed 2"}
        << QStringList{"mode op +qh bob bob"};
    // A change to our channel is told in the pane even if it reaches no member; a MODE for another
    // channel or without modes is not.
    QTest::newRow("modes about strangers, missing parameters, other channels")
        << rfc << QStringList{kNames + "bob", ":op!o@h MODE #Room +o zed", ":op!o@h MODE #Room +oo", ":op!o@h MODE #Other +o bob",
                              ":op!o@h MODE #Room"}
        << QStringList{"2 bob"} << QStringList{"added 2 bob"} << QStringList{"mode op +o zed", "mode op +oo"};

    // Case folding
    QTest::newRow("rfc1459 folds []\\^ with {}|~")
        << rfc << QStringList{kNames + "[bob] c^", ":{BOB}!b@h PART #ROOM", ":C~!c@h QUIT :x"} << QStringList()
        << QStringList{"added 2 [bob]", "added 3 c^", "removed 2", "removed 3"}
        << QStringList{"part {BOB} :", "quit C~ :x"};
    QTest::newRow("ascii folds letters only")
        << QStringList{"CASEMAPPING=ascii"} << QStringList{kNames + "[bob] c^", ":{BOB}!b@h PART #Room", ":C~!c@h QUIT :x", ":BOB!b@h NICK x"}
        << QStringList{"2 [bob]", "3 c^"} << QStringList{"added 2 [bob]", "added 3 c^"} << QStringList();
    QTest::newRow("ascii: our own nick in another case is still ours")
        << QStringList{"CASEMAPPING=ascii"} << QStringList{kNames + "ANNA"} << QStringList{"1 ANNA"}
        << QStringList{"added 1 ANNA"} << QStringList();

    // A 005 after the JOIN: the members are filed again by the new folding.
    QTest::newRow("late ascii: [bob] is no longer {bob}")
        << QStringList() << QStringList{kNames + "anna [bob]", "!005 CASEMAPPING=ascii", ":{bob}!b@h PART #Room", ":[BOB]!b@h PART #Room :x"}
        << QStringList{"1 anna"} << QStringList{"added 1 anna", "added 2 [bob]", "removed 2"} << QStringList{"part [BOB] :x"};
    // Found by fuzzing: a nickname change onto a member's nickname left two members under one
    // nickname, and one of them could no longer be found by it.
    QTest::newRow("nick onto another member's nickname: the other is gone")
        << rfc << QStringList{kNames + "anna [bob] carl", ":carl!c@h NICK {BOB}"}
        << QStringList{"1 anna", "3 {BOB}"} << QStringList{"added 1 anna", "added 2 [bob]", "added 3 carl", "removed 2", "changed 3"}
        << QStringList{"nick carl {BOB}"};
    // bob is removed first and only then are we changed, so a listener does not see two members
    // under one nick; we keep identifier 1.
    QTest::newRow("we take another member's nickname: the other is gone")
        << rfc << QStringList{kNames + "anna bob", ":anna!a@h NICK BOB"}
        << QStringList{"1 BOB"} << QStringList{"added 1 anna", "added 2 bob", "removed 2", "changed 1"}
        << QStringList{"own nick anna BOB"};
    // Our entry wins over the member's: bob is dropped without a pane line, and identifier 1 is
    // not reported as changed.
    QTest::newRow("a member takes our nickname: that member is gone")
        << rfc << QStringList{kNames + "anna bob", ":bob!b@h NICK ANNA"}
        << QStringList{"1 anna"} << QStringList{"added 1 anna", "added 2 bob", "removed 2"}
        << QStringList();
    // Filing again is silent by itself: the one "changed 2" comes from the NICK, which finds {bob}
    // only under the new folding.
    QTest::newRow("late rfc1459: {bob} is now [BOB]")
        << QStringList{"CASEMAPPING=ascii"} << QStringList{kNames + "anna {bob}", "!005 CASEMAPPING=rfc1459", ":[BOB]!b@h NICK robert"}
        << QStringList{"1 anna", "2 robert"} << QStringList{"added 1 anna", "added 2 {bob}", "changed 2"} << QStringList{"nick [BOB] robert"};
    // Under rfc1459 a[ and a{ are the same nick, so the list can hold just one; a[ stands earlier
    // and keeps its place and identifier.
    QTest::newRow("late rfc1459 takes two members for one: the later goes")
        << QStringList{"CASEMAPPING=ascii"} << QStringList{kNames + "a[ anna a{", "!005 CASEMAPPING=rfc1459"}
        << QStringList{"2 a[", "1 anna"} << QStringList{"added 2 a[", "added 1 anna", "added 3 a{", "removed 3"} << QStringList();
    QTest::newRow("late unknown mapping folds as ascii")
        << rfc << QStringList{kNames + "anna c^", "!005 CASEMAPPING=rfc7613", ":c~!c@h QUIT :x", ":C^!c@h QUIT :y"}
        << QStringList{"1 anna"} << QStringList{"added 1 anna", "added 2 c^", "removed 2"} << QStringList{"quit C^ :y"};
    // The ignore survives both the new folding and the clear, so BOB is added as 3 already
    // ignored; our own identifier is 1 again after the clear.
    QTest::newRow("an ignored nick is still ignored under the new folding")
        << rfc << QStringList{kNames + "anna Bob", "!ignore bob", "!005 CASEMAPPING=ascii", "!clear", kNames + "anna BOB"}
        << QStringList{"1 anna", "3 BOB ignored"}
        << QStringList{"added 1 anna", "added 2 Bob", "changed 2", "cleared", "added 1 anna", "added 3 BOB"}
        << QStringList();
}

void TestIrcRoster::lines()
{
    QFETCH(QStringList, isupport);
    QFETCH(QStringList, script);
    Fixture f(isupport);
    f.run(script);
    QTEST(f.members(), "members");
    QTEST(f.events, "events");
    QTEST(f.pane, "pane");
    // Every member is found by its nick in any case the server would fold to it.
    for (const IrcRoster::Participant &p : f.roster.participants()) {
        QCOMPARE(f.roster.idOf(p.nick), std::optional<qint32>(p.id));
        // toUpper() leaves brackets alone, so this holds under ascii too. It shows that lookup by
        // nick and the list agree, which comparing the list alone would miss.
        QCOMPARE(f.roster.idOf(p.nick.toUpper()), std::optional<qint32>(p.id));
    }
}

void TestIrcRoster::ownIdentifierAndOwnNick()
{
    IrcServerFeatures features;
    IrcRoster first(features);
    IrcRoster second(features);
    // Each roster hands out its own identifiers; ours is the first and stays.
    QCOMPARE(first.ownId(), second.ownId());
    first.setChannel("#Room");
    first.setOwnNick("anna");
    QVERIFY(first.isOwnNick(u"ANNA"));
    QVERIFY(first.isOurChannel(u"#room"));
    QVERIFY(!first.isOurChannel(u"#room2"));
    first.handle(parseIrcLine(":srv 353 anna = #Room :bob anna").message);
    QCOMPARE(first.idOf(u"anna"), std::optional<qint32>(first.ownId()));
    // A missing bob falls back to our own identifier and fails the check.
    QVERIFY(first.idOf(u"bob").value_or(first.ownId()) != first.ownId());
    QCOMPARE(first.count(), 2);

    IrcRoster nowhere(features); // no channel yet: nothing is ours
    QVERIFY(!nowhere.isOurChannel(u""));
    // An empty channel name must not match the unset channel; otherwise this JOIN with an empty
    // parameter would add bob.
    QVERIFY(!nowhere.handle(parseIrcLine(":bob!b@h JOIN :").message));
    QCOMPARE(nowhere.count(), 0);
}

void TestIrcRoster::ignoreIsRefusedForUnknownsAndSelf()
{
    Fixture f({});
    f.run({kNames + "anna bob"});
    QVERIFY(!f.roster.setIgnored(f.roster.ownId(), true));
    QVERIFY(!f.roster.setIgnored(999, true));
    QVERIFY(!f.roster.isIgnoredNick(u"anna"));
    QVERIFY(f.roster.setIgnored(f.roster.idOf(u"bob").value(), true));
    QVERIFY(f.roster.isIgnoredNick(u"BOB"));
    QVERIFY(f.roster.setIgnored(f.roster.idOf(u"bob").value(), true)); // again: no change to report
    // The repeated call returned true as well, so its result says that the member is ignored, not
    // that something changed.
    QCOMPARE(f.events.count("changed 2"), 1);
}

QTEST_GUILESS_MAIN(TestIrcRoster)
#include "tst_ircroster.moc"
