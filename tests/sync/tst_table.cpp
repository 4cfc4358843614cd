#include "board/boardgeometry.h"
#include "scriptedroom.h"
#include "sync/table.h"
#include "virtualclock.h"

#include <QSignalSpy>
#include <QtTest>

using GameMessages::Received;
using Kind = GameMessages::Received::Kind;

Q_DECLARE_METATYPE(Turn)
Q_DECLARE_METATYPE(Crowns)
Q_DECLARE_METATYPE(PiecePlace)

// The game core of one copy, without a window: a scripted room, virtual time.
class tst_Table : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void drop_data();
    void drop();
    void refusedMoveGoesBack();
    void refusalOfAnOlderMoveLeavesLaterOnesAlone();
    void catchUpAsksAndAppliesMovesThatCameMeanwhile();
    void unansweredRequestAsksTheNextMember();
    void requestsWithinTheGapAreAnsweredOnce();
    void newGame_data();
    void newGame();
    void netsplitResendsMovesMadeDuringIt();
    void netsplitHealWaitsWhileTheRoomRefusesData();
    void refusedNewGamePutsTheBoardBack();
    void moveWhileCutOffReachesTheRoomAfterTheEntry();
    void moveWhileCutOffOvertakenIsTakenBackWithALine();
    void answerAfterAnAutomaticEntryIsTaken();
    void positionsNobodyAskedForAreIgnored_data();
    void positionsNobodyAskedForAreIgnored();
    void silentAnnouncerDrawsNoOtherRequests();
    void crownTravels_data();
    void crownTravels();
    void boardsFromTheRoomCarryCrowns_data();
    void boardsFromTheRoomCarryCrowns();
    void missedCrownIsAskedFor();
    void refusedCrownIsUndone();
    void netsplitResendsCrownsMadeDuringIt();
    void lastMove();

private:
    static constexpr qint32 Own = 1, A = 11, B = 12;
    // A move of piece white 8 one row up, as a drop makes it.
    static constexpr PiecePlace Up{1755, 2715};
    void enter(QList<qint32> members);
    // The link drops and the copy enters the same room again by itself.
    void enterAgain(QList<qint32> members);
    static DataValue move(Pieces::Colour colour, int index, PiecePlace place,
                          std::optional<BoardStamp> stamp = std::nullopt)
    {
        return GameMessages::moveMessage(colour, qint16(index), place.left, place.top, stamp);
    }

    static Crowns crownsOf(std::initializer_list<Pieces::Piece> pieces)
    {
        Crowns crowns;
        for (Pieces::Piece piece : pieces)
            crowns.set(piece, true);
        return crowns;
    }

    ScriptedRoom *m_room = nullptr;
    VirtualClock *m_clock = nullptr;
    Table *m_table = nullptr;
};

void tst_Table::init()
{
    m_room = new ScriptedRoom;
    m_clock = new VirtualClock;
    m_table = new Table(*m_room, *m_clock);
    m_table->setUpBoard();
}

void tst_Table::cleanup()
{
    delete m_table;
    delete m_clock;
    delete m_room;
}

void tst_Table::enter(QList<qint32> members)
{
    m_table->userEntry();
    m_table->entryReset();
    for (qint32 m : members)
        m_table->memberJoined(m);
    m_table->roomEntered(qint32(members.size()));
}

void tst_Table::enterAgain(QList<qint32> members)
{
    m_room->state = ChatState::Connected;
    m_table->entryReset();
    for (qint32 m : members)
        m_table->memberJoined(m);
    m_table->roomEntered(qint32(members.size()));
}

void tst_Table::drop_data()
{
    QTest::addColumn<std::optional<qint16>>("state");
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<bool>("sendFails");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<Turn>("turn");

    using D = Table::Drop;
    const std::optional<qint16> in = ChatState::Connected;
    QTest::newRow("in a room") << in << QString() << false << int(D::Sent) << true << Turn::Theirs;
    QTest::newRow("state unreadable") << std::optional<qint16>() << QString() << false
                                      << int(D::Sent) << true << Turn::Theirs;
    QTest::newRow("not in a room") << std::optional<qint16>(ChatState::Disconnected) << QString()
                                   << false << int(D::Placed) << true << Turn::Open;
    QTest::newRow("connecting") << std::optional<qint16>(ChatState::Connecting) << QString()
                                << false << int(D::Placed) << true << Turn::Open;
    QTest::newRow("room blocks game data") << in << QStringLiteral("no CTCP") << false
                                           << int(D::Blocked) << false << Turn::Open;
    QTest::newRow("send fails") << in << QString() << true << int(D::Placed) << true << Turn::Open;
}

void tst_Table::drop()
{
    QFETCH(std::optional<qint16>, state);
    QFETCH(QString, blocked);
    QFETCH(bool, sendFails);
    m_room->state = state;
    m_room->blocked = blocked;
    m_room->sendFails = sendFails;
    QSignalSpy placed(m_table, &Table::placed);
    QSignalSpy notices(m_table, &Table::notice);
    const PiecePlace from = m_table->board().at(Pieces::White, 8);

    const Table::Drop result = m_table->drop({Pieces::White, 8}, Up);

    QTEST(int(result), "result");
    QFETCH(bool, moved);
    QCOMPARE(m_table->board().at(Pieces::White, 8), moved ? Up : from);
    QCOMPARE(placed.size(), moved ? 1 : 0);
    QCOMPARE(notices.size(), blocked.isEmpty() ? 0 : 1);
    QTEST(m_table->turn(), "turn");
    if (result != Table::Drop::Sent) {
        QVERIFY(m_room->sent.isEmpty());
        return;
    }
    // The move carries the stamp of the board after it: one move on, the digest of what we show.
    QCOMPARE(m_room->sent.size(), 1);
    const Received sent = m_room->sent[0].read();
    QCOMPARE(m_room->sent[0].recipient, qint32(ParticipantRef::WholeRoom));
    QCOMPARE(sent.kind, Kind::Move);
    QCOMPARE(sent.move.place, Up);
    QCOMPARE(sent.stamp, (BoardStamp{1, BoardVersion::digest(m_table->board())}));
}

void tst_Table::refusedMoveGoesBack()
{
    enter({A, Own});
    const PiecePlace from = m_table->board().at(Pieces::White, 8);
    m_table->received(A, move(Pieces::Black, 2, {1215, 1650}), Table::Addressed::ToRoom);
    QCOMPARE(m_table->turn(), Turn::Yours);
    m_table->drop({Pieces::White, 8}, Up);
    const DataValue sent = m_room->sent.last().data;
    QSignalSpy notices(m_table, &Table::notice);

    m_table->refused(ParticipantRef::WholeRoom, sent, QStringLiteral("moderated"));

    QCOMPARE(m_table->board().at(Pieces::White, 8), from);
    QCOMPARE(m_table->turn(), Turn::Yours);
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices[0][0].toString().contains(QStringLiteral("moderated")));
    // The version counts the move no more: the next one carries the same version again.
    m_table->drop({Pieces::White, 8}, Up);
    QCOMPARE(m_room->sent.last().read().stamp->version, GameMessages::classify(sent).stamp->version);
}

void tst_Table::refusalOfAnOlderMoveLeavesLaterOnesAlone()
{
    enter({A, Own});
    m_table->drop({Pieces::White, 8}, Up);
    const DataValue first = m_room->sent.last().data;
    const PiecePlace further{1215, 2175};
    m_table->drop({Pieces::White, 8}, further);

    m_table->refused(ParticipantRef::WholeRoom, first, QStringLiteral("moderated"));

    // The piece has moved on since: it stays where the later move put it.
    QCOMPARE(m_table->board().at(Pieces::White, 8), further);
}

void tst_Table::catchUpAsksAndAppliesMovesThatCameMeanwhile()
{
    QSignalSpy waiting(m_table, &Table::waitingForBoard);
    enter({A, B, Own});
    // The member announced before us is asked.
    QCOMPARE(m_room->sentTo(B, Kind::Request).size(), 1);
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(waiting[0][0].toBool(), true);

    // A move arrives before the answer, which was read off B's board before it.
    m_table->received(A, move(Pieces::Black, 2, {1215, 1650}), Table::Addressed::ToRoom);
    Positions answer = BoardGeometry::startingLayout();
    answer.at(Pieces::White, 0) = {690, 3795};
    m_table->received(B, GameMessages::positionsMessage(answer, BoardStamp{4, BoardVersion::digest(answer)}), Table::Addressed::ToUs);

    Positions expected = answer;
    expected.at(Pieces::Black, 2) = {1215, 1650};
    QCOMPARE(m_table->board(), expected);
    QVERIFY(!m_table->waitingForAnswer());
    QCOMPARE(waiting.last()[0].toBool(), false);
}

void tst_Table::unansweredRequestAsksTheNextMember()
{
    QSignalSpy notices(m_table, &Table::notice);
    enter({A, B, Own});
    QCOMPARE(m_room->sentTo(B, Kind::Request).size(), 1);
    m_clock->advance(BoardKeeper::kAnswerWaitMs - 1);
    QVERIFY(m_room->sentTo(A, Kind::Request).isEmpty());
    m_clock->advance(1);
    QCOMPARE(m_room->sentTo(A, Kind::Request).size(), 1);
    QVERIFY(notices.isEmpty());
    // Nobody left to ask: the user is told the board may differ.
    m_clock->advance(BoardKeeper::kAnswerWaitMs);
    QCOMPARE(notices.size(), 1);
    QVERIFY(!m_table->waitingForAnswer());
}

void tst_Table::requestsWithinTheGapAreAnsweredOnce()
{
    enter({Own});
    m_table->memberJoined(A);
    const DataValue request = GameMessages::positionsRequest();
    m_table->received(A, request, Table::Addressed::ToUs);
    QCOMPARE(m_room->sentTo(A, Kind::Positions).size(), 1);
    for (int i = 0; i < 20; ++i) {
        m_clock->advance(100);
        m_table->received(A, request, Table::Addressed::ToUs);
    }
    QCOMPARE(m_room->sentTo(A, Kind::Positions).size(), 1);
    // Once the gap is over, one answer with the board as it is then.
    m_table->drop({Pieces::White, 8}, Up);
    m_clock->advance(BoardKeeper::kAnswerGapMs);
    const auto answers = m_room->sentTo(A, Kind::Positions);
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers[1].read().positions, m_table->board());
    // A request to the whole room is nobody's to answer.
    m_table->received(B, request, Table::Addressed::ToRoom);
    QVERIFY(m_room->sentTo(B, Kind::Positions).isEmpty());
}

void tst_Table::newGame_data()
{
    QTest::addColumn<std::optional<qint16>>("state");
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<bool>("laidOut");
    QTest::addColumn<bool>("sent");
    QTest::newRow("in a room") << std::optional<qint16>(ChatState::Connected) << QString() << true << true;
    QTest::newRow("not in a room") << std::optional<qint16>(ChatState::Disconnected) << QString() << true << false;
    QTest::newRow("room blocks game data")
        << std::optional<qint16>(ChatState::Connected) << QStringLiteral("no CTCP") << false << false;
}

void tst_Table::newGame()
{
    QFETCH(std::optional<qint16>, state);
    QFETCH(QString, blocked);
    m_table->received(A, move(Pieces::Black, 2, {1215, 1650}), Table::Addressed::ToRoom);
    const Positions before = m_table->board();
    m_room->state = state;
    m_room->blocked = blocked;

    m_table->newGame();

    QFETCH(bool, laidOut);
    QCOMPARE(m_table->board(), laidOut ? BoardGeometry::startingLayout() : before);
    QCOMPARE(m_table->turn(), Turn::Yours); // the indicator keeps what it shows
    QFETCH(bool, sent);
    const auto toRoom = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Positions);
    QCOMPARE(toRoom.size(), sent ? 1 : 0);
    if (sent)
        QCOMPARE(toRoom[0].read().positions, BoardGeometry::startingLayout());
}

void tst_Table::netsplitResendsMovesMadeDuringIt()
{
    enter({A, Own});
    // On its way when the servers split: it may have reached one side only.
    m_table->drop({Pieces::White, 8}, Up);
    m_table->netsplitBegan();
    const PiecePlace during{1215, 2175};
    m_table->drop({Pieces::White, 9}, during);
    // Moved during the split, then taken by the other player: it is not put back.
    m_table->drop({Pieces::White, 10}, {2295, 2175});
    m_table->received(A, move(Pieces::White, 10, {4485, 2835}), Table::Addressed::ToRoom);
    m_room->sent.clear();

    m_table->netsplitHealed();

    QList<PiecePlace> resent;
    for (const auto &sent : m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move))
        resent << sent.read().move.place;
    QCOMPARE(resent, (QList<PiecePlace>{Up, during}));
    QCOMPARE(m_table->board().at(Pieces::White, 10), (PiecePlace{4485, 2835}));
    const auto announced = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement);
    QCOMPARE(announced.size(), 1);
    QCOMPARE(*announced[0].read().stamp, m_table->stamp());
}

void tst_Table::netsplitHealWaitsWhileTheRoomRefusesData()
{
    enter({A, Own});
    m_table->netsplitBegan();
    m_table->drop({Pieces::White, 9}, Up);
    m_room->blocked = QStringLiteral("+C");
    m_room->sent.clear();
    m_table->netsplitHealed();
    QVERIFY(m_room->sent.isEmpty());
    m_room->blocked.clear();
    m_table->gameDataAllowed();
    QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move).size(), 1);
    QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement).size(), 1);
}

void tst_Table::refusedNewGamePutsTheBoardBack()
{
    enter({A, Own});
    m_table->received(A, move(Pieces::Black, 2, {1215, 1650}), Table::Addressed::ToRoom);
    const Positions game = m_table->board();
    QSignalSpy notices(m_table, &Table::notice);
    m_table->newGame();
    QCOMPARE(m_table->board(), BoardGeometry::startingLayout());

    m_table->refused(ParticipantRef::WholeRoom, m_room->sent.last().data, QStringLiteral("+m"));

    QCOMPARE(m_table->board(), game);
    QCOMPARE(notices.size(), 1);
}

void tst_Table::moveWhileCutOffReachesTheRoomAfterTheEntry()
{
    enter({A, Own});
    m_room->state = ChatState::Connecting; // the link dropped; the copy is entering again
    QCOMPARE(m_table->drop({Pieces::White, 8}, Up), Table::Drop::Placed);
    QVERIFY(m_room->sent.size() == 1); // the entry's request only
    QSignalSpy notices(m_table, &Table::notice);

    enterAgain({A, Own});
    QCOMPARE(m_room->sentTo(A, Kind::Request).size(), 2);
    // A request that comes meanwhile waits: our board holds a move the room has not seen.
    m_table->received(B, GameMessages::positionsRequest(), Table::Addressed::ToUs);
    QVERIFY(m_room->sentTo(B, Kind::Positions).isEmpty());
    // The room's board never saw the move: it goes now, and stands.
    const Positions room = BoardGeometry::startingLayout();
    m_table->received(A, GameMessages::positionsMessage(room, BoardStamp{3, BoardVersion::digest(room)}),
                      Table::Addressed::ToUs);

    const auto moves = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves[0].read().move.place, Up);
    QCOMPARE(m_table->board().at(Pieces::White, 8), Up);
    QVERIFY(notices.isEmpty());
    // The waiting request is answered, with the move on the board.
    const auto answers = m_room->sentTo(B, Kind::Positions);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].read().positions.at(Pieces::White, 8), Up);
}

void tst_Table::moveWhileCutOffOvertakenIsTakenBackWithALine()
{
    enter({A, Own});
    m_room->state = ChatState::Connecting;
    m_table->drop({Pieces::White, 8}, Up);
    QSignalSpy notices(m_table, &Table::notice);

    enterAgain({A, Own});
    // Meanwhile the other player took the piece: the room's board stands.
    Positions room = BoardGeometry::startingLayout();
    room.at(Pieces::White, 8) = {4485, 2835};
    m_table->received(A, GameMessages::positionsMessage(room, BoardStamp{3, BoardVersion::digest(room)}),
                      Table::Addressed::ToUs);

    QCOMPARE(m_table->board(), room);
    QVERIFY(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move).isEmpty());
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices[0][0].toString().contains(QStringLiteral("white 8")));
}

void tst_Table::answerAfterAnAutomaticEntryIsTaken()
{
    // Back after a lost link, a missed move makes us ask; the answer is the room's board even
    // when our own stale board would win by the announcements' order.
    enter({A, Own});
    m_table->drop({Pieces::White, 8}, Up);
    enterAgain({A, Own});
    const Positions first = BoardGeometry::startingLayout();
    Positions withMove = first;
    withMove.at(Pieces::White, 8) = Up;
    m_table->received(A, GameMessages::positionsMessage(withMove, BoardStamp{1, BoardVersion::digest(withMove)}),
                      Table::Addressed::ToUs);
    QVERIFY(!m_table->waitingForAnswer());
    // A's move, which reached us with a stamp that shows we missed another before it.
    Positions room = withMove;
    room.at(Pieces::Black, 2) = {1215, 1650};
    room.at(Pieces::Black, 3) = {2295, 1635};
    m_table->received(A, move(Pieces::Black, 3, {2295, 1635}, BoardStamp{3, BoardVersion::digest(room)}),
                      Table::Addressed::ToRoom);
    QVERIFY(m_table->waitingForAnswer());
    const quint16 digestBefore = BoardVersion::digest(m_table->board());
    const BoardStamp olderLooking{m_table->stamp().version, quint16(digestBefore - 1)};
    m_room->sent.clear();
    m_table->received(A, GameMessages::positionsMessage(room, olderLooking), Table::Addressed::ToUs);

    QCOMPARE(m_table->board(), room);
    QVERIFY(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement).isEmpty());
}

void tst_Table::positionsNobodyAskedForAreIgnored_data()
{
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("answeredFirst");
    QTest::addColumn<qint32>("from");
    QTest::newRow("not waiting") << false << false << qint32(B);
    QTest::newRow("waiting, from a member not asked") << true << false << qint32(A);
    QTest::newRow("late, after the answer came") << true << true << qint32(B);
}

void tst_Table::positionsNobodyAskedForAreIgnored()
{
    QFETCH(bool, asked);
    QFETCH(bool, answeredFirst);
    QFETCH(qint32, from);
    if (asked) {
        enter({A, B, Own}); // asks B
        if (answeredFirst) {
            const Positions room = BoardGeometry::startingLayout();
            m_table->received(B, GameMessages::positionsMessage(room, BoardStamp{5, BoardVersion::digest(room)}),
                              Table::Addressed::ToUs);
        }
    }
    const Positions before = m_table->board();
    const BoardStamp stampBefore = m_table->stamp();
    Positions forged = before;
    std::swap(forged.at(Pieces::Black, 0), forged.at(Pieces::White, 0));

    m_table->received(from, GameMessages::positionsMessage(forged, BoardStamp{9000, 1}), Table::Addressed::ToUs);

    QCOMPARE(m_table->board(), before);
    QCOMPARE(m_table->stamp(), stampBefore);
}

void tst_Table::silentAnnouncerDrawsNoOtherRequests()
{
    enter({A, B, Own});
    const Positions room = BoardGeometry::startingLayout();
    m_table->received(B, GameMessages::positionsMessage(room, BoardStamp{2, BoardVersion::digest(room)}),
                      Table::Addressed::ToUs);
    m_room->sent.clear();
    constexpr qint32 Silent = 77;
    m_table->memberJoined(Silent);
    m_table->received(Silent, GameMessages::announcement({500, 1}), Table::Addressed::ToRoom);
    QCOMPARE(m_room->sentTo(Silent, Kind::Request).size(), 1);

    m_clock->advance(3 * BoardKeeper::kAnswerWaitMs);

    // Nobody else is asked on its word, and nobody is told the board may differ.
    QCOMPARE(m_room->sent.size(), 1);
    QVERIFY(!m_table->waitingForAnswer());
}

// A crown, set here or by another member, and what a move does to it.
void tst_Table::crownTravels_data()
{
    QTest::addColumn<bool>("ours");      // crowned here, else by member A
    QTest::addColumn<bool>("inRoom");
    QTest::addColumn<PiecePlace>("then"); // where the piece goes next ({0, 0}: nowhere)
    QTest::addColumn<bool>("crowned");   // at the end
    QTest::addColumn<bool>("sent");
    const PiecePlace nowhere{0, 0};
    QTest::newRow("ours, in a room") << true << true << nowhere << true << true;
    QTest::newRow("ours, not in a room") << true << false << nowhere << true << false;
    QTest::newRow("another member's") << false << true << nowhere << true << false;
    QTest::newRow("moved on the board keeps it") << true << true << PiecePlace{675, 2175} << true << true;
    QTest::newRow("ours, taken to the dead-piece strip") << true << true << PiecePlace{4485, 2835}
                                                         << false << true;
    QTest::newRow("theirs, taken to the dead-piece strip") << false << true
                                                           << PiecePlace{4485, 2835} << false << false;
}

void tst_Table::crownTravels()
{
    QFETCH(bool, ours);
    QFETCH(bool, inRoom);
    QFETCH(PiecePlace, then);
    const Pieces::Piece king{Pieces::White, 8};
    if (inRoom)
        enter({A, Own});
    else
        m_room->state = ChatState::Disconnected;
    QSignalSpy crowned(m_table, &Table::crowned);
    m_room->sent.clear();

    if (ours) {
        QCOMPARE(m_table->crown(king, true), inRoom ? Table::Drop::Sent : Table::Drop::Placed);
    } else {
        m_table->received(A, GameMessages::crownMessage(king, true), Table::Addressed::ToRoom);
    }
    QVERIFY(m_table->crowns().has(king));
    QCOMPARE(crowned.size(), 1);
    QCOMPARE(m_table->turn(), Turn::Open); // a crown is no move
    if (then != PiecePlace{0, 0})
        m_table->drop(king, then);

    QTEST(m_table->crowns().has(king), "crowned");
    const auto crowns = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Crown);
    QFETCH(bool, sent);
    QCOMPARE(crowns.size(), sent ? 1 : 0);
    if (sent) {
        const Received r = crowns[0].read();
        QCOMPARE(r.move.piece(), king);
        QVERIFY(r.crowned);
        QCOMPARE(r.stamp->version, quint16(1)); // counted like a move
        QCOMPARE(*r.crowns, crownsOf({king}));
    }
    if (!m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move).isEmpty()) {
        // The move's stamp tells the crowns of the board after it.
        const Received move = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move).last().read();
        QCOMPARE(*move.crowns, m_table->crowns());
    }
    // Crowning a piece in the strip does nothing.
    if (!m_table->crowns().has(king) && then != PiecePlace{0, 0}) {
        m_room->sent.clear();
        QCOMPARE(m_table->crown(king, true), Table::Drop::Placed);
        QVERIFY(!m_table->crowns().has(king));
        QVERIFY(m_room->sent.isEmpty());
    }
}

// Boards from the room: a catch-up's answer, a new game, an answer from a copy that knows no
// crowns, a crown that came while waiting.
void tst_Table::boardsFromTheRoomCarryCrowns_data()
{
    QTest::addColumn<bool>("toRoom");          // positions to the whole room (a new game)
    QTest::addColumn<bool>("withCrowns");      // the sender knows crowns: black 3 is crowned there
    QTest::addColumn<bool>("crownMeanwhile");  // A crowns white 5 before the answer comes
    QTest::addColumn<Crowns>("expected");
    const Pieces::Piece ours{Pieces::White, 8}, theirs{Pieces::Black, 3}, meanwhile{Pieces::White, 5};
    QTest::newRow("answer with crowns") << false << true << false << crownsOf({theirs});
    QTest::newRow("answer from a copy that knows none keeps ours")
        << false << false << false << crownsOf({ours});
    QTest::newRow("a crown that came while waiting stays")
        << false << true << true << crownsOf({theirs, meanwhile});
    QTest::newRow("new game with crowns") << true << true << false << crownsOf({theirs});
    QTest::newRow("new game clears them") << true << false << false << Crowns{};
}

void tst_Table::boardsFromTheRoomCarryCrowns()
{
    QFETCH(bool, toRoom);
    QFETCH(bool, withCrowns);
    QFETCH(bool, crownMeanwhile);
    m_room->state = ChatState::Disconnected;
    m_table->crown({Pieces::White, 8}, true); // while out of the room
    m_room->state = ChatState::Connected;
    enter({A, B, Own}); // asks B
    if (crownMeanwhile)
        m_table->received(A, GameMessages::crownMessage({Pieces::White, 5}, true), Table::Addressed::ToRoom);
    const Positions board = BoardGeometry::startingLayout();
    const BoardStamp stamp{6, BoardVersion::digest(board)};
    const DataValue positions = withCrowns
        ? GameMessages::positionsMessage(board, stamp, crownsOf({{Pieces::Black, 3}}))
        : GameMessages::positionsMessage(board, stamp);

    m_table->received(B, positions, toRoom ? Table::Addressed::ToRoom : Table::Addressed::ToUs);

    QTEST(m_table->crowns(), "expected");
    // The answer's crowns are part of what its sender and we agree on: no new question.
    if (!toRoom && withCrowns && !crownMeanwhile) {
        m_room->sent.clear();
        m_table->received(A, move(Pieces::Black, 9, {1755, 2175},
                                  BoardStamp{7, BoardVersion::digest([&] {
                                                 Positions after = board;
                                                 after.at(Pieces::Black, 9) = {1755, 2175};
                                                 return after;
                                             }())}),
                          Table::Addressed::ToRoom);
        QVERIFY(m_room->sentTo(A, Kind::Request).isEmpty()); // a move without crowns agrees
    }
}

// A crown lost on its way: the next stamp of its sender shows our board lacks it, and the sender
// is asked, as for a missed move; a board that differs only by crowns is another board.
void tst_Table::missedCrownIsAskedFor()
{
    enter({A, Own});
    m_table->received(A,
                      GameMessages::positionsMessage(m_table->board(),
                                                     BoardStamp{1, BoardVersion::digest(m_table->board())}, Crowns{}),
                      Table::Addressed::ToUs);
    m_room->sent.clear();
    Positions after = m_table->board();
    after.at(Pieces::Black, 9) = {1755, 2175};
    const BoardStamp stamp{2, BoardVersion::digest(after)};
    m_table->received(A,
                      GameMessages::moveMessage(Pieces::Black, 9, 1755, 2175, stamp,
                                                crownsOf({{Pieces::Black, 0}})),
                      Table::Addressed::ToRoom);
    QCOMPARE(m_room->sentTo(A, Kind::Request).size(), 1);
    // An announcement that differs only by crowns draws a request as well.
    m_clock->advance(BoardKeeper::kAnswerWaitMs + 1);
    m_room->sent.clear();
    m_table->received(A, GameMessages::announcement({9, stamp.digest}, crownsOf({{Pieces::Black, 0}})),
                      Table::Addressed::ToRoom);
    QCOMPARE(m_room->sentTo(A, Kind::Request).size(), 1);
}

void tst_Table::refusedCrownIsUndone()
{
    enter({A, Own});
    const Pieces::Piece king{Pieces::White, 8};
    m_table->crown(king, true);
    const DataValue sent = m_room->sent.last().data;
    QSignalSpy notices(m_table, &Table::notice);

    m_table->refused(ParticipantRef::WholeRoom, sent, QStringLiteral("moderated"));

    QVERIFY(!m_table->crowns().has(king));
    QCOMPARE(notices.size(), 1);
    // Not counted: the next act carries the same version again.
    m_table->crown(king, true);
    QCOMPARE(m_room->sent.last().read().stamp->version, GameMessages::classify(sent).stamp->version);
}

void tst_Table::netsplitResendsCrownsMadeDuringIt()
{
    enter({A, Own});
    m_table->netsplitBegan();
    m_table->crown({Pieces::White, 8}, true);
    m_table->crown({Pieces::White, 9}, true);
    // Taken off by the other player since: not put back.
    m_table->received(A, GameMessages::crownMessage({Pieces::White, 9}, false), Table::Addressed::ToRoom);
    m_room->sent.clear();

    m_table->netsplitHealed();

    const auto resent = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Crown);
    QCOMPARE(resent.size(), 1);
    QCOMPARE(resent[0].read().move.piece(), (Pieces::Piece{Pieces::White, 8}));
    const auto announced = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement);
    QCOMPARE(announced.size(), 1);
    QCOMPARE(*announced[0].read().crowns, crownsOf({{Pieces::White, 8}}));
    // The first copy of it arrived: a refusal of the one sent again undoes nothing.
    m_table->refused(ParticipantRef::WholeRoom, resent[0].data, QStringLiteral("+m"));
    QVERIFY(m_table->crowns().has({Pieces::White, 8}));
}

void tst_Table::lastMove()
{
    enter({A, Own});
    QSignalSpy changed(m_table, &Table::lastMoveChanged);
    QVERIFY(!m_table->lastMove());
    const PiecePlace from = m_table->board().at(Pieces::White, 8);
    m_table->drop({Pieces::White, 8}, Up);
    QCOMPARE(m_table->lastMove()->from, from);
    QCOMPARE(m_table->lastMove()->to, Up);
    // Another member's move, to the dead-piece strip: where it came from, where it went.
    m_table->received(A, move(Pieces::White, 8, {4485, 2835}), Table::Addressed::ToRoom);
    QCOMPARE(m_table->lastMove()->piece, (Pieces::Piece{Pieces::White, 8}));
    QCOMPARE(m_table->lastMove()->from, Up);
    QCOMPARE(m_table->lastMove()->to, (PiecePlace{4485, 2835}));
    QCOMPARE(changed.size(), 2);
    // A crown is no move.
    m_table->crown({Pieces::Black, 0}, true);
    QCOMPARE(changed.size(), 2);
    // A new game from the room: no last move.
    m_table->received(A, GameMessages::positionsMessage(BoardGeometry::startingLayout()),
                      Table::Addressed::ToRoom);
    QVERIFY(!m_table->lastMove());
}

QTEST_GUILESS_MAIN(tst_Table)
#include "tst_table.moc"
