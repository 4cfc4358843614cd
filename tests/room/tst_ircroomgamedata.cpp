// Game data and the room's modes, over the session's seam: a room that blocks CTCP (+C) is
// lifted by us once a stay when we are an operator, and never again against another operator who
// sets it back; then the block is told as it is to anyone else.

#include "room/irc/ircroommodes.h"
#include "room/irc/ircsession.h"
#include "room/irc/ircsessionseam.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QByteArray kLift = "MODE #Room -C";

struct SeamSession
{
    SeamSession()
    {
        session.setPacing({100, 1000}); // every line is written as it is sent
        QObject::connect(&seam, &IrcSessionSeam::written, [this](const QByteArray &bytes) {
            for (const QByteArray &line : bytes.split('\n')) {
                if (!line.trimmed().isEmpty())
                    written << line.trimmed();
            }
        });
        QObject::connect(&session, &IrcSession::paneLine, [this](const IrcPaneLine &line) { pane << line; });
    }

    // The whole entry as anna, with bob (an operator) in the room; names holds anna's entry.
    bool enterRoom(const QByteArray &names)
    {
        if (!session.enterRoom("//irc.test:6667/#Room", "anna", {}))
            return false;
        for (const QByteArray &line : {QByteArray(":irc.test 001 anna :Welcome"), QByteArray(":irc.test 376 anna :End of MOTD"),
                                       QByteArray(":anna!~u@h JOIN #Room"),
                                       ":irc.test 353 anna = #Room :" + names + " @bob",
                                       QByteArray(":irc.test 366 anna #Room :End of NAMES")})
            seam.receive(line);
        return session.isInRoom();
    }

    qsizetype lifts() const { return written.count(kLift); }
    // Pane lines that say we lifted the block.
    qsizetype liftsSaid() const
    {
        return std::count_if(pane.begin(), pane.end(), [](const IrcPaneLine &line) {
            return line.kind == IrcPaneLine::Kind::Info
                && line.text.contains(IrcRoomModes::lifting(IrcRoomModes::NoCtcp));
        });
    }
    IrcSession session;
    IrcSessionSeam seam{session};
    QList<QByteArray> written;
    QList<IrcPaneLine> pane;
};

} // namespace

class TestIrcRoomGameData : public QObject
{
    Q_OBJECT
private slots:
    void blockIsLiftedOnceAStay_data();
    void blockIsLiftedOnceAStay();
};

void TestIrcRoomGameData::blockIsLiftedOnceAStay_data()
{
    QTest::addColumn<QByteArray>("names"); // our entry in the name list
    QTest::addColumn<QList<QByteArray>>("block"); // what the server says until we may lift it

    QTest::newRow("operator, +C in the room's modes")
        << QByteArray("@anna") << QList<QByteArray>{":irc.test 324 anna #Room +Cnt"};
    QTest::newRow("operator, +C set mid-stay")
        << QByteArray("@anna") << QList<QByteArray>{":irc.test 324 anna #Room +nt", ":bob!b@h MODE #Room +C"};
    QTest::newRow("made operator in a blocked room")
        << QByteArray("anna")
        << QList<QByteArray>{":irc.test 324 anna #Room +Cnt", ":bob!b@h MODE #Room +o anna"};
}

void TestIrcRoomGameData::blockIsLiftedOnceAStay()
{
    QFETCH(QByteArray, names);
    QFETCH(QList<QByteArray>, block);
    SeamSession s;
    QVERIFY(s.enterRoom(names));
    QVERIFY(s.written.contains("MODE #Room"));
    for (const QByteArray &line : block)
        s.seam.receive(line);
    QCOMPARE(s.lifts(), 1);
    QCOMPARE(s.liftsSaid(), 1);
    s.seam.receive(":anna!~u@h MODE #Room -C");
    QVERIFY(s.session.gameDataBlockedReason().isEmpty());
    QVERIFY(s.session.sendData(ParticipantRef::WholeRoom, DataValue::int16(1)));

    // Another operator means it: no second lift, the block is told and holds.
    QSignalSpy blocked(&s.session, &IrcSession::gameDataBlockedChanged);
    const QList<IrcPaneLine> paneBefore = s.pane;
    s.seam.receive(":bob!b@h MODE #Room +C");
    QCOMPARE(s.lifts(), 1);
    QCOMPARE(s.liftsSaid(), 1);
    const QString why = s.session.gameDataBlockedReason();
    QVERIFY(!why.isEmpty());
    const QList<IrcPaneLine> said = s.pane.mid(paneBefore.size());
    QVERIFY(std::any_of(said.begin(), said.end(), [&why](const IrcPaneLine &line) {
        return line.kind == IrcPaneLine::Kind::Error && line.text == why;
    }));
    QCOMPARE(blocked.size(), 1);
    QCOMPARE(blocked.at(0).at(0).toBool(), true);
    QVERIFY(!s.session.sendData(ParticipantRef::WholeRoom, DataValue::int16(2)));
    // Nor later in the stay, whatever else changes.
    s.seam.receive(":bob!b@h MODE #Room +m");
    s.seam.receive(":irc.test 324 anna #Room +Cmnt");
    QCOMPARE(s.lifts(), 1);

    // The next stay lifts it again, once.
    QVERIFY(s.session.exitRoom());
    s.written.clear();
    QVERIFY(s.enterRoom("@anna"));
    s.seam.receive(":irc.test 324 anna #Room +Cnt");
    QCOMPARE(s.lifts(), 1);
}

QTEST_GUILESS_MAIN(TestIrcRoomGameData)

#include "tst_ircroomgamedata.moc"
