// A room's plain modes from its mode reply and MODE lines: no socket, no session.

#include "room/irc/ircroommodes.h"
#include "room/irc/ircserverfeatures.h"

#include <QtTest>

// Checks how a room's mode letters are built from a 324 reply and updated by later MODE lines. One
// table feeds each row through setModes() and then change(), the reply before the changes, and
// compares the letters, the CTCP block and the last change's result. The server's PREFIX and
// CHANMODES decide which letters take a parameter, so they are parsed before the table's room is
// built.
class TestIrcRoomModes : public QObject
{
    Q_OBJECT

private slots:
    void modes_data();
    void modes();
    void modeArguments();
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
    // k takes "secret" and l takes "10", so Cklnt is kept; -k then drops the k and +m is appended,
    // which gives Clntm.
    QTest::newRow("key and limit with parameters") << "+Cklnt secret 10"
                                                   << QStringList{"-k+m secret"} << "Clntm" << true << true;
    // o, b and v use up the three parameters and leave no letter behind; -C finds no C to remove,
    // so nothing has changed.
    QTest::newRow("status and list modes skipped") << "+nt"
                                                   << QStringList{"+obv-C alice *!*@bad bob"} << "nt" << false << false;
    QTest::newRow("status mode letter as argument") << "+nt" << QStringList{"+o C"} << "nt" << false << false;
    // With no 324, the MODE line alone must make the room known.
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
    // Each call overwrites the result, so lastChanged speaks for the final MODE line only.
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

// The arguments the session writes after MODE come from the mode's letter.
void TestIrcRoomModes::modeArguments()
{
    QCOMPARE(IrcRoomModes::setting(IrcRoomModes::NoCtcp), QStringLiteral("+C"));
    QCOMPARE(IrcRoomModes::lifting(IrcRoomModes::NoCtcp), QStringLiteral("-C"));
    IrcServerFeatures features;
    IrcRoomModes room(features);
    // No ISUPPORT was parsed here, so C has to count as a plain mode by default; the argument
    // becomes "+Cn".
    room.setModes({IrcRoomModes::setting(IrcRoomModes::NoCtcp) + u'n'});
    QVERIFY(room.blocksCtcp());
    QVERIFY(room.change({IrcRoomModes::lifting(IrcRoomModes::NoCtcp)}));
    QVERIFY(!room.blocksCtcp());
}

QTEST_APPLESS_MAIN(TestIrcRoomModes)
#include "tst_ircroommodes.moc"
