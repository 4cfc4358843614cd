// What the user sends into the room, checked and written over a detached link: no socket, no
// session.

#include "detachedentry.h"
#include "room/data/chatcodes.h"
#include "room/irc/irccommands.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using CommandCall = std::function<bool(IrcCommands &, const IrcRoster &)>;
// Lets QVariant hold the std::function, which the test table needs to store a call per row and
// QFETCH needs to take it out again.
Q_DECLARE_METATYPE(CommandCall)

class TestIrcCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with commands() by its name and the _data suffix, then runs commands()
    // once per row; rename both together.
    void commands_data();
    void commands();
    void nothingLeavesOutsideARoom();
};

// The rows are built before the objects they act on exist, so a row stores a function and
// commands() passes in its own IrcCommands and roster. Ids are therefore looked up inside the
// call, not here.
void TestIrcCommands::commands_data()
{
    QTest::addColumn<CommandCall>("call");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("line");    // the line written; empty: none
    QTest::addColumn<QString>("errorHas"); // in the error pane line; empty: none

    // Captures nothing, so rows can copy it and outlive this function. If bob is missing it yields
    // 0 instead of reading an empty optional.
    auto bob = [](const IrcRoster &roster) { return roster.idOf(u"bob").value_or(0); };
    QTest::newRow("message") << CommandCall([](IrcCommands &c, const IrcRoster &) { return c.sendMessage("hi  there"); })
                             << true << "PRIVMSG #Room :hi  there" << "";
    // The literal is split after \x01 because a hex escape takes every hex digit that follows: the
    // A and C of ACTION would become part of the number. The DATA rows are split for the same
    // reason.
    QTest::newRow("action") << CommandCall([](IrcCommands &c, const IrcRoster &) { return c.sendAction("waves"); })
                            << true << "PRIVMSG #Room :\x01" "ACTION waves\x01" << "";
    QTest::newRow("whisper") << CommandCall([](IrcCommands &c, const IrcRoster &) { return c.sendWhisper("carl", "psst"); })
                             << true << "PRIVMSG carl :psst" << "";
    QTest::newRow("whisper to a room") << CommandCall([](IrcCommands &c, const IrcRoster &) { return c.sendWhisper("#Room", "x"); })
                                       << false << "" << "is not a valid nickname";
    QTest::newRow("data to the room")
        << CommandCall([](IrcCommands &c, const IrcRoster &) { return c.sendData(ParticipantRef::WholeRoom, DataValue::int16(1)); })
        << true << "PRIVMSG #Room :\x01" "DATA 2 1\x01" << "";
    QTest::newRow("data to a member")
        << CommandCall([bob](IrcCommands &c, const IrcRoster &r) { return c.sendData(bob(r), DataValue::int16(7)); })
        << true << "PRIVMSG bob :\x01" "DATA 2 7\x01" << "";
    // Our own id comes from the roster, yet it is refused with the same error as the unknown id
    // 9999 below.
    QTest::newRow("data to ourselves")
        << CommandCall([](IrcCommands &c, const IrcRoster &r) { return c.sendData(r.ownId(), DataValue::int16(7)); })
        << false << "" << "not in the room";
    QTest::newRow("data to nobody")
        << CommandCall([](IrcCommands &c, const IrcRoster &) { return c.sendData(9999, DataValue::int16(7)); })
        << false << "" << "not in the room";
    // \x01 delimits a CTCP message, so inside the text it would end the message early.
    QTest::newRow("data with a CTCP mark")
        << CommandCall([](IrcCommands &c, const IrcRoster &) { return c.sendData(ParticipantRef::WholeRoom, DataValue::text("\x01")); })
        << false << "" << "cannot be written";
    QTest::newRow("topic") << CommandCall([](IrcCommands &c, const IrcRoster &) { return c.setTopic("play"); })
                           << true << "TOPIC #Room :play" << "";
    QTest::newRow("modes") << CommandCall([](IrcCommands &c, const IrcRoster &) { return c.setRoomModes({"-C"}); })
                           << true << "MODE #Room -C" << "";
    // The leading name is matched without regard to case and then dropped: #ROOM is accepted, and
    // the line carries the room's own spelling, #Room.
    QTest::newRow("modes, room named") << CommandCall([](IrcCommands &c, const IrcRoster &) { return c.setRoomModes({"#ROOM", "+m"}); })
                                       << true << "MODE #Room +m" << "";
    QTest::newRow("modes of another room") << CommandCall([](IrcCommands &c, const IrcRoster &) { return c.setRoomModes({"#Other", "-C"}); })
                                           << false << "" << "Only the modes of #Room";
    QTest::newRow("no modes") << CommandCall([](IrcCommands &c, const IrcRoster &) { return c.setRoomModes({}); })
                              << false << "" << "followed by the modes";
    // CR LF ends an IRC line, so QUIT would go out as a command of its own. With errorHas empty
    // too, commands() also requires that this refusal puts no error in the pane.
    QTest::newRow("mode with a line break") << CommandCall([](IrcCommands &c, const IrcRoster &) { return c.setRoomModes({"-C\r\nQUIT"}); })
                                            << false << "" << "";
    QTest::newRow("real name") << CommandCall([](IrcCommands &c, const IrcRoster &) { return c.requestRealName("bob"); })
                               << true << "WHOIS bob" << "";
    QTest::newRow("real name of a bad nick") << CommandCall([](IrcCommands &c, const IrcRoster &) { return c.requestRealName("a b"); })
                                             << false << "" << "is not a valid nickname";
}

void TestIrcCommands::commands()
{
    QFETCH(CommandCall, call);
    QFETCH(bool, accepted);
    QFETCH(QString, line);
    QFETCH(QString, errorHas);

    DetachedEntry f;
    IrcCommands commands(f.link, f.roster, f.entry);
    QStringList errors;
    // Only error lines are collected; pane lines of other kinds do not affect the result.
    connect(&commands, &IrcCommands::paneLine, this, [&](const IrcPaneLine &l) {
        if (l.kind == IrcPaneLine::Kind::Error)
            errors << l.text;
    });
    f.enterRoom();
    QVERIFY(f.entry.isInRoom());
    // Drops what entering the room wrote, so the comparisons below see only the line of the call
    // under test.
    f.written.clear();

    QCOMPARE(call(commands, f.roster), accepted);
    // A missing line can't be polled for, so this branch runs the event loop for 50 ms to let a
    // late write show up. The other branch returns as soon as the list matches.
    if (line.isEmpty()) {
        QTest::qWait(50);
        QCOMPARE(f.written, QStringList{});
    } else {
        QTRY_COMPARE(f.written, QStringList{line});
    }
    // A row that expects an error needs exactly one, containing the given text; a second error
    // fails it.
    if (errorHas.isEmpty())
        QCOMPARE(errors, QStringList{});
    else
        QVERIFY2(errors.size() == 1 && errors.first().contains(errorHas), qPrintable(errors.join(" | ")));
}

// Before the room is entered nothing the user sends leaves.
void TestIrcCommands::nothingLeavesOutsideARoom()
{
    DetachedEntry f;
    IrcCommands commands(f.link, f.roster, f.entry);
    f.enter();
    f.written.clear();
    QVERIFY(!commands.sendMessage("hi"));
    QVERIFY(!commands.sendAction("waves"));
    QVERIFY(!commands.sendWhisper("bob", "psst"));
    QVERIFY(!commands.sendData(ParticipantRef::WholeRoom, DataValue::int16(1)));
    QVERIFY(!commands.setTopic("play"));
    QVERIFY(!commands.setRoomModes({"-C"}));
    QVERIFY(!commands.requestRealName("bob"));
    // One wait serves all seven calls, since a late line from any of them would land in the same
    // list.
    QTest::qWait(50);
    QCOMPARE(f.written, QStringList{});
}

// The waits need an event loop, so a core application is created, but no GUI.
QTEST_GUILESS_MAIN(TestIrcCommands)
#include "tst_irccommands.moc"
