#include "board/boardgeometry.h"
#include "sync/boardstate.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

Q_DECLARE_METATYPE(BoardAct)
Q_DECLARE_METATYPE(PiecePlace)

// The board state that merges: copies that heard the same acts, in any order, any number of
// times, directly or through each other's states, hold one state.
class tst_BoardState : public QObject
{
    Q_OBJECT
private slots:
    void copiesThatHeardTheSameActsAgree();
    void mergeLaws();
    void registerOrder_data();
    void registerOrder();
    void openingReplacesTheBoard_data();
    void openingReplacesTheBoard();
    void unstampedActs_data();
    void unstampedActs();
    void farAheadStamp();
    void mergeFollowsAnyLead();
    void readClock_data();
    void readClock();
};

namespace {

const Pieces::Piece kWhite7{Pieces::White, 7};
const PiecePlace kA{1755, 3255};
const PiecePlace kB{2295, 2715};
const PiecePlace kStrip{4500, 600}; // in the dead-piece strip

BoardAct moveAct(quint64 clock, quint16 member, PiecePlace place, Pieces::Piece piece = kWhite7,
                 ActStamp game = {})
{
    BoardAct act;
    act.kind = BoardAct::Kind::Move;
    act.stamp = ActStamp{clock, member};
    act.game = game;
    act.sender = member;
    act.piece = piece;
    act.place = place;
    return act;
}

BoardAct crownAct(quint64 clock, quint16 member, bool crowned, ActStamp game = {})
{
    BoardAct act = moveAct(clock, member, {}, kWhite7, game);
    act.kind = BoardAct::Kind::Crown;
    act.crowned = crowned;
    return act;
}

BoardAct openAct(quint64 clock, quint16 member, const Positions &positions, Crowns crowns = {})
{
    BoardAct act;
    act.kind = BoardAct::Kind::Open;
    act.stamp = ActStamp{clock, member};
    act.sender = member;
    act.positions = positions;
    act.crowns = crowns;
    return act;
}

BoardAct unstamped(BoardAct act)
{
    act.stamp.reset();
    return act;
}

// A layout with every piece shifted: another game's board.
Positions shifted(int by)
{
    Positions positions = BoardGeometry::startingLayout();
    for (PiecePlace &place : positions.all())
        place.left = qint16(place.left + by);
    return positions;
}

// Places a random act picks from: few, so that two acts often put a piece in one place, and one
// in the dead-piece strip, where a crown comes off.
PiecePlace randomPlace(QRandomGenerator &random)
{
    static const PiecePlace places[] = {kA, kB, {645, 4125}, {1215, 585}, kStrip, {5100, 3900}};
    return places[random.bounded(int(std::size(places)))];
}

// Acts as copies make them in a room: three authors that move, crown, now and then open a new
// game, and hear some of each other's acts in between, so that stamps cross and games overlap;
// and a member that lies, sending an act heard again with its stamp but another place, crown or
// layout.
QList<BoardAct> playedActs(QRandomGenerator &random, int count)
{
    std::vector<BoardState> authors(3, BoardState(BoardGeometry::startingLayout()));
    QList<BoardAct> acts;
    while (acts.size() < count) {
        const int who = random.bounded(int(authors.size()));
        BoardState &author = authors[size_t(who)];
        const quint16 member = quint16(100 + who);
        const Pieces::Piece piece{Pieces::Colour(random.bounded(2)), random.bounded(3)};
        const int roll = random.bounded(100);
        if (roll < 30 && !acts.isEmpty()) {
            author.take(acts.at(random.bounded(int(acts.size()))));
        } else if (roll < 35 && !acts.isEmpty()) {
            BoardAct forged = acts.at(random.bounded(int(acts.size())));
            forged.place = randomPlace(random);
            forged.crowned = !forged.crowned;
            forged.positions = shifted(15 * random.bounded(4));
            acts.append(forged);
        } else if (roll < 75) {
            acts.append(author.move(piece, randomPlace(random), member));
        } else if (roll < 92) {
            acts.append(author.crown(piece, random.bounded(2) == 1, member));
        } else {
            Crowns crowns;
            crowns.set(piece, true);
            acts.append(author.open(shifted(15 * random.bounded(4)), crowns, member));
        }
    }
    return acts;
}

// The acts in a random order, some of them twice or three times.
QList<BoardAct> delivery(QRandomGenerator &random, const QList<BoardAct> &acts)
{
    QList<BoardAct> lines = acts;
    for (const BoardAct &act : acts) {
        for (int again = random.bounded(3); again > 1; --again)
            lines.append(act);
    }
    std::shuffle(lines.begin(), lines.end(), random);
    return lines;
}

BoardState merged(BoardState a, const BoardState &b)
{
    a.merge(b);
    return a;
}

BoardState stateAt(quint64 clock)
{
    BoardState state(BoardGeometry::startingLayout());
    while (state.clock() < clock) {
        const quint64 next = std::min(clock, state.clock() + BoardState::kMaxLead);
        state.take(openAct(next, 1, BoardGeometry::startingLayout()));
    }
    return state;
}

} // namespace

void tst_BoardState::copiesThatHeardTheSameActsAgree()
{
    for (quint32 seed = 1; seed <= 300; ++seed) {
        QRandomGenerator random(seed);
        const QList<BoardAct> acts = playedActs(random, 10 + int(random.bounded(80)));
        // Four copies hear every act, each in its own order with repeats, and now and then one
        // merges another's state as it stands.
        std::vector<BoardState> copies(4, BoardState(BoardGeometry::startingLayout()));
        std::vector<QList<BoardAct>> lines;
        for (size_t i = 0; i < copies.size(); ++i)
            lines.push_back(delivery(random, acts));
        for (bool pending = true; pending;) {
            pending = false;
            for (size_t i = 0; i < copies.size(); ++i) {
                if (lines[i].isEmpty())
                    continue;
                pending = true;
                const BoardState::Taken taken = copies[i].take(lines[i].takeFirst());
                QVERIFY(taken != BoardState::Taken::TooFarAhead);
                if (random.bounded(10) == 0)
                    copies[i].merge(copies[size_t(random.bounded(int(copies.size())))]);
            }
        }
        for (size_t i = 1; i < copies.size(); ++i) {
            QVERIFY2(copies[i] == copies[0], qPrintable(QStringLiteral("seed %1, copy %2").arg(seed).arg(i)));
            QCOMPARE(copies[i].positions(), copies[0].positions());
        }
        // And a copy that heard a part only agrees with another that heard the same part.
        const QList<BoardAct> part = acts.mid(0, random.bounded(int(acts.size()) + 1));
        BoardState one(BoardGeometry::startingLayout());
        BoardState other(BoardGeometry::startingLayout());
        for (const BoardAct &act : delivery(random, part))
            one.take(act);
        for (const BoardAct &act : delivery(random, part))
            other.take(act);
        QVERIFY2(one == other, qPrintable(QStringLiteral("seed %1, part of %2").arg(seed).arg(part.size())));
    }
}

void tst_BoardState::mergeLaws()
{
    for (quint32 seed = 1; seed <= 300; ++seed) {
        QRandomGenerator random(seed);
        const QList<BoardAct> acts = playedActs(random, 40);
        // Three states, each from a random part of the acts.
        std::vector<BoardState> s(3, BoardState(BoardGeometry::startingLayout()));
        for (BoardState &state : s) {
            for (const BoardAct &act : acts) {
                if (random.bounded(2) == 0)
                    state.take(act);
            }
        }
        const QString at = QStringLiteral("seed %1").arg(seed);
        QVERIFY2(merged(s[0], s[1]) == merged(s[1], s[0]), qPrintable(at));
        QVERIFY2(merged(merged(s[0], s[1]), s[2]) == merged(s[0], merged(s[1], s[2])), qPrintable(at));
        QVERIFY2(merged(s[0], s[0]) == s[0], qPrintable(at));
    }
}

void tst_BoardState::registerOrder_data()
{
    QTest::addColumn<QList<BoardAct>>("acts");
    QTest::addColumn<PiecePlace>("place");
    QTest::addColumn<bool>("crowned");

    QTest::newRow("greater clock, whatever the member")
        << QList<BoardAct>{moveAct(5, 1, kA), moveAct(4, 9, kB)} << kA << false;
    QTest::newRow("one clock: greater member")
        << QList<BoardAct>{moveAct(5, 1, kA), moveAct(5, 2, kB)} << kB << false;
    QTest::newRow("one stamp, two places: greater place")
        << QList<BoardAct>{moveAct(5, 1, kA), moveAct(5, 1, kB)} << kB << false;
    QTest::newRow("move and crown at once both stand")
        << QList<BoardAct>{moveAct(5, 1, kA), crownAct(5, 2, true)} << kA << true;
    QTest::newRow("crown then uncrown")
        << QList<BoardAct>{crownAct(3, 1, true), crownAct(4, 2, false)} << BoardGeometry::startingLayout().at(Pieces::White, 7) << false;
    QTest::newRow("a move into the strip takes the crown off")
        << QList<BoardAct>{crownAct(3, 1, true), moveAct(4, 2, kStrip)} << kStrip << false;
    QTest::newRow("a king taken off and put back is a man")
        << QList<BoardAct>{crownAct(3, 1, true), moveAct(4, 2, kStrip), moveAct(5, 2, kB)} << kB << false;
    QTest::newRow("a crown in the strip shows none")
        << QList<BoardAct>{moveAct(3, 2, kStrip), crownAct(4, 1, true)} << kStrip << false;
    QTest::newRow("a king moved on the board keeps its crown")
        << QList<BoardAct>{crownAct(3, 1, true), moveAct(4, 2, kB)} << kB << true;
}

void tst_BoardState::registerOrder()
{
    QFETCH(QList<BoardAct>, acts);
    QFETCH(PiecePlace, place);
    QFETCH(bool, crowned);
    for (bool reversed : {false, true}) {
        BoardState state(BoardGeometry::startingLayout());
        QList<BoardAct> order = acts;
        if (reversed)
            std::reverse(order.begin(), order.end());
        for (const BoardAct &act : order)
            state.take(act);
        QCOMPARE(state.positions().at(kWhite7.colour, kWhite7.index), place);
        QCOMPARE(state.crowns().has(kWhite7), crowned);
    }
}

void tst_BoardState::openingReplacesTheBoard_data()
{
    QTest::addColumn<QList<BoardAct>>("acts");
    QTest::addColumn<Positions>("board");
    QTest::addColumn<bool>("crowned");

    const ActStamp game{5, 1};
    Positions moved = shifted(30);
    moved.at(kWhite7.colour, kWhite7.index) = kA;
    Crowns crowned;
    crowned.set(kWhite7, true);

    QTest::newRow("a move of the game before stays out, whatever its clock")
        << QList<BoardAct>{openAct(5, 1, shifted(30)), moveAct(9, 2, kA)} << shifted(30) << false;
    QTest::newRow("a move that came before its game's opening is kept for it")
        << QList<BoardAct>{moveAct(6, 2, kA, kWhite7, game), openAct(5, 1, shifted(30))} << moved << false;
    QTest::newRow("a move of a game not opened yet changes nothing")
        << QList<BoardAct>{moveAct(6, 2, kA, kWhite7, game)} << BoardGeometry::startingLayout() << false;
    QTest::newRow("two new games at once: the greater stamp")
        << QList<BoardAct>{openAct(5, 1, shifted(30)), openAct(5, 2, shifted(60))} << shifted(60) << false;
    QTest::newRow("a new game with an older stamp than the game shown stays out")
        << QList<BoardAct>{openAct(7, 1, shifted(30)), openAct(5, 2, shifted(60))} << shifted(30) << false;
    QTest::newRow("one stamp, two layouts: the greater layout")
        << QList<BoardAct>{openAct(5, 1, shifted(30)), openAct(5, 1, shifted(60))} << shifted(60) << false;
    QTest::newRow("the crowns of the game before go with it")
        << QList<BoardAct>{crownAct(3, 2, true), openAct(5, 1, shifted(30))} << shifted(30) << false;
    QTest::newRow("an opening brings its crowns")
        << QList<BoardAct>{openAct(5, 1, shifted(30), crowned)} << shifted(30) << true;
    QTest::newRow("a takeback opened over moves of the game before")
        << QList<BoardAct>{moveAct(3, 2, kA), moveAct(4, 2, kB), openAct(5, 1, shifted(30))} << shifted(30) << false;
}

void tst_BoardState::openingReplacesTheBoard()
{
    QFETCH(QList<BoardAct>, acts);
    QFETCH(Positions, board);
    QFETCH(bool, crowned);
    const auto order = [](const BoardAct &a, const BoardAct &b) {
        return std::make_tuple(a.stamp, a.kind, a.place.left) < std::make_tuple(b.stamp, b.kind, b.place.left);
    };
    std::sort(acts.begin(), acts.end(), order);
    do {
        BoardState state(BoardGeometry::startingLayout());
        for (const BoardAct &act : acts)
            state.take(act);
        QCOMPARE(state.positions(), board);
        QCOMPARE(state.crowns().has(kWhite7), crowned);
    } while (std::next_permutation(acts.begin(), acts.end(), order));
}

void tst_BoardState::unstampedActs_data()
{
    QTest::addColumn<QList<BoardAct>>("acts");
    QTest::addColumn<PiecePlace>("place");
    QTest::addColumn<Positions>("board");

    const PiecePlace start = BoardGeometry::startingLayout().at(kWhite7.colour, kWhite7.index);
    Positions afterA = BoardGeometry::startingLayout();
    afterA.at(kWhite7.colour, kWhite7.index) = kA;
    Positions shiftedA = shifted(30);
    shiftedA.at(kWhite7.colour, kWhite7.index) = kA;

    // A copy that sends no stamp applies every act as it arrives; ours applies its acts as it
    // does: on top of everything heard so far.
    QTest::newRow("applies on top of a stamped move")
        << QList<BoardAct>{moveAct(40, 9, kB), unstamped(moveAct(0, 1, kA))} << kA << afterA;
    QTest::newRow("a later stamped move goes on top of it")
        << QList<BoardAct>{unstamped(moveAct(0, 1, kA)), moveAct(2, 0, kB)} << kB << Positions{};
    QTest::newRow("positions lay out a new game")
        << QList<BoardAct>{moveAct(4, 9, kB), unstamped(openAct(0, 1, shifted(30)))}
        << shifted(30).at(kWhite7.colour, kWhite7.index) << shifted(30);
    QTest::newRow("a move after unstamped positions is of their game")
        << QList<BoardAct>{unstamped(openAct(0, 1, shifted(30))), unstamped(moveAct(0, 1, kA))} << kA << shiftedA;
    QTest::newRow("a move to where the piece stands")
        << QList<BoardAct>{unstamped(moveAct(0, 1, start))} << start << BoardGeometry::startingLayout();
}

void tst_BoardState::unstampedActs()
{
    QFETCH(QList<BoardAct>, acts);
    QFETCH(PiecePlace, place);
    QFETCH(Positions, board);
    BoardState state(BoardGeometry::startingLayout());
    for (const BoardAct &act : acts)
        QVERIFY(state.take(act) != BoardState::Taken::TooFarAhead);
    QCOMPARE(state.positions().at(kWhite7.colour, kWhite7.index), place);
    if (board != Positions{})
        QCOMPARE(state.positions(), board);
}

void tst_BoardState::farAheadStamp()
{
    const quint16 hostile = 0xFFFF; // the greatest tiebreak too
    // The largest value the wire's clock element holds, read by a copy at clock 10: 32767 ahead.
    BoardState honest = stateAt(10);
    const quint64 largest = honest.readClock(quint16(10 + 0x7FFF));
    QCOMPARE(largest, quint64(10 + 0x7FFF));
    const Positions before = honest.positions();
    QCOMPARE(honest.take(moveAct(largest, hostile, kA, kWhite7, honest.game())), BoardState::Taken::TooFarAhead);
    QCOMPARE(honest.positions(), before);
    QCOMPARE(honest.clock(), quint64(10)); // the clock did not follow it
    // Nor can a game far ahead be opened, nor a move be made in one.
    QCOMPARE(honest.take(openAct(largest, hostile, shifted(30))), BoardState::Taken::TooFarAhead);
    QCOMPARE(honest.take(moveAct(11, hostile, kA, kWhite7, {largest, hostile})), BoardState::Taken::TooFarAhead);

    // As far ahead as is taken: an honest move made after it, by any member, still wins. A copy
    // that heard the far act first takes the honest one; one that hears the honest act first finds
    // it too far ahead, and its board differs until an exchange with any copy that has it.
    const BoardAct ahead = moveAct(10 + BoardState::kMaxLead, hostile, kA, kWhite7, honest.game());
    QCOMPARE(honest.take(ahead), BoardState::Taken::Changed);
    const BoardAct after = honest.move(kWhite7, kB, 1);
    QVERIFY(*after.stamp > *ahead.stamp);
    QCOMPARE(honest.positions().at(kWhite7.colour, kWhite7.index), kB);
    BoardState heardFirst = stateAt(10);
    QCOMPARE(heardFirst.take(ahead), BoardState::Taken::Changed);
    QCOMPARE(heardFirst.take(after), BoardState::Taken::Changed);
    QVERIFY(heardFirst == honest);
    BoardState missedFirst = stateAt(10);
    QCOMPARE(missedFirst.take(after), BoardState::Taken::TooFarAhead);
    missedFirst.take(ahead);
    QCOMPARE(missedFirst.positions().at(kWhite7.colour, kWhite7.index), kA);
    missedFirst.merge(heardFirst);
    QVERIFY(missedFirst == honest);
    // The far act heard again later changes nothing.
    QCOMPARE(missedFirst.take(ahead), BoardState::Taken::Unchanged);
    QCOMPARE(missedFirst.positions().at(kWhite7.colour, kWhite7.index), kB);
}

void tst_BoardState::mergeFollowsAnyLead()
{
    // A copy that missed the act that moved the others' clocks on does not take their next
    // acts, which lead it too far; an exchange of states brings it back in step.
    BoardState missed = stateAt(10);
    BoardState heard = stateAt(10);
    QCOMPARE(heard.take(moveAct(10 + BoardState::kMaxLead, 7, kA, kWhite7, heard.game())),
             BoardState::Taken::Changed);
    const BoardAct next = heard.move({Pieces::Black, 2}, kB, 1);
    QCOMPARE(missed.take(next), BoardState::Taken::TooFarAhead);
    missed.merge(heard);
    QVERIFY(missed == heard);
    QCOMPARE(missed.positions().at(Pieces::Black, 2), kB);
    // And its own next act counts past everything the exchange brought.
    QVERIFY(*missed.move(kWhite7, kB, 2).stamp > *next.stamp);
}

void tst_BoardState::readClock_data()
{
    QTest::addColumn<quint64>("clock");
    QTest::addColumn<quint16>("wire");
    QTest::addColumn<quint64>("read");
    QTest::newRow("same") << quint64(42) << quint16(42) << quint64(42);
    QTest::newRow("one ahead") << quint64(42) << quint16(43) << quint64(43);
    QTest::newRow("behind") << quint64(42) << quint16(40) << quint64(40);
    QTest::newRow("ahead across the wrap") << quint64(65530) << quint16(3) << quint64(65539);
    QTest::newRow("behind across the wrap") << quint64(65539) << quint16(65530) << quint64(65530);
    QTest::newRow("no clock before 0") << quint64(10) << quint16(65535) << quint64(65535);
    QTest::newRow("far on") << quint64(200000) << quint16((200000 - 5) & 0xFFFF) << quint64(199995);
}

void tst_BoardState::readClock()
{
    QFETCH(quint64, clock);
    QFETCH(quint16, wire);
    QFETCH(quint64, read);
    QCOMPARE(stateAt(clock).readClock(wire), read);
}

QTEST_APPLESS_MAIN(tst_BoardState)
#include "tst_boardstate.moc"
