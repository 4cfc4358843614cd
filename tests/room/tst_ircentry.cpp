// The steps from entering to being in the room, driven by server lines alone over a detached
// link: no socket, no session.

#include "detachedentry.h"
#include "room/irc/nickname.h"

#include <QtTest>

Q_DECLARE_METATYPE(Irc::EndReason)


class TestIrcEntry : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void attemptsKeepTheRoom();
};

// Each row gives the lines received, what they cause to be written, the phase after the last line
// and the failures reported. A failure does not move the phase: the banned row still ends in
// Joining.
void TestIrcEntry::steps_data()
{
    using P = IrcEntry::Phase;
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("written"); // after NICK and USER
    QTest::addColumn<int>("phase");
    QTest::addColumn<QList<Irc::EndReason>>("failures");

    const QString welcome = QStringLiteral(":irc.test 001 anna :Welcome");
    const QString motdEnd = QStringLiteral(":irc.test 376 anna :End of MOTD");
    const QString ownJoin = QStringLiteral(":anna!~u@h JOIN #Room");
    const QString names = QStringLiteral(":irc.test 353 anna = #Room :anna @bob");
    const QString namesEnd = QStringLiteral(":irc.test 366 anna #Room :End of NAMES");

    QTest::newRow("registered") << QStringList{} << QStringList{} << int(P::Registering) << QList<Irc::EndReason>{};
    // 001 alone moves the phase to Joining but writes nothing, because the server's 005 line,
    // which can limit the room prefixes, may still follow.
    QTest::newRow("welcomed: JOIN waits for the MOTD") << QStringList{welcome} << QStringList{} << int(P::Joining)
                                                      << QList<Irc::EndReason>{};
    // 376 releases the JOIN, and only 366 completes the entry: the same script without it stops in
    // Listing.
    QTest::newRow("whole entry") << QStringList{welcome, motdEnd, ownJoin, names, namesEnd} << QStringList{"JOIN #Room"}
                                 << int(P::InRoom) << QList<Irc::EndReason>{};
    QTest::newRow("no MOTD") << QStringList{welcome, ":irc.test 422 anna :MOTD File is missing"}
                             << QStringList{"JOIN #Room"} << int(P::Joining) << QList<Irc::EndReason>{};
    QTest::newRow("names before their end") << QStringList{welcome, motdEnd, ownJoin, names} << QStringList{"JOIN #Room"}
                                            << int(P::Listing) << QList<Irc::EndReason>{};
    // The nickname before the "!" decides whose JOIN it is; bob's leaves the phase where it was.
    QTest::newRow("another's JOIN is not ours") << QStringList{welcome, motdEnd, ":bob!b@h JOIN #Room"}
                                                << QStringList{"JOIN #Room"} << int(P::Joining) << QList<Irc::EndReason>{};
    // A taken nickname is no failure. The first alternative to the alias is sent at once and
    // registration goes on, whereas the 432 in the next row reports NickRefused and sends no
    // second NICK.
    QTest::newRow("nickname taken") << QStringList{":irc.test 433 * anna :Nickname is already in use"}
                                    << QStringList{"NICK " + Nickname::alternative("anna", 1)} << int(P::Registering)
                                    << QList<Irc::EndReason>{};
    QTest::newRow("erroneous nickname") << QStringList{":irc.test 432 * anna :Erroneous nickname"} << QStringList{}
                                        << int(P::Registering) << QList<Irc::EndReason>{Irc::EndReason::NickRefused};
    QTest::newRow("banned") << QStringList{welcome, motdEnd, ":irc.test 474 anna #Room :Cannot join channel (+b)"}
                            << QStringList{"JOIN #Room"} << int(P::Joining)
                            << QList<Irc::EndReason>{Irc::EndReason::BannedFromRoom};
    QTest::newRow("key wrong") << QStringList{welcome, motdEnd, ":irc.test 475 anna #Room :Cannot join channel (+k)"}
                               << QStringList{"JOIN #Room"} << int(P::Joining)
                               << QList<Irc::EndReason>{Irc::EndReason::RoomKeyWrong};
    QTest::newRow("refusal of another room is none")
        << QStringList{welcome, motdEnd, ":irc.test 474 anna #Other :Cannot join channel (+b)"}
        << QStringList{"JOIN #Room"} << int(P::Joining) << QList<Irc::EndReason>{};
    // The same refusal as in the banned row, but no JOIN has been written yet, so it cannot be the
    // answer to one.
    QTest::newRow("refusal before the JOIN is none")
        << QStringList{":irc.test 474 anna #Room :Cannot join channel (+b)"} << QStringList{} << int(P::Registering)
        << QList<Irc::EndReason>{};
    // CHANTYPES=& arrives before the end of the MOTD and rules out "#Room", so the failure is
    // reported and no JOIN is written at all.
    QTest::newRow("room prefix unknown to the server")
        << QStringList{welcome, ":irc.test 005 anna CHANTYPES=& :are supported by this server", motdEnd}
        << QStringList{} << int(P::Joining) << QList<Irc::EndReason>{Irc::EndReason::NoSuchRoomPrefix};
}

void TestIrcEntry::steps()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, written);
    QFETCH(int, phase);
    QFETCH(QList<Irc::EndReason>, failures);

    DetachedEntry f;
    f.enter();
    // These two lines open every attempt. They are cut off below with mid(2), so that the written
    // column holds only what the script caused.
    QCOMPARE(f.written.mid(0, 2), (QStringList{"NICK anna", "USER tessarin 0 * :anna"}));
    // Each line is handled within the call, so the checks can follow without an event loop.
    for (const QString &line : script)
        f.receive(line);
    QCOMPARE(f.written.mid(2), written);
    QCOMPARE(int(f.entry.phase()), phase);
    QCOMPARE(f.failures, failures);
    // Being in the room means the last phase only; Listing does not count yet.
    QCOMPARE(f.entry.isInRoom(), phase == int(IrcEntry::Phase::InRoom));
}

// The room, alias and key are kept when the entry stops, for the attempt after a lost link; each
// attempt starts again from the alias.
void TestIrcEntry::attemptsKeepTheRoom()
{
    DetachedEntry f;
    f.enter();
    // Moves the current nickname away from the alias. Without this the later check for "anna"
    // would also pass if the new attempt just kept the last nickname.
    f.receive(":irc.test 433 * anna :Nickname is already in use");
    QCOMPARE(f.roster.ownNick(), Nickname::alternative("anna", 1));
    f.entry.stop();
    f.link.close();
    QCOMPARE(f.entry.phase(), IrcEntry::Phase::Idle);
    QCOMPARE(f.entry.path().channel, QStringLiteral("#Room"));
    QCOMPARE(f.entry.alias(), QStringLiteral("anna"));

    // Drops the lines of the first attempt, so that the first entry below belongs to the second
    // one.
    f.written.clear();
    f.entry.setConnecting();
    f.entry.startAttempt(60000);
    // The address is read back from the entry, so this works only because stop() left the path in
    // place. Opening the link is what makes the entry write NICK again.
    f.link.open(f.entry.path().host, f.entry.path().port, f.entry.path().tls, {});
    QCOMPARE(f.roster.ownNick(), QStringLiteral("anna"));
    // value(0) gives an empty string if nothing was written, so a silent attempt fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(f.written.value(0), QStringLiteral("NICK anna"));
}

QTEST_GUILESS_MAIN(TestIrcEntry)
#include "tst_ircentry.moc"
