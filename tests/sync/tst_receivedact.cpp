/*
 * Builds game messages, passes them through GameMessages::classify and ReceivedAct::of, and
 * compares the acts that come out. The stamps sent hold 16-bit clocks while BoardState counts in
 * 64 bits, so stateAt first brings a state to a chosen clock, against which the short values are
 * widened. The table test compares one act at a time. The round trip makes acts in one state and
 * takes them in a second, which must end up equal.
 */
#include "board/boardgeometry.h"
#include "sync/receivedact.h"

#include <QtTest>

using GameMessages::GameStamp;

Q_DECLARE_METATYPE(PiecePlace)

// Received game messages as acts of the board state, their stamps read against its clock.
class tst_ReceivedAct : public QObject
{
    Q_OBJECT
private slots:
    void of_data();
    void of();
    void actSentAndReadIsTheActMade_data();
    void actSentAndReadIsTheActMade();
    void tiebreak();
};

namespace {

// A state whose clock and game stand at clock, past the 16-bit wrap for the rows that need it.
BoardState stateAt(quint64 clock)
{
    BoardState state(BoardGeometry::startingLayout());
    // Only the acts taken move the clock, so this loop ends only because take() accepts each Open
    // and advances to its stamp.
    while (state.clock() < clock) {
        BoardAct open;
        open.kind = BoardAct::Kind::Open;
        // Steps are full leads until less than one is left; then min gives clock itself, so the
        // last act lands on it exactly and the game's stamp is {clock, 1}.
        open.stamp = ActStamp{std::min(clock, state.clock() + BoardState::kMaxLead), 1};
        open.positions = BoardGeometry::startingLayout();
        state.take(open);
    }
    return state;
}

constexpr quint64 kClock = 65540; // its low 16 bits are 4
// Differs from the 1, 9 and 77 used in the rows, so a tiebreak taken from the wrong place shows.
constexpr quint16 kSender = 0x1234;

} // namespace

void tst_ReceivedAct::of_data()
{
    QTest::addColumn<DataValue>("data");
    QTest::addColumn<bool>("toRoom");
    QTest::addColumn<int>("kind"); // BoardAct::Kind, -1: no act
    QTest::addColumn<qint64>("clock"); // -1: unstamped
    // Compared for moves and crowns only; rows that open a game or give no act fill in 0.
    QTest::addColumn<qint64>("gameClock");
    QTest::addColumn<int>("gameTiebreak");
    QTest::addColumn<bool>("crowned");

    const int move = int(BoardAct::Kind::Move);
    const int crown = int(BoardAct::Kind::Crown);
    const int open = int(BoardAct::Kind::Open);
    const BoardStamp five{5, 77}; // 5 is one past the state's clock, across the wrap
    Crowns some;
    some.set({Pieces::White, 7}, true);
    const Positions board = BoardGeometry::startingLayout();

    // With no stamp and no game named, the act falls to the state's own game, {65540, 1}.
    QTest::newRow("move as the first copies send it")
        << GameMessages::moveMessage(1, 7, 1755, 3255) << true << move << qint64(-1) << qint64(kClock) << 1 << false;
    QTest::newRow("move with a version: in the game shown")
        << GameMessages::moveMessage(1, 7, 1755, 3255, five, some) << true << move << qint64(65541)
        << qint64(kClock) << 1 << false;
    // 0xFFF0 is read as 65520, 20 behind the clock, and not as 131056, which is 65516 ahead.
    QTest::newRow("move naming its game")
        << GameMessages::moveMessage(1, 7, 1755, 3255, five, some, GameStamp{0xFFF0, 9}) << true << move
        << qint64(65541) << qint64(65520) << 9 << false;
    // Both values lie past the state's clock: 20 becomes 65556 and 10 becomes 65546. The act is
    // still made, though the state has not reached that game.
    QTest::newRow("move of a game ahead")
        << GameMessages::moveMessage(1, 7, 1755, 3255, BoardStamp{20, 0}, some, GameStamp{10, 9}) << true << move
        << qint64(65556) << qint64(65546) << 9 << false;
    QTest::newRow("crown naming its game")
        << GameMessages::crownMessage({Pieces::White, 7}, true, five, some, GameStamp{0xFFF0, 9}) << true << crown
        << qint64(65541) << qint64(65520) << 9 << true;
    QTest::newRow("crown taken off, unstamped")
        << GameMessages::crownMessage({Pieces::White, 7}, false) << true << crown << qint64(-1) << qint64(kClock) << 1
        << false;
    QTest::newRow("new game, stamped") << GameMessages::positionsMessage(board, five, some) << true << open
                                       << qint64(65541) << qint64(0) << 0 << true;
    QTest::newRow("new game from the first copies, no crowns")
        << GameMessages::positionsMessage(board) << true << open << qint64(-1) << qint64(0) << 0 << false;
    // The same message as the stamped new game above; toRoom alone decides that it opens nothing.
    QTest::newRow("an answer is no act") << GameMessages::positionsMessage(board, five, some) << false << -1
                                         << qint64(0) << qint64(0) << 0 << false;
    QTest::newRow("announcement") << GameMessages::announcement(five, some) << true << -1 << qint64(0) << qint64(0)
                                  << 0 << false;
    QTest::newRow("request") << GameMessages::positionsRequest() << false << -1 << qint64(0) << qint64(0) << 0
                             << false;
}

void tst_ReceivedAct::of()
{
    QFETCH(DataValue, data);
    QFETCH(bool, toRoom);
    QFETCH(int, kind);
    QFETCH(qint64, clock);
    QFETCH(qint64, gameClock);
    QFETCH(int, gameTiebreak);
    QFETCH(bool, crowned);
    const BoardState state = stateAt(kClock);
    // The rows that name no game expect exactly this stamp, so it is checked before anything is
    // read.
    QCOMPARE(state.game(), (ActStamp{kClock, 1}));
    const std::optional<BoardAct> act = ReceivedAct::of(GameMessages::classify(data), toRoom, state, kSender);
    QCOMPARE(act.has_value(), kind >= 0);
    if (!act)
        return;
    QCOMPARE(int(act->kind), kind);
    QCOMPARE(act->sender, kSender);
    QCOMPARE(act->stamp.has_value(), clock >= 0);
    // The stamp's second half is the sender given to of(), not the 77 that came with the message.
    if (act->stamp)
        QCOMPARE(*act->stamp, (ActStamp{quint64(clock), kSender}));
    if (act->kind == BoardAct::Kind::Open) {
        QCOMPARE(act->positions, BoardGeometry::startingLayout());
        QCOMPARE(act->crowns.has({Pieces::White, 7}), crowned);
        return;
    }
    // The move rows send the colour as the number 1, which has to come back as White.
    QCOMPARE(act->piece, (Pieces::Piece{Pieces::White, 7}));
    if (act->kind == BoardAct::Kind::Move)
        QCOMPARE(act->place, (PiecePlace{1755, 3255}));
    else
        QCOMPARE(act->crowned, crowned);
    QCOMPARE(act->game, (ActStamp{quint64(gameClock), quint16(gameTiebreak)}));
}

void tst_ReceivedAct::actSentAndReadIsTheActMade_data()
{
    QTest::addColumn<quint64>("clock");
    QTest::newRow("early") << quint64(3);
    // The next clock value, 65536, has low 16 bits of 0, so a stamp just after this one looks
    // smaller than the game's.
    QTest::newRow("at the wrap") << quint64(65535);
    QTest::newRow("long after") << quint64(300000);
}

void tst_ReceivedAct::actSentAndReadIsTheActMade()
{
    QFETCH(quint64, clock);
    // Two copies in step; one moves and crowns, the other reads what it sent.
    BoardState mover = stateAt(clock);
    BoardState reader = stateAt(clock);
    const quint16 tiebreak = ReceivedAct::tiebreak("anna");
    const BoardAct moved = mover.move({Pieces::Black, 3}, {1755, 3255}, tiebreak);
    const BoardAct crowned = mover.crown({Pieces::Black, 3}, true, tiebreak);
    // Cut to 16 bits as a message carries it: a game clock of 300000 goes out as 37856, which is
    // 300000 - 4 * 65536.
    const GameStamp game{quint16(mover.game().clock), mover.game().member};
    for (const DataValue &sent :
         {GameMessages::moveMessage(Pieces::Black, 3, 1755, 3255, BoardStamp{quint16(moved.stamp->clock), 0},
                                    Crowns{}, game),
          GameMessages::crownMessage({Pieces::Black, 3}, true, BoardStamp{quint16(crowned.stamp->clock), 0},
                                     Crowns{}, game)}) {
        // The reader has already taken the move when it reads the crown, so the order of the list
        // matters. The tiebreak must be the one the mover used, or the stamps of the two states
        // would differ.
        const std::optional<BoardAct> act = ReceivedAct::of(GameMessages::classify(sent), true, reader, tiebreak);
        QVERIFY(act);
        QCOMPARE(reader.take(*act), BoardState::Taken::Changed);
    }
    QVERIFY(reader == mover);
}

void tst_ReceivedAct::tiebreak()
{
    // Copies must work out the same number from the same name on their own. Inequality is checked
    // for these pairs only, as 16 bits cannot tell all names apart.
    QCOMPARE(ReceivedAct::tiebreak("anna"), ReceivedAct::tiebreak(QByteArray("anna")));
    QVERIFY(ReceivedAct::tiebreak("anna") != ReceivedAct::tiebreak("bert"));
    QVERIFY(ReceivedAct::tiebreak("anna") != ReceivedAct::tiebreak("anna_"));
}

QTEST_APPLESS_MAIN(tst_ReceivedAct)
#include "tst_receivedact.moc"
