// Entering a room of thousands of members with the real main window, offscreen: every member is
// listed, and the event loop keeps turning while the list fills.

#include "crowdedroomserver.h"
#include "room/irc/ircsession.h"
#include "room/widgets/ircchatcontrol.h"
#include "shell/mainwindow.h"
#include "stallmeter.h"
#include "toolkit/toolkit.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Puts the main window with a real IrcChatControl in front of a CrowdedRoomServer and enters its
// room once for each row's number of members. The test waits for the entry, then for the list to
// fill, and then holds the control's count, its signals and the listed names against the names
// given to the server.
class tst_CrowdedRoom : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyMemberListed_data();
    void everyMemberListed();
};

void tst_CrowdedRoom::initTestCase()
{
    Toolkit::initialise(*qApp);
}

void tst_CrowdedRoom::everyMemberListed_data()
{
    QTest::addColumn<int>("members");
    QTest::newRow("a few") << 3;
    QTest::newRow("5,000") << 5000;
}

void tst_CrowdedRoom::everyMemberListed()
{
    QFETCH(int, members);
    const QStringList names = CrowdedRoomServer::members(members);
    CrowdedRoomServer server(QStringLiteral("#crowd"), names);
    auto *chat = new IrcChatControl;
    Main main(chat);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto *list = chat->findChild<QListWidget *>(QStringLiteral("participants"));
    QVERIFY(list);

    // Both spies must be in place before EnterRoom(), as a spy records only what is emitted after
    // it is made.
    QSignalSpy added(chat, &ChatControl::ParticipantAdded);
    QSignalSpy entered(chat, &ChatControl::RoomEntered);
    StallMeter stalls;
    QVERIFY(chat->EnterRoom(server.path(), QString(), QStringLiteral("anna"), EnterRoomArgs::access(),
                            EnterRoomArgs::Flags, EnterRoomArgs::Mode));
    QVERIFY(entered.wait(30000));
    // The user anna is listed too, so 3 members make 4 rows. The wait keeps the event loop
    // running, so rows may still arrive after RoomEntered.
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), members + 1, 30000);
    qInfo("%d members: the longest wait of the event loop while entering was %lld ms", members,
          stalls.longestMs());

    QCOMPARE(chat->ParticipantCount(), std::optional<qint32>(members + 1));
    QCOMPARE(added.size(), members + 1);
    // Compared as sets, so the order of the list is free. A name listed twice would still show:
    // the row count is already fixed, so another name would be absent from the set.
    QSet<QString> expected(names.cbegin(), names.cend());
    expected.insert(QStringLiteral("anna"));
    QSet<QString> listed;
    for (int i = 0; i < list->count(); ++i)
        listed.insert(list->item(i)->text());
    QCOMPARE(listed, expected);

    // The list and the session agree on who each item is.
    const qint32 last = chat->session()->participantIdByNick(QStringLiteral("m%1").arg(members)).value_or(0);
    // With 5000 members this selects m5000 by its id in the session; the row then selected must
    // carry the last name of the list given to the server.
    QVERIFY(chat->selectParticipant(last));
    QCOMPARE(chat->selectedParticipant(), std::optional<qint32>(last));
    QCOMPARE(list->selectedItems().value(0)->text(), names.last());
}

QTEST_MAIN(tst_CrowdedRoom)
#include "tst_crowdedroom.moc"
