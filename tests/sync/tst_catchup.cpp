/*
 * Checks whom a newcomer to a room asks, given the participant identifiers announced before entry.
 * ParticipantAdded keeps the last two, RoomEntered picks one of them and ends the recording, and
 * EntryReset clears both and starts it again.
 */
#include "sync/catchup.h"

#include <QtTest>

class tst_CatchUp : public QObject
{
    Q_OBJECT
private slots:
    void targetChoice_data();
    void targetChoice();
    void aloneSendsNothing();
    void unreadableValues();
    void laterArrivalsAreNotRecorded();
    void secondRoomEnteredAsksTheSameTarget();
    void resetStartsRecordingAgain();
};

constexpr qint32 Own = 7;
constexpr qint32 A = 11, B = 12, C = 13, D = 14;

// The target is the one before the last, unless that is ourselves; then it is the last. Own, A, B
// gives A, while own, A gives A because Own stands before it.
void tst_CatchUp::targetChoice_data()
{
    QTest::addColumn<QList<qint32>>("announced");
    QTest::addColumn<qint32>("target");
    QTest::newRow("A, own") << QList<qint32>{A, Own} << A;
    QTest::newRow("own, A") << QList<qint32>{Own, A} << A;
    QTest::newRow("A, B, C, own") << QList<qint32>{A, B, C, Own} << C;
    QTest::newRow("own, A, B") << QList<qint32>{Own, A, B} << A;
    QTest::newRow("A only") << QList<qint32>{A} << 0;
}

void tst_CatchUp::targetChoice()
{
    QFETCH(QList<qint32>, announced);
    QFETCH(qint32, target);
    CatchUp c;
    c.EntryReset();
    for (qint32 id : announced)
        c.ParticipantAdded(id);
    QVERIFY(!c.enteredRoom());
    // The count is one above the list's size, so a single identifier still gives 2 and a target.
    // That target is 0, which is not the same as no target.
    QCOMPARE(c.RoomEntered(qint32(announced.size() + 1), Own), std::optional<qint32>(target));
    QVERIFY(c.enteredRoom());
}

void tst_CatchUp::aloneSendsNothing()
{
    CatchUp c;
    c.EntryReset();
    c.ParticipantAdded(Own);
    QCOMPARE(c.RoomEntered(1, Own), std::nullopt);
    QVERIFY(c.enteredRoom());
}

void tst_CatchUp::unreadableValues()
{
    CatchUp c;
    c.ParticipantAdded(Own);
    c.ParticipantAdded(A);
    // An unknown count still asks; an unknown own identifier asks the one before the last.
    QCOMPARE(c.RoomEntered(std::nullopt, Own), std::optional<qint32>(A));
    // With no own identifier to compare, our own 7 is not passed over.
    QCOMPARE(c.RoomEntered(2, std::nullopt), std::optional<qint32>(Own));
}

void tst_CatchUp::laterArrivalsAreNotRecorded()
{
    CatchUp c;
    c.ParticipantAdded(A);
    c.ParticipantAdded(Own);
    QCOMPARE(c.RoomEntered(2, Own), std::optional<qint32>(A));
    c.ParticipantAdded(D);
    // Had D been recorded, these would read Own and D.
    QCOMPARE(c.previousParticipantID(), A);
    QCOMPARE(c.lastParticipantID(), Own);
}

void tst_CatchUp::secondRoomEnteredAsksTheSameTarget()
{
    CatchUp c;
    c.ParticipantAdded(Own);
    c.ParticipantAdded(B);
    QCOMPARE(c.RoomEntered(2, Own), std::optional<qint32>(B));
    c.ParticipantAdded(D);
    QCOMPARE(c.RoomEntered(3, Own), std::optional<qint32>(B));
}

void tst_CatchUp::resetStartsRecordingAgain()
{
    CatchUp c;
    c.ParticipantAdded(A);
    c.ParticipantAdded(Own);
    QCOMPARE(c.RoomEntered(2, Own), std::optional<qint32>(A));
    c.EntryReset();
    QVERIFY(!c.enteredRoom());
    QCOMPARE(c.previousParticipantID(), 0);
    QCOMPARE(c.lastParticipantID(), 0);
    c.ParticipantAdded(Own);
    c.ParticipantAdded(C);
    QCOMPARE(c.RoomEntered(2, Own), std::optional<qint32>(C));
}

QTEST_APPLESS_MAIN(tst_CatchUp)
#include "tst_catchup.moc"
