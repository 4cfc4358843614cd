/*
 * Drives Resync through its wait for a board: who is asked next, and which moves are given back
 * once an answer comes. requestSent starts or continues a wait, nextTarget offers a member not yet
 * asked, and moveApplied records moves meanwhile. The wait ends either with answered, which hands
 * those moves over, or with nextTarget finding nobody, which drops them.
 */
#include "sync/resync.h"

#include <QtTest>

class tst_Resync : public QObject
{
    Q_OBJECT
private slots:
    void askingOrder_data();
    void askingOrder();
    void departedMembersAreNotAsked();
    void movesWhileWaitingComeBackOnce();
    void laterMoveOfTheSamePieceWins();
    void movesBeforeTheRequestAreNotKept();
    void nothingToAskWhenNotWaiting();
};

constexpr qint32 Own = 1;
constexpr qint32 A = 11, B = 12, C = 13, D = 14;

void tst_Resync::askingOrder_data()
{
    QTest::addColumn<QList<qint32>>("members");
    QTest::addColumn<QList<qint32>>("dataFrom"); // in the order seen
    QTest::addColumn<qint32>("first");
    QTest::addColumn<QList<qint32>>("then");

    QTest::newRow("members in order") << QList<qint32>{A, B, Own, C} << QList<qint32>{} << A
                                      << QList<qint32>{B, C};
    // B is asked first. D sent data after C, so D comes before C, and A, who sent none, comes
    // last.
    QTest::newRow("data senders first, latest first")
        << QList<qint32>{A, B, C, D, Own} << QList<qint32>{C, D} << B << QList<qint32>{D, C, A};
    QTest::newRow("own data is never a target")
        << QList<qint32>{A, Own} << QList<qint32>{Own} << A << QList<qint32>{};
    QTest::newRow("alone but for the asked") << QList<qint32>{A, Own} << QList<qint32>{A} << A
                                             << QList<qint32>{};
}

void tst_Resync::askingOrder()
{
    QFETCH(QList<qint32>, members);
    QFETCH(QList<qint32>, dataFrom);
    QFETCH(qint32, first);
    QFETCH(QList<qint32>, then);
    Resync r;
    for (qint32 id : members)
        r.memberAdded(id);
    for (qint32 id : dataFrom)
        r.dataSeenFrom(id);
    r.requestSent(first);
    QVERIFY(r.waiting());
    QList<qint32> asked;
    // Each target is reported back through requestSent, which keeps it from being offered again;
    // the size check stops the loop if one were repeated.
    while (const auto next = r.nextTarget(Own)) {
        asked.append(*next);
        r.requestSent(*next);
        QVERIFY(asked.size() <= members.size());
    }
    QCOMPARE(asked, then);
    // Running out of targets ends the wait by itself, without a call to answered().
    QVERIFY(!r.waiting());
}

void tst_Resync::departedMembersAreNotAsked()
{
    Resync r;
    for (qint32 id : {A, B, C, Own})
        r.memberAdded(id);
    r.dataSeenFrom(B);
    r.requestSent(A);
    // B had sent data and would have been next; leaving must undo that preference too, so the
    // choice falls to C.
    r.memberRemoved(B);
    QCOMPARE(r.nextTarget(Own), std::optional<qint32>(C));
}

void tst_Resync::movesWhileWaitingComeBackOnce()
{
    Resync r;
    r.memberAdded(A);
    r.requestSent(A);
    const GameMessages::Move m1{Pieces::White, 3, {1215, 2835}};
    const GameMessages::Move m2{Pieces::Black, 3, {675, 675}};
    r.moveApplied(m1);
    r.moveApplied(m2);
    const QVector<GameMessages::Move> again = r.answered();
    QCOMPARE(again.size(), 2);
    QCOMPARE(again.at(0).colour, Pieces::White);
    QCOMPARE(again.at(1).colour, Pieces::Black);
    QCOMPARE(again.at(1).place.left, qint16(675));
    QVERIFY(!r.waiting());
    // The first call hands the moves over and ends the wait, so a second has nothing to give.
    QVERIFY(r.answered().isEmpty());
}

void tst_Resync::laterMoveOfTheSamePieceWins()
{
    Resync r;
    r.requestSent(A);
    r.moveApplied({Pieces::White, 3, {1215, 2835}});
    r.moveApplied({Pieces::Black, 0, {135, 135}});
    r.moveApplied({Pieces::White, 3, {1755, 2295}});
    const QVector<GameMessages::Move> again = r.answered();
    QCOMPARE(again.size(), 2);
    // The later move does not overwrite the first in place: White 3 is now behind Black 0, in the
    // order of the last moves.
    QCOMPARE(again.at(1).index, 3);
    QCOMPARE(again.at(1).place.left, qint16(1755));
    QCOMPARE(again.at(1).place.top, qint16(2295));
}

void tst_Resync::movesBeforeTheRequestAreNotKept()
{
    Resync r;
    r.moveApplied({Pieces::White, 3, {1215, 2835}});
    r.requestSent(A);
    QVERIFY(r.answered().isEmpty());
    // A wait that ran out of members forgets its moves too.
    r.memberAdded(A);
    r.requestSent(A);
    r.moveApplied({Pieces::White, 4, {1215, 2835}});
    // A is the only member and has been asked, so this call gives up the wait and clears the move
    // just recorded.
    QCOMPARE(r.nextTarget(Own), std::nullopt);
    QVERIFY(r.answered().isEmpty());
}

void tst_Resync::nothingToAskWhenNotWaiting()
{
    Resync r;
    r.memberAdded(A);
    // A is a member nobody has asked, yet there is no target: an empty result means no wait as
    // well as no one left.
    QCOMPARE(r.nextTarget(Own), std::nullopt);
}

QTEST_APPLESS_MAIN(tst_Resync)
#include "tst_resync.moc"
