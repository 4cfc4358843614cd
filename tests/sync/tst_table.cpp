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
Q_DECLARE_METATYPE(std::optional<GameMessages::TakebackReply>)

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
    void refusalTakesBackTheMoveOfItsStamp_data();
    void refusalTakesBackTheMoveOfItsStamp();
    void movesRefusedInARowAllGoBack_data();
    void movesRefusedInARowAllGoBack();
    void refusedMoveAnAnswerHeldIsUndoneThere_data();
    void refusedMoveAnAnswerHeldIsUndoneThere();
    void catchUpAsksAndAppliesMovesThatCameMeanwhile();
    void unansweredRequestAsksTheNextMember();
    void requestsWithinTheGapAreAnsweredOnce();
    void newGame_data();
    void newGame();
    void newGameWhileCatchingUpLeavesTheMovesBeforeIt_data();
    void newGameWhileCatchingUpLeavesTheMovesBeforeIt();
    void netsplitResendsMovesMadeDuringIt();
    void netsplitHealWaitsWhileTheRoomRefusesData();
    void netsplitHealRefusedGoesAgainLater();
    void refusedHealMoveUndoneByAnAnswerGoesAgain_data();
    void refusedHealMoveUndoneByAnAnswerGoesAgain();
    void newGameDuringASplitWinsAtTheHeal();
    void healsCrossOnOnePiece();
    void announcementTheRoomHeldBackGoesLater();
    void refusedMoveOvertakenByAnotherMember();
    void splitMoveUndoneByAnAnswerGoesAgainAtTheHeal();
    void refusedNewGamePutsTheBoardBack();
    void moveWhileCutOffReachesTheRoomAfterTheEntry();
    void moveWhileCutOffOvertakenIsTakenBackWithALine();
    void kingTakenOffWhileCutOffLosesItsCrown_data();
    void kingTakenOffWhileCutOffLosesItsCrown();
    void ownMoveTheRoomLacksStands_data();
    void ownMoveTheRoomLacksStands();
    void moveInTheRoomOvertakesOneWhileCutOff_data();
    void moveInTheRoomOvertakesOneWhileCutOff();
    void refusalOfTheFirstCopySentAfterAnEntry();
    void catchUpCutShortByALostLinkWaitsForTheNextEntry();
    void lateAnswerAfterNobodySentTheBoard_data();
    void lateAnswerAfterNobodySentTheBoard();
    void lateAnswerWithAnEarlierMoveOfOurs();
    void askedWhileNobodySendsTheBoard();
    void answerAfterAnAutomaticEntryIsTaken();
    void positionsNobodyAskedForAreIgnored_data();
    void positionsNobodyAskedForAreIgnored();
    void silentAnnouncerDrawsNoOtherRequests();
    void announcerWhoLeavesIsNotAwaited();
    void announcementWhileWaitingIsHeardWhenNoAnswerComes_data();
    void announcementWhileWaitingIsHeardWhenNoAnswerComes();
    void crownTravels_data();
    void crownTravels();
    void boardsFromTheRoomCarryCrowns_data();
    void boardsFromTheRoomCarryCrowns();
    void missedCrownIsAskedFor();
    void refusedCrownIsUndone();
    void netsplitResendsCrownsMadeDuringIt();
    void lastMove();

    void seats_data();
    void seats();
    void seatsAcrossGamesAndEntries();
    void boardBeforeLastMove();
    void askTakeback_data();
    void askTakeback();
    void takebackAnswered_data();
    void takebackAnswered();
    void takebackAsked_data();
    void takebackAsked();
    void takebackFromAnOlderCopysView();
    void takenBackMoveIsNotSentAgain();
    void nobodySentBoard_data();
    void nobodySentBoard();
    void continueGame_data();
    void continueGame();
    void refusedMoveWhileWaitingStaysBackAfterTheAnswer();
    void announcementOfABoardBehindOursIsAnswered();
    void requestWhileCatchingUpAgainIsAnsweredWithTheRoomsBoard();
    void answerWithABoardFromNobody_data();
    void answerWithABoardFromNobody();
    void boardFromNobodyIsTold();
    void boardFromNobodyAsksAnAnnouncer();
    void newGameAfterOurMove_data();
    void newGameAfterOurMove();
    void crossedMoveWithAnotherBoardIsAnnounced();
    void movesOfOnePieceAtOnceAreAnnounced_data();
    void movesOfOnePieceAtOnceAreAnnounced();
    void newGameBeforeACut_data();
    void newGameBeforeACut();

private:
    static constexpr qint32 Own = 1, A = 11, B = 12;
    // A move of piece white 8 one row up, as a drop makes it.
    static constexpr PiecePlace Up{1755, 2715};
    void enter(QList<qint32> members);
    // The link drops and the copy enters the same room again by itself.
    void enterAgain(QList<qint32> members);
    // member answers our request with board at version; the board.
    Positions answer(qint32 member, const Positions &board, quint16 version);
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
    // Black 9 and white 8 one row on from their starting squares, and a place in the dead-piece
    // strip (a piece taken).
    static constexpr PiecePlace BlackOn{1755, 2175};
    static constexpr PiecePlace Dead{4500, 600};
    void moveBy(qint32 member, Pieces::Colour colour, int index, PiecePlace place);
    // In a room with A and B: we play black (one move), A plays white (one move).
    void playOneMoveEach();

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

Positions tst_Table::answer(qint32 member, const Positions &board, quint16 version)
{
    m_table->received(member, GameMessages::positionsMessage(board, BoardStamp{version, BoardVersion::digest(board)}),
                      Table::Addressed::ToUs);
    return board;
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

// Our move of a piece to a place it went to before, by a move of ours that arrived: the refusal
// names the later one, whose stamp it carries, and the piece goes back to where that one took it
// from.
void tst_Table::refusalTakesBackTheMoveOfItsStamp_data()
{
    QTest::addColumn<std::optional<PiecePlace>>("movedOnByA"); // where A moved it in between
    QTest::newRow("dropped where it stands") << std::optional<PiecePlace>();
    QTest::newRow("back after A moved it") << std::optional<PiecePlace>(PiecePlace{1215, 2175});
}

void tst_Table::refusalTakesBackTheMoveOfItsStamp()
{
    QFETCH(std::optional<PiecePlace>, movedOnByA);
    enter({A, Own});
    m_table->drop({Pieces::White, 8}, Up);
    if (movedOnByA)
        moveBy(A, Pieces::White, 8, *movedOnByA);
    const Positions before = m_table->board();
    m_table->drop({Pieces::White, 8}, Up);
    const DataValue second = m_room->sent.last().data;

    m_table->refused(ParticipantRef::WholeRoom, second, QStringLiteral("+m"));

    QCOMPARE(m_table->board(), before);
}

// A room that turned moderated refuses each of our moves that left since, one refusal each, in
// the order they left: every one goes back, and the indicator shows what it showed before the
// first.
void tst_Table::movesRefusedInARowAllGoBack_data()
{
    QTest::addColumn<int>("secondPiece"); // a white piece's index
    QTest::newRow("two pieces") << 9;
    QTest::newRow("one piece moved twice") << 8;
}

void tst_Table::movesRefusedInARowAllGoBack()
{
    QFETCH(int, secondPiece);
    enter({A, Own});
    m_table->received(A, move(Pieces::Black, 2, {1215, 1650}), Table::Addressed::ToRoom);
    QCOMPARE(m_table->turn(), Turn::Yours);
    const Positions before = m_table->board();
    m_table->drop({Pieces::White, 8}, Up);
    const DataValue first = m_room->sent.last().data;
    m_table->drop({Pieces::White, secondPiece}, {1215, 2175});
    const DataValue second = m_room->sent.last().data;
    QVERIFY(m_table->turn() != Turn::Yours);

    m_table->refused(ParticipantRef::WholeRoom, first, QStringLiteral("+m"));
    m_table->refused(ParticipantRef::WholeRoom, second, QStringLiteral("+m"));

    QCOMPARE(m_table->board(), before);
    QCOMPARE(m_table->turn(), Turn::Yours);
}

// A member asks for our board while our move is on its way, and the server then refuses the
// move: our answer held it, and the asker (and whoever takes its board) has a move that reached
// nobody. Our board without it is counted one further on than the answer, and announced, so
// that they ask us. An answer from before the move held nothing of it: the move is withdrawn.
// So it is when the move refused was sent again after an entry: its first copy may have reached
// the room, and the asker's board with it may be the room's.
void tst_Table::refusedMoveAnAnswerHeldIsUndoneThere_data()
{
    QTest::addColumn<bool>("answeredAfterTheMove");
    QTest::addColumn<bool>("sentAgain");
    QTest::addColumn<bool>("announced");
    QTest::newRow("answered after the move") << true << false << true;
    QTest::newRow("answered before the move") << false << false << false;
    QTest::newRow("answered after the move sent again") << true << true << false;
}

void tst_Table::refusedMoveAnAnswerHeldIsUndoneThere()
{
    QFETCH(bool, answeredAfterTheMove);
    QFETCH(bool, sentAgain);
    QFETCH(bool, announced);
    enter({A, B, Own});
    const Positions start = answer(B, BoardGeometry::startingLayout(), 0);
    if (!answeredAfterTheMove)
        m_table->received(A, GameMessages::positionsRequest(), Table::Addressed::ToUs);
    m_table->drop({Pieces::White, 8}, Up);
    if (sentAgain) {
        // Lost with the link, as far as the room's board tells: it goes again.
        m_room->state = ChatState::Connecting;
        enterAgain({A, B, Own});
        answer(B, start, 0);
    }
    const quint16 version = m_table->stamp().version;
    const auto moves = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move);
    QCOMPARE(moves.size(), sentAgain ? 2 : 1);
    const DataValue sent = moves.last().data;
    QCOMPARE(GameMessages::classify(sent).move.place, Up);
    if (answeredAfterTheMove)
        m_table->received(A, GameMessages::positionsRequest(), Table::Addressed::ToUs);
    const auto answers = m_room->sentTo(A, Kind::Positions);
    QCOMPARE(answers.size(), 1);
    const BoardStamp answered = *answers[0].read().stamp;
    QCOMPARE(answers[0].read().positions.at(Pieces::White, 8), answeredAfterTheMove ? Up : start.at(Pieces::White, 8));
    m_room->sent.clear();

    m_table->refused(ParticipantRef::WholeRoom, sent, QStringLiteral("+m"));

    QCOMPARE(m_table->board(), start);
    const auto announcements = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement);
    if (announced) {
        QCOMPARE(announcements.size(), 1);
        const BoardStamp ours = *announcements[0].read().stamp;
        QCOMPARE(ours, m_table->stamp());
        QCOMPARE(ours.digest, BoardVersion::digest(start));
        QVERIFY(BoardVersion::newer(ours.version, answered.version));
    } else {
        QVERIFY(announcements.isEmpty());
        QCOMPARE(m_table->stamp().version, quint16(version - 1));
    }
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

// While we wait for the board at an entry, a move comes (ours or a member's), and then we start a
// new game. The answer comes after the new game and shows it: the move belonged to the game
// before, and is not laid over the new one.
void tst_Table::newGameWhileCatchingUpLeavesTheMovesBeforeIt_data()
{
    QTest::addColumn<qint32>("mover");
    QTest::newRow("our move") << Own;
    QTest::newRow("a member's move") << B;
}

void tst_Table::newGameWhileCatchingUpLeavesTheMovesBeforeIt()
{
    QFETCH(qint32, mover);
    enter({B, A, Own});
    QCOMPARE(m_room->sentTo(A, Kind::Request).size(), 1);
    moveBy(mover, Pieces::White, 8, Up);
    QCOMPARE(m_table->board().at(Pieces::White, 8), Up);
    m_table->newGame();
    const BoardStamp newGame = m_table->stamp();

    m_table->received(A, GameMessages::positionsMessage(BoardGeometry::startingLayout(), newGame),
                      Table::Addressed::ToUs);

    QCOMPARE(m_table->board(), BoardGeometry::startingLayout());
    QCOMPARE(m_table->stamp(), newGame);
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

// A new game made on our side of a split, while the other side moved on in the game before: at the
// heal the new game is what both sides keep. Its stamp is further on than any board of the game
// before, so the other side asks us, and we do not ask it; a refused new game no longer counts.
void tst_Table::newGameDuringASplitWinsAtTheHeal()
{
    enter({A, Own});
    answer(A, BoardGeometry::startingLayout(), 0);
    moveBy(A, Pieces::Black, 9, BlackOn);
    moveBy(Own, Pieces::White, 8, Up);
    const quint16 version = m_table->stamp().version;
    m_table->netsplitBegan();
    // The other side moves on in the game before.
    Positions theirs = m_table->board();
    theirs.at(Pieces::Black, 10) = {1215, 2175};
    m_table->newGame();
    const auto sent = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Positions);
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent[0].read().stamp);
    QCOMPARE(sent[0].read().stamp->version, quint16(version + BoardVersion::kNewGameStep));
    QCOMPARE(m_table->stamp(), *sent[0].read().stamp);
    m_room->sent.clear();

    m_table->netsplitHealed();
    const auto again = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Positions);
    QCOMPARE(again.size(), 1);
    QCOMPARE(again[0].read().positions, BoardGeometry::startingLayout());
    QCOMPARE(*again[0].read().stamp, m_table->stamp());
    // Forty moves on in the old game is still behind the new one: we do not ask, we announce.
    m_table->received(A, GameMessages::announcement(BoardStamp{quint16(version + 40), BoardVersion::digest(theirs)}),
                      Table::Addressed::ToRoom);
    QVERIFY(m_room->sentTo(A, Kind::Request).isEmpty());
    QCOMPARE(m_table->board(), BoardGeometry::startingLayout());

    // A new game the server refuses counts for nothing: the next move is one past the board's.
    m_table->netsplitBegan();
    m_table->netsplitHealed();
    moveBy(A, Pieces::Black, 9, BlackOn);
    const BoardStamp beforeRefused = m_table->stamp();
    m_table->newGame();
    const auto refused = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Positions);
    m_table->refused(ParticipantRef::WholeRoom, refused.last().data, QStringLiteral("+m"));
    QCOMPARE(m_table->stamp(), beforeRefused);
}

// Both sides of a split moved the same piece, and each heal sends its move again: each copy keeps
// the one it got last, and the stamps match either way. We say what our board is when the other
// side's move of that piece comes, once; another piece, or the same place, changes nothing.
void tst_Table::healsCrossOnOnePiece()
{
    enter({A, Own});
    answer(A, BoardGeometry::startingLayout(), 0);
    m_table->netsplitBegan();
    m_table->drop({Pieces::White, 9}, {1215, 2175});
    m_table->netsplitHealed();
    m_room->sent.clear();
    const auto announcements = [this] { return m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement).size(); };
    const auto theirs = [this](Pieces::Colour colour, int index, PiecePlace place) {
        // Stamped as the sender's board is after it: our board once we applied it.
        Positions after = m_table->board();
        after.at(colour, index) = place;
        return move(colour, index, place, BoardStamp{quint16(m_table->stamp().version + 1), BoardVersion::digest(after)});
    };
    m_table->received(A, theirs(Pieces::Black, 9, BlackOn), Table::Addressed::ToRoom);
    QCOMPARE(announcements(), 0);
    m_table->received(A, theirs(Pieces::White, 9, {2295, 2175}), Table::Addressed::ToRoom);
    QCOMPARE(announcements(), 1);
    QCOMPARE(*m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement)[0].read().stamp, m_table->stamp());
    QVERIFY(m_room->sentTo(A, Kind::Request).isEmpty());
    m_table->received(A, theirs(Pieces::White, 9, {1215, 2175}), Table::Addressed::ToRoom);
    QCOMPARE(announcements(), 1);
}

// A member announces a board behind ours while the room refuses game data (+C): our announcement
// cannot leave, and the room says nothing more of it. It goes once the room lets data through again,
// with the board as it is then.
void tst_Table::announcementTheRoomHeldBackGoesLater()
{
    enter({A, Own});
    answer(A, BoardGeometry::startingLayout(), 5);
    moveBy(Own, Pieces::White, 8, Up);
    m_room->blocked = QStringLiteral("+C");
    m_room->roomSendFails = true;
    m_room->sent.clear();
    m_table->received(A, GameMessages::announcement(BoardStamp{5, BoardVersion::digest(BoardGeometry::startingLayout())}),
                      Table::Addressed::ToRoom);
    QVERIFY(m_room->sent.isEmpty());

    m_room->blocked.clear();
    m_room->roomSendFails = false;
    m_table->gameDataAllowed();
    const auto announced = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement);
    QCOMPARE(announced.size(), 1);
    QCOMPARE(*announced[0].read().stamp, m_table->stamp());
    m_table->gameDataAllowed(); // once
    QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement).size(), 1);
}

// Our move and A's of the same piece to the same place leave at once; ours is refused (the room
// turned +C while our link stalled), A's arrived. The piece stays where A put it: a refusal takes
// back only a move no other member's move of the piece has overtaken.
void tst_Table::refusedMoveOvertakenByAnotherMember()
{
    enter({A, Own});
    answer(A, BoardGeometry::startingLayout(), 0);
    QCOMPARE(m_table->drop({Pieces::White, 8}, Up), Table::Drop::Sent);
    const DataValue ours = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move).last().data;
    m_table->received(A, move(Pieces::White, 8, Up), Table::Addressed::ToRoom);
    const Positions before = m_table->board();

    m_table->refused(ParticipantRef::WholeRoom, ours, QStringLiteral("+C"));

    QCOMPARE(m_table->board(), before);
    QCOMPARE(m_table->board().at(Pieces::White, 8), Up);
}

// During a split a member of the other side moves; its stamp shows a board we lack, we ask it, and
// its answer, from a side that never saw our move of the split, puts our piece back where our
// move took it from. The heal still sends our move, and puts it back on our board: otherwise
// it would be on no board at all.
void tst_Table::splitMoveUndoneByAnAnswerGoesAgainAtTheHeal()
{
    enter({B, A, Own});
    QCOMPARE(m_room->sentTo(A, Kind::Request).size(), 1);
    const Positions start = answer(A, BoardGeometry::startingLayout(), 0);
    m_table->netsplitBegan();
    const PiecePlace during{1215, 2175};
    m_table->drop({Pieces::White, 9}, during);
    Positions theirs = start;
    theirs.at(Pieces::Black, 9) = BlackOn;
    const BoardStamp theirStamp{5, BoardVersion::digest(theirs)};
    m_table->received(B, move(Pieces::Black, 9, BlackOn, theirStamp), Table::Addressed::ToRoom);
    QCOMPARE(m_room->sentTo(B, Kind::Request).size(), 1);
    m_table->received(B, GameMessages::positionsMessage(theirs, theirStamp), Table::Addressed::ToUs);
    QCOMPARE(m_table->board(), theirs);
    m_room->sent.clear();

    m_table->netsplitHealed();

    const auto moves = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves[0].read().move.piece(), (Pieces::Piece{Pieces::White, 9}));
    QCOMPARE(moves[0].read().move.place, during);
    QCOMPARE(m_table->board().at(Pieces::White, 9), during);
    QCOMPARE(m_table->board().at(Pieces::Black, 9), BlackOn);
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

// The split heals while the room is moderated (+m): the server refuses the moves sent again and
// the announcement, and tells nobody when it lets data through again. They go again after a
// while, each try a little later, and not for ever.
void tst_Table::netsplitHealRefusedGoesAgainLater()
{
    enter({A, Own});
    m_clock->advance(BoardKeeper::kAnswerWaitMs + 1); // nobody sent the board
    m_table->netsplitBegan();
    m_table->drop({Pieces::White, 9}, Up);
    m_table->crown({Pieces::White, 8}, true);
    m_room->sent.clear();
    m_table->netsplitHealed();
    int delay = BoardKeeper::kRetryFirstMs;
    for (int attempt = 0; attempt <= BoardKeeper::kRetries; ++attempt) {
        const QList<ScriptedRoom::Sent> sent = m_room->sent;
        QCOMPARE(sent.size(), 3);
        QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move).size(), 1);
        QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Crown).size(), 1);
        QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement).size(), 1);
        m_room->sent.clear();
        for (const ScriptedRoom::Sent &refused : sent)
            m_table->refused(ParticipantRef::WholeRoom, refused.data, QStringLiteral("+m"));
        // What was sent again stays on our board: its first copy reached our side.
        QCOMPARE(m_table->board().at(Pieces::White, 9), Up);
        QVERIFY(m_table->crowns().has({Pieces::White, 8}));
        m_clock->advance(delay - 1);
        QVERIFY(m_room->sent.isEmpty());
        m_clock->advance(1);
        delay *= 2;
    }
    // The last try was refused too: nothing more goes.
    QVERIFY(m_room->sent.isEmpty());
    m_clock->advance(10 * delay);
    QVERIFY(m_room->sent.isEmpty());
}

// The split heals while the room is moderated: our move of the split, sent again, is refused.
// Then a member of the other side moves, its stamp shows a board we lack, and its answer, from a
// side that never saw our move, puts the piece back. The next try still sends the move, and it
// stands on our board again; so it does when a later move of the piece was refused meanwhile,
// which takes the piece back to where our move of the split put it, not off our moves.
void tst_Table::refusedHealMoveUndoneByAnAnswerGoesAgain_data()
{
    QTest::addColumn<bool>("laterMoveRefused");
    QTest::newRow("answer alone") << false;
    QTest::newRow("a later move of the piece refused") << true;
}

void tst_Table::refusedHealMoveUndoneByAnAnswerGoesAgain()
{
    QFETCH(bool, laterMoveRefused);
    enter({B, A, Own});
    const Positions start = answer(A, BoardGeometry::startingLayout(), 0);
    m_table->netsplitBegan();
    const PiecePlace during{1215, 2175};
    m_table->drop({Pieces::White, 9}, during);
    m_room->sent.clear();
    m_table->netsplitHealed();
    for (const ScriptedRoom::Sent &refused : std::exchange(m_room->sent, {}))
        m_table->refused(ParticipantRef::WholeRoom, refused.data, QStringLiteral("+m"));
    if (laterMoveRefused) {
        m_table->drop({Pieces::White, 9}, {1755, 1635});
        m_table->refused(ParticipantRef::WholeRoom, m_room->sent.last().data, QStringLiteral("+m"));
        QCOMPARE(m_table->board().at(Pieces::White, 9), during);
    }
    Positions theirs = start;
    theirs.at(Pieces::Black, 9) = BlackOn;
    const BoardStamp theirStamp{quint16(m_table->stamp().version + 1), BoardVersion::digest(theirs)};
    m_table->received(B, move(Pieces::Black, 9, BlackOn, theirStamp), Table::Addressed::ToRoom);
    QCOMPARE(m_room->sentTo(B, Kind::Request).size(), 1);
    m_table->received(B, GameMessages::positionsMessage(theirs, theirStamp), Table::Addressed::ToUs);
    QCOMPARE(m_table->board(), theirs);
    m_room->sent.clear();

    m_clock->advance(BoardKeeper::kRetryFirstMs);

    const auto moves = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves[0].read().move.piece(), (Pieces::Piece{Pieces::White, 9}));
    QCOMPARE(moves[0].read().move.place, during);
    QCOMPARE(m_table->board().at(Pieces::White, 9), during);
    QCOMPARE(m_table->board().at(Pieces::Black, 9), BlackOn);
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
    const Positions room = answer(A, BoardGeometry::startingLayout(), 3);

    const auto moves = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves[0].read().move.place, Up);
    QCOMPARE(m_table->board().at(Pieces::White, 8), Up);
    QVERIFY(notices.isEmpty());
    // The waiting request is answered with the room's board, before the move leaves: an answer
    // that held the move would keep it on the asker's board if the server refused it.
    const auto answers = m_room->sentTo(B, Kind::Positions);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].read().positions, room);
    qsizetype answerAt = -1, moveAt = -1;
    for (qsizetype i = 0; i < m_room->sent.size(); ++i) {
        if (m_room->sent[i].recipient == B)
            answerAt = i;
        if (m_room->sent[i].read().kind == Kind::Move)
            moveAt = i;
    }
    QVERIFY(answerAt < moveAt);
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
    answer(A, room, 3);

    QCOMPARE(m_table->board(), room);
    QVERIFY(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move).isEmpty());
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices[0][0].toString().contains(QStringLiteral("white 8")));
}

void tst_Table::moveInTheRoomOvertakesOneWhileCutOff_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("it left") << false;
    QTest::newRow("the server refused it") << true;
}

// We moved a piece while cut off, and again once back in the room, while we still waited for its
// board; nobody sends it. The move in the room left as any move does: it is not sent again, so
// that a refusal of that copy cannot take back the one that arrived. When the server refused it,
// the piece is back where the move made while out put it, which the room never saw: that goes.
void tst_Table::moveInTheRoomOvertakesOneWhileCutOff()
{
    QFETCH(bool, refused);
    enter({A, Own});
    answer(A, BoardGeometry::startingLayout(), 1);
    m_room->state = ChatState::Connecting;
    m_table->drop({Pieces::White, 8}, Up);
    enterAgain({A, Own});
    const PiecePlace further{2295, 2175};
    QCOMPARE(m_table->drop({Pieces::White, 8}, further), Table::Drop::Sent);
    if (refused) {
        m_table->refused(ParticipantRef::WholeRoom, m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move)[0].data,
                         QStringLiteral("+C"));
        QCOMPARE(m_table->board().at(Pieces::White, 8), Up);
    }
    m_room->sent.clear();
    QSignalSpy nobody(m_table, &Table::nobodySentBoard);

    m_clock->advance(BoardKeeper::kAnswerWaitMs + 1);

    QCOMPARE(nobody.size(), 1);
    const auto moves = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move);
    QCOMPARE(m_table->board().at(Pieces::White, 8), refused ? Up : further);
    if (!refused) {
        QVERIFY(moves.isEmpty());
        return;
    }
    QCOMPARE(moves.size(), 1);
    QVERIFY(moves[0].read().move == (GameMessages::Move{Pieces::White, 8, Up}));
}

// A move made while cut off went after the entry when nobody sent the board, and an answer of
// ours held it; then a late answer lacking it made it go again. The server refuses the first of
// the two: the room never had the move, and the member we answered has it. The refusal of that
// copy counts as a move of our board, announced, though another copy left after it.
void tst_Table::refusalOfTheFirstCopySentAfterAnEntry()
{
    enter({A, Own});
    const Positions start = answer(A, BoardGeometry::startingLayout(), 1);
    m_room->state = ChatState::Connecting;
    m_table->drop({Pieces::White, 8}, Up);
    enterAgain({A, Own});
    m_clock->advance(BoardKeeper::kAnswerWaitMs + 1);
    const DataValue first = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move).value(0).data;
    QCOMPARE(GameMessages::classify(first).move.place, Up);
    m_table->received(A, GameMessages::positionsRequest(), Table::Addressed::ToUs);
    const auto answers = m_room->sentTo(A, Kind::Positions);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].read().positions.at(Pieces::White, 8), Up);
    answer(A, start, 1);
    QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move).size(), 2);
    m_room->sent.clear();

    m_table->refused(ParticipantRef::WholeRoom, first, QStringLiteral("+m"));

    QCOMPARE(m_table->board(), start);
    const auto announcements = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement);
    QCOMPARE(announcements.size(), 1);
    QVERIFY(BoardVersion::newer(announcements[0].read().stamp->version, answers[0].read().stamp->version));
}

void tst_Table::ownMoveTheRoomLacksStands_data()
{
    QTest::addColumn<bool>("cutOff");         // made while out of the room, or in it and lost with the link
    QTest::addColumn<bool>("roomMovedOn");    // another member moved another piece meanwhile
    QTest::newRow("made in the room, lost with the link") << false << false;
    QTest::newRow("made in the room, lost, the room moved on") << false << true;
    QTest::newRow("made while cut off, the room moved on") << true << true;
}

// Back in the room, our board holds a move the room's board lacks. The room's board is laid out,
// with whatever else happened there meanwhile, and our move stands on top of it and reaches the
// room: the room's older board of that piece does not undo it.
void tst_Table::ownMoveTheRoomLacksStands()
{
    QFETCH(bool, cutOff);
    QFETCH(bool, roomMovedOn);
    enter({A, Own});
    const Positions start = answer(A, BoardGeometry::startingLayout(), 1);
    if (cutOff)
        m_room->state = ChatState::Connecting;
    QCOMPARE(m_table->drop({Pieces::White, 8}, Up), cutOff ? Table::Drop::Placed : Table::Drop::Sent);
    m_room->state = ChatState::Connecting; // the move never reached the room
    m_room->sent.clear();
    QSignalSpy notices(m_table, &Table::notice);

    enterAgain({A, Own});
    QCOMPARE(m_room->sentTo(A, Kind::Request).size(), 1);
    Positions room = start;
    if (roomMovedOn)
        room.at(Pieces::Black, 3) = {2295, 1635};
    m_table->received(A, GameMessages::positionsMessage(room, BoardStamp{roomMovedOn ? quint16(2) : quint16(1), BoardVersion::digest(room)}),
                      Table::Addressed::ToUs);

    Positions expected = room;
    expected.at(Pieces::White, 8) = Up;
    QCOMPARE(m_table->board(), expected);
    const auto moves = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move);
    QCOMPARE(moves.size(), 1);
    QVERIFY(moves[0].read().move == (GameMessages::Move{Pieces::White, 8, Up}));
    QVERIFY(notices.isEmpty());
    // What we say of our board from now on holds the move.
    QCOMPARE(m_table->stamp().digest, BoardVersion::digest(expected));
}

// The link drops while the entry's request waits for its answer, and stays down longer than the
// wait: nobody was left unanswered, the request never had a chance. The catch-up is not over
// (no "nobody sent the board"), and a move made meanwhile is not taken back: it goes to the room
// once the next entry's board came.
// While the link was down we took a king off the board; the room's board, which never saw it,
// has the piece where it stood, crowned. The move goes after the entry, and our board, like every
// board that applies it, shows the piece in the dead-piece strip without its crown; a move that
// cannot leave goes back to where the room has the piece, crown and all.
void tst_Table::kingTakenOffWhileCutOffLosesItsCrown_data()
{
    QTest::addColumn<bool>("leaves");
    QTest::newRow("the move leaves") << true;
    QTest::newRow("the move cannot leave") << false;
}

void tst_Table::kingTakenOffWhileCutOffLosesItsCrown()
{
    QFETCH(bool, leaves);
    enter({A, Own});
    m_room->state = ChatState::Connecting;
    QCOMPARE(m_table->drop({Pieces::White, 8}, Dead), Table::Drop::Placed);
    enterAgain({A, Own});
    m_room->sendFails = !leaves;
    const Positions room = BoardGeometry::startingLayout();
    const Crowns kings = crownsOf({{Pieces::White, 8}});
    m_table->received(A, GameMessages::positionsMessage(room, BoardStamp{3, BoardVersion::digest(room)}, kings),
                      Table::Addressed::ToUs);

    if (!leaves) {
        QCOMPARE(m_table->board(), room);
        QCOMPARE(m_table->crowns(), kings);
        return;
    }
    QCOMPARE(m_table->board().at(Pieces::White, 8), Dead);
    QCOMPARE(m_table->crowns(), Crowns{});
    const auto moves = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves[0].read().crowns, std::optional<Crowns>(Crowns{}));
}

void tst_Table::catchUpCutShortByALostLinkWaitsForTheNextEntry()
{
    QSignalSpy nobody(m_table, &Table::nobodySentBoard);
    enter({A, Own});
    m_room->state = ChatState::Connecting;
    QCOMPARE(m_table->drop({Pieces::White, 8}, Up), Table::Drop::Placed);
    QSignalSpy notices(m_table, &Table::notice);
    m_clock->advance(3 * BoardKeeper::kAnswerWaitMs);
    QVERIFY(nobody.isEmpty());
    QVERIFY(notices.isEmpty());
    QCOMPARE(m_table->board().at(Pieces::White, 8), Up);

    enterAgain({A, Own});
    const Positions room = answer(A, BoardGeometry::startingLayout(), 3);
    const auto moves = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves[0].read().move.place, Up);
    QCOMPARE(m_table->board().at(Pieces::White, 8), Up);
    QVERIFY(nobody.isEmpty());
    QVERIFY(notices.isEmpty());
}

void tst_Table::lateAnswerAfterNobodySentTheBoard_data()
{
    QTest::addColumn<QString>("since");
    QTest::addColumn<bool>("taken");
    QTest::newRow("nothing since") << QString() << true;
    QTest::newRow("our new game since") << QStringLiteral("new game") << false;
    QTest::newRow("we asked another since") << QStringLiteral("asked") << false;
    QTest::newRow("our move an answer held refused since") << QStringLiteral("refused") << false;
}

// Back after a lost link, nobody answered in time: the member we asked had stalled, or was itself
// catching up. Its answer, when it comes, is the room's board, which ours is not: it is laid out,
// and our move made while out, which that board lacks, goes again. Once we laid out a new game,
// or asked someone else, such an answer is of a board before that, and ignored. So it is once the
// server refused our move after an answer of ours held it: the member we asked may have taken
// that answer, and its own would bring back the move that reached nobody.
void tst_Table::lateAnswerAfterNobodySentTheBoard()
{
    QFETCH(QString, since);
    enter({A, Own});
    const Positions start = answer(A, BoardGeometry::startingLayout(), 1);
    m_room->state = ChatState::Connecting;
    m_table->drop({Pieces::White, 8}, Up);
    enterAgain({A, Own});
    QSignalSpy nobody(m_table, &Table::nobodySentBoard);
    m_clock->advance(BoardKeeper::kAnswerWaitMs + 1);
    QCOMPARE(nobody.size(), 1);
    QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move).size(), 1);
    if (since == QLatin1String("new game"))
        m_table->newGame();
    if (since == QLatin1String("refused")) {
        m_table->received(A, GameMessages::positionsRequest(), Table::Addressed::ToUs);
        QCOMPARE(m_room->sentTo(A, Kind::Positions).size(), 1);
        m_table->refused(ParticipantRef::WholeRoom, m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move)[0].data,
                         QStringLiteral("+m"));
        QCOMPARE(m_table->board(), start);
    }
    const Positions before = m_table->board();
    if (since == QLatin1String("asked")) {
        m_table->received(B, GameMessages::announcement(BoardStamp{40, quint16(BoardVersion::digest(before) + 1)}),
                          Table::Addressed::ToRoom);
        QCOMPARE(m_room->sentTo(B, Kind::Request).size(), 1);
    }
    m_room->sent.clear();

    Positions room = start;
    room.at(Pieces::Black, 3) = {2295, 1635};
    answer(A, room, 2);

    QFETCH(bool, taken);
    if (!taken) {
        QCOMPARE(m_table->board(), before);
        QVERIFY(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move).isEmpty());
        return;
    }
    Positions expected = room;
    expected.at(Pieces::White, 8) = Up;
    QCOMPARE(m_table->board(), expected);
    const auto moves = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move);
    QCOMPARE(moves.size(), 1);
    QVERIFY(moves[0].read().move == (GameMessages::Move{Pieces::White, 8, Up}));
    QCOMPARE(nobody.size(), 1);
}

// We moved a piece in the room, then again while cut off; back in the room nobody sent the board,
// and the move made while out went. A late answer shows the piece where our first move put it:
// the room never saw the second, which goes again, as it would had the answer come in time.
void tst_Table::lateAnswerWithAnEarlierMoveOfOurs()
{
    enter({A, Own});
    const Positions start = answer(A, BoardGeometry::startingLayout(), 1);
    m_table->drop({Pieces::White, 8}, Up);
    m_room->state = ChatState::Connecting;
    const PiecePlace further{2295, 2175};
    m_table->drop({Pieces::White, 8}, further);
    enterAgain({A, Own});
    m_room->sent.clear();
    m_clock->advance(BoardKeeper::kAnswerWaitMs + 1);
    QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move).size(), 1);
    m_room->sent.clear();

    Positions room = start;
    room.at(Pieces::White, 8) = Up;
    answer(A, room, 2);

    QCOMPARE(m_table->board().at(Pieces::White, 8), further);
    const auto moves = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move);
    QCOMPARE(moves.size(), 1);
    QVERIFY(moves[0].read().move == (GameMessages::Move{Pieces::White, 8, further}));
}

// A member asks us while we wait for the room's board after a lost link, and nobody sends it: the
// board it gets is ours without the move that could not leave, which is taken back here too.
void tst_Table::askedWhileNobodySendsTheBoard()
{
    enter({A, Own});
    const Positions start = answer(A, BoardGeometry::startingLayout(), 1);
    m_room->state = ChatState::Connecting;
    m_table->drop({Pieces::White, 8}, Up);
    enterAgain({A, B, Own});
    m_table->received(B, GameMessages::positionsRequest(), Table::Addressed::ToUs);
    QVERIFY(m_room->sentTo(B, Kind::Positions).isEmpty()); // not before our moves are settled
    m_clock->advance(BoardKeeper::kAnswerWaitMs + 1);
    QCOMPARE(m_room->sentTo(B, Kind::Request).size(), 1);
    m_room->roomSendFails = true;
    m_clock->advance(BoardKeeper::kAnswerWaitMs + 1);
    m_room->roomSendFails = false;
    QVERIFY(!m_table->waitingForAnswer());
    QCOMPARE(m_table->board(), start);
    const auto answers = m_room->sentTo(B, Kind::Positions);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].read().positions, start);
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
    answer(A, withMove, 1);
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
    // What we say of our board afterwards is the room's board, never our stale one.
    for (const ScriptedRoom::Sent &said : m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement))
        QCOMPARE(said.read().stamp->digest, BoardVersion::digest(room));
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
            const Positions room = answer(B, BoardGeometry::startingLayout(), 5);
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
    const Positions room = answer(B, BoardGeometry::startingLayout(), 2);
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

// We asked A, whose announcement told of a board further on than ours, and A's link went down
// before it answered: the wait ends as A leaves, and B, which announces that board too, is asked.
void tst_Table::announcerWhoLeavesIsNotAwaited()
{
    enter({A, B, Own});
    answer(B, BoardGeometry::startingLayout(), 2);
    m_room->sent.clear();
    Positions further = BoardGeometry::startingLayout();
    further.at(Pieces::Black, 9) = BlackOn;
    const BoardStamp stamp{3, BoardVersion::digest(further)};
    m_table->received(A, GameMessages::announcement(stamp), Table::Addressed::ToRoom);
    QCOMPARE(m_room->sentTo(A, Kind::Request).size(), 1);

    m_table->memberLeft(A);
    QVERIFY(!m_table->waitingForAnswer());
    m_table->received(B, GameMessages::announcement(stamp), Table::Addressed::ToRoom);

    QCOMPARE(m_room->sentTo(B, Kind::Request).size(), 1);
}

// We wait for A's answer to our request when B announces a board further on than ours. An answer
// from A settles it (we announce what it brought, and B answers that if it is behind); when A
// says nothing, B's announcement is heard once the wait is over, as B will not repeat it.
void tst_Table::announcementWhileWaitingIsHeardWhenNoAnswerComes_data()
{
    QTest::addColumn<bool>("aAnswers");
    QTest::addColumn<int>("requestsToB");
    QTest::newRow("A answers") << true << 0;
    QTest::newRow("A is silent") << false << 1;
}

void tst_Table::announcementWhileWaitingIsHeardWhenNoAnswerComes()
{
    QFETCH(bool, aAnswers);
    enter({A, B, Own});
    const Positions start = answer(B, BoardGeometry::startingLayout(), 2);
    m_room->sent.clear();
    Positions aBoard = start;
    aBoard.at(Pieces::Black, 9) = BlackOn;
    m_table->received(A, GameMessages::announcement({3, BoardVersion::digest(aBoard)}), Table::Addressed::ToRoom);
    QCOMPARE(m_room->sentTo(A, Kind::Request).size(), 1);
    Positions bBoard = aBoard;
    bBoard.at(Pieces::White, 8) = Up;
    m_table->received(B, GameMessages::announcement({4, BoardVersion::digest(bBoard)}), Table::Addressed::ToRoom);
    QVERIFY(m_room->sentTo(B, Kind::Request).isEmpty());

    if (aAnswers)
        answer(A, aBoard, 3);
    m_clock->advance(BoardKeeper::kAnswerWaitMs);

    QTEST(int(m_room->sentTo(B, Kind::Request).size()), "requestsToB");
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

void tst_Table::moveBy(qint32 member, Pieces::Colour colour, int index, PiecePlace place)
{
    if (member == Own)
        m_table->drop({colour, index}, place);
    else
        m_table->received(member, move(colour, index, place), Table::Addressed::ToRoom);
}

void tst_Table::playOneMoveEach()
{
    enter({A, B, Own});
    const Positions room = answer(B, BoardGeometry::startingLayout(), 0);
    moveBy(Own, Pieces::Black, 9, BlackOn);
    moveBy(A, Pieces::White, 8, Up);
    m_room->sent.clear();
}

// ---- Who plays ----

void tst_Table::seats_data()
{
    // Moves in order, as "member colour index place" with place on (the board) or dead (the
    // strip); then who plays white and black (0: nobody) and the members named as outsiders.
    QTest::addColumn<QStringList>("moves");
    QTest::addColumn<qint32>("white");
    QTest::addColumn<qint32>("black");
    QTest::addColumn<QList<qint32>>("outsiders");
    const QString a = QString::number(A), b = QString::number(B), own = QString::number(Own);
    QTest::newRow("nobody moved") << QStringList{} << 0 << 0 << QList<qint32>{};
    QTest::newRow("first mover of each colour")
        << QStringList{own + " b on", a + " w on"} << qint32(A) << qint32(Own) << QList<qint32>{};
    QTest::newRow("a third member moves")
        << QStringList{own + " b on", a + " w on", b + " b on"} << qint32(A) << qint32(Own)
        << QList<qint32>{B};
    QTest::newRow("a player moves the other colour: no second seat")
        << QStringList{a + " b on", a + " w on", b + " w on"} << qint32(B) << qint32(A)
        << QList<qint32>{};
    QTest::newRow("taking a piece off claims no seat")
        << QStringList{own + " b on", a + " b dead", a + " w on"} << qint32(A) << qint32(Own)
        << QList<qint32>{A};
    QTest::newRow("a watcher moves a colour that is taken")
        << QStringList{a + " w on", b + " w on"} << qint32(A) << 0 << QList<qint32>{B};
    QTest::newRow("our own moves name nobody")
        << QStringList{a + " w on", b + " b on", own + " w on"} << qint32(A) << qint32(B)
        << QList<qint32>{};
}

void tst_Table::seats()
{
    QFETCH(QStringList, moves);
    enter({A, B, Own});
    QSignalSpy outsiders(m_table, &Table::outsiderMoved);
    int index = 0;
    for (const QString &m : moves) {
        const QStringList parts = m.split(u' ');
        const Pieces::Colour colour = parts[1] == QLatin1String("b") ? Pieces::Black : Pieces::White;
        const PiecePlace place = parts[2] == QLatin1String("on") ? (colour == Pieces::Black ? BlackOn : Up) : Dead;
        moveBy(parts[0].toInt(), colour, index++ % Pieces::PerColour, place);
    }
    QTEST(m_table->seats().player(Pieces::White).value_or(0), "white");
    QTEST(m_table->seats().player(Pieces::Black).value_or(0), "black");
    QList<qint32> named;
    for (const auto &signal : outsiders)
        named << signal[0].toInt();
    QTEST(named, "outsiders");
}

void tst_Table::seatsAcrossGamesAndEntries()
{
    enter({A, B, Own});
    QSignalSpy changed(m_table, &Table::seatsChanged);
    moveBy(Own, Pieces::Black, 9, BlackOn);
    moveBy(A, Pieces::White, 8, Up);
    QCOMPARE(changed.size(), 2);
    // A member who leaves frees his seat for whoever moves that colour next.
    m_table->memberLeft(A);
    QVERIFY(!m_table->seats().player(Pieces::White));
    moveBy(B, Pieces::White, 9, {1215, 2715});
    QCOMPARE(m_table->seats().player(Pieces::White), std::optional<qint32>(B));
    // Entering again counts the members anew: only our own seat is still known.
    enterAgain({A, B, Own});
    QCOMPARE(m_table->seats().player(Pieces::Black), std::optional<qint32>(Own));
    QVERIFY(!m_table->seats().player(Pieces::White));
    // Positions sent to us alone (a catch-up) leave the seats; a new game from the room ends them.
    moveBy(A, Pieces::White, 8, Up);
    const Positions room = m_table->board();
    answer(A, room, 7);
    QCOMPARE(m_table->seats().player(Pieces::White), std::optional<qint32>(A));
    m_table->received(A, GameMessages::positionsMessage(BoardGeometry::startingLayout()), Table::Addressed::ToRoom);
    QVERIFY(!m_table->seats().anyTaken());
    // So does our own new game.
    moveBy(A, Pieces::White, 8, Up);
    m_table->newGame();
    QVERIFY(!m_table->seats().anyTaken());
}

// ---- The board before the last move ----

void tst_Table::boardBeforeLastMove()
{
    enter({A, Own});
    QVERIFY(!m_table->boardBeforeLastMove());
    const Positions start = m_table->board();
    moveBy(Own, Pieces::Black, 9, BlackOn);
    QCOMPARE(m_table->boardBeforeLastMove(), std::optional<Positions>(start));
    const Positions afterOurs = m_table->board();
    // A jump and the piece it takes off the board, by one member, are one move.
    moveBy(A, Pieces::White, 8, {1215, 1635});
    moveBy(A, Pieces::Black, 9, Dead);
    QCOMPARE(m_table->boardBeforeLastMove(), std::optional<Positions>(afterOurs));
    // An answer that shows our own board (a stamp made us ask) keeps the last move.
    m_table->received(A, GameMessages::announcement(BoardStamp{40, quint16(BoardVersion::digest(m_table->board()) + 1)}),
                      Table::Addressed::ToRoom);
    QVERIFY(m_table->waitingForAnswer());
    m_table->received(A, GameMessages::positionsMessage(m_table->board(), BoardStamp{40, BoardVersion::digest(m_table->board())}),
                      Table::Addressed::ToUs);
    QVERIFY(!m_table->waitingForAnswer());
    QCOMPARE(m_table->boardBeforeLastMove(), std::optional<Positions>(afterOurs));
    // Positions laid out as a whole leave nothing to take back.
    m_table->newGame();
    QVERIFY(!m_table->boardBeforeLastMove());
}

// ---- Takeback by agreement ----

void tst_Table::askTakeback_data()
{
    using Ask = Table::TakebackAsk;
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<int>("result");
    QTest::newRow("both play") << QString() << int(Ask::Sent);
    QTest::newRow("not in a room") << QStringLiteral("disconnected") << int(Ask::NotInRoom);
    QTest::newRow("room refuses game data") << QStringLiteral("blocked") << int(Ask::Blocked);
    QTest::newRow("we watch") << QStringLiteral("watch") << int(Ask::NotAPlayer);
    QTest::newRow("nobody plays white") << QStringLiteral("alone") << int(Ask::NoOpponent);
    QTest::newRow("nothing since the catch-up") << QStringLiteral("caught up") << int(Ask::NothingToTake);
    QTest::newRow("asked already") << QStringLiteral("twice") << int(Ask::AlreadyAsked);
    QTest::newRow("send fails") << QStringLiteral("send fails") << int(Ask::NotSent);
}

void tst_Table::askTakeback()
{
    QFETCH(QString, setUp);
    if (setUp == QLatin1String("watch")) {
        enter({A, B, Own});
        moveBy(A, Pieces::Black, 9, BlackOn);
        moveBy(B, Pieces::White, 8, Up);
        m_room->sent.clear();
    } else if (setUp == QLatin1String("alone")) {
        enter({A, Own});
        moveBy(Own, Pieces::Black, 9, BlackOn);
        m_room->sent.clear();
    } else {
        playOneMoveEach();
    }
    if (setUp == QLatin1String("disconnected"))
        m_room->state = ChatState::Disconnected;
    if (setUp == QLatin1String("blocked"))
        m_room->blocked = QStringLiteral("+C");
    if (setUp == QLatin1String("caught up")) {
        // Back after a lost link: A plays white again, then the board comes from B, whom we
        // asked, and it is not ours: what the last move was is no longer known.
        enterAgain({A, B, Own});
        moveBy(A, Pieces::White, 10, {2295, 2715});
        QCOMPARE(m_room->sentTo(B, Kind::Request).size(), 1);
        Positions answer = m_table->board();
        answer.at(Pieces::Black, 0) = Dead;
        m_table->received(B, GameMessages::positionsMessage(answer, BoardStamp{10, 0}),
                          Table::Addressed::ToUs);
        QCOMPARE(m_table->seats().player(Pieces::White), std::optional<qint32>(A));
        m_room->sent.clear();
    }
    if (setUp == QLatin1String("twice"))
        QCOMPARE(m_table->askTakeback(), Table::TakebackAsk::Sent);
    if (setUp == QLatin1String("send fails"))
        m_room->sendFails = true;

    const Table::TakebackAsk result = m_table->askTakeback();

    QTEST(int(result), "result");
    const auto requests = m_room->sentTo(ParticipantRef::WholeRoom, Kind::TakebackRequest);
    QCOMPARE(requests.size(), result == Table::TakebackAsk::Sent || setUp == QLatin1String("twice") ? 1 : 0);
    if (!requests.isEmpty())
        QCOMPARE(*requests[0].read().stamp, m_table->stamp());
}

void tst_Table::takebackAnswered_data()
{
    // Our request to A, who plays the other colour; then an answer (or none) from someone.
    QTest::addColumn<qint32>("from");
    QTest::addColumn<int>("reply"); // -1: none
    QTest::addColumn<bool>("sameStamp");
    QTest::addColumn<bool>("counts");
    using R = GameMessages::TakebackReply;
    QTest::newRow("agreed") << qint32(A) << int(R::Agreed) << true << true;
    QTest::newRow("declined") << qint32(A) << int(R::Declined) << true << true;
    QTest::newRow("unable") << qint32(A) << int(R::Unable) << true << true;
    QTest::newRow("no answer within a minute") << qint32(A) << -1 << true << true;
    QTest::newRow("a watcher agrees for him") << qint32(B) << int(R::Agreed) << true << false;
    QTest::newRow("an answer to another request") << qint32(A) << int(R::Agreed) << false << false;
}

void tst_Table::takebackAnswered()
{
    QFETCH(qint32, from);
    QFETCH(int, reply);
    QFETCH(bool, sameStamp);
    QFETCH(bool, counts);
    playOneMoveEach();
    const Positions before = *m_table->boardBeforeLastMove();
    const Seats seats = m_table->seats();
    QSignalSpy answered(m_table, &Table::takebackAnswered);
    QCOMPARE(m_table->askTakeback(), Table::TakebackAsk::Sent);
    BoardStamp asked = *m_room->sent.last().read().stamp;
    if (!sameStamp)
        asked.digest ^= 1;

    m_clock->advance(Table::kTakebackWaitMs - 1);
    if (reply >= 0) {
        m_table->received(from, GameMessages::takebackAnswer(GameMessages::TakebackReply(reply), asked),
                          Table::Addressed::ToRoom);
        if (reply == int(GameMessages::TakebackReply::Agreed))
            m_table->received(from, GameMessages::positionsMessage(before), Table::Addressed::ToRoom);
    }
    QCOMPARE(answered.size(), reply >= 0 && counts ? 1 : 0);
    m_clock->advance(1);

    if (!counts || reply < 0) {
        // Nobody answered for the other player: after the minute, the asker is told.
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered[0][0].toInt(), A);
        QVERIFY(!answered[0][1].value<std::optional<GameMessages::TakebackReply>>());
    } else {
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered[0][0].toInt(), A);
        QCOMPARE(answered[0][1].value<std::optional<GameMessages::TakebackReply>>(),
                 std::optional<GameMessages::TakebackReply>(GameMessages::TakebackReply(reply)));
    }
    if (reply == int(GameMessages::TakebackReply::Agreed)) {
        // The board went back, whoever sent it; only the other player's takeback, agreed to our
        // request, keeps the seats.
        QCOMPARE(m_table->board(), before);
        QCOMPARE(m_table->seats() == seats, counts);
        if (counts)
            QCOMPARE(m_table->turn(), Turn::Theirs); // A's move was taken back: A moves again
    }
}

void tst_Table::takebackAsked_data()
{
    // A, who plays black, asks us (white) to take back his move; what our user does, and what
    // goes to the room.
    QTest::addColumn<qint32>("asker");
    QTest::addColumn<bool>("sameBoard");
    QTest::addColumn<QString>("user"); // yes, no, late (after the question closed), moved (a move came first)
    QTest::addColumn<bool>("questionAsked");
    QTest::addColumn<int>("reply"); // -1: no answer sent
    QTest::addColumn<bool>("takenBack");
    using R = GameMessages::TakebackReply;
    QTest::newRow("yes") << qint32(A) << true << QStringLiteral("yes") << true << int(R::Agreed) << true;
    QTest::newRow("no") << qint32(A) << true << QStringLiteral("no") << true << int(R::Declined) << false;
    QTest::newRow("too late") << qint32(A) << true << QStringLiteral("late") << true << -1 << false;
    QTest::newRow("a move came before the yes")
        << qint32(A) << true << QStringLiteral("moved") << true << int(R::Unable) << false;
    QTest::newRow("another board") << qint32(A) << false << QStringLiteral("yes") << false << int(R::Unable) << false;
    QTest::newRow("a watcher asks") << qint32(B) << true << QStringLiteral("yes") << false << -1 << false;
}

void tst_Table::takebackAsked()
{
    QFETCH(qint32, asker);
    QFETCH(bool, sameBoard);
    QFETCH(QString, user);
    enter({A, B, Own});
    moveBy(A, Pieces::Black, 9, BlackOn);
    const Positions before = m_table->board();
    moveBy(Own, Pieces::White, 8, Up);
    moveBy(A, Pieces::Black, 10, {2295, 2175});
    m_room->sent.clear();
    QSignalSpy asked(m_table, &Table::takebackAsked);
    QSignalSpy closed(m_table, &Table::takebackQuestionClosed);
    // Our move and A's one move after it: A's move is the last.
    const Positions beforeLast = *m_table->boardBeforeLastMove();
    Q_UNUSED(before)
    BoardStamp stamp{42, BoardVersion::digest(m_table->board())};
    if (!sameBoard)
        stamp.digest ^= 1;

    m_table->received(asker, GameMessages::takebackRequest(stamp), Table::Addressed::ToRoom);

    QFETCH(bool, questionAsked);
    QCOMPARE(asked.size(), questionAsked ? 1 : 0);
    if (questionAsked) {
        QCOMPARE(asked[0][0].toInt(), asker);
        if (user == QLatin1String("late")) {
            m_clock->advance(Table::kTakebackQuestionMs);
            QCOMPARE(closed.size(), 1);
            QVERIFY(!m_table->answerTakeback(true));
        } else {
            if (user == QLatin1String("moved"))
                moveBy(A, Pieces::Black, 11, {2835, 2175});
            QVERIFY(m_table->answerTakeback(user != QLatin1String("no")));
        }
    }

    QFETCH(int, reply);
    const auto answers = m_room->sentTo(ParticipantRef::WholeRoom, Kind::TakebackAnswer);
    QCOMPARE(answers.size(), reply >= 0 ? 1 : 0);
    if (reply >= 0) {
        QCOMPARE(int(answers[0].read().reply), reply);
        QCOMPARE(*answers[0].read().stamp, stamp);
    }
    QFETCH(bool, takenBack);
    const auto positions = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Positions);
    QCOMPARE(positions.size(), takenBack ? 1 : 0);
    if (takenBack) {
        // The answer first, then the board before A's move, here and to the room.
        QCOMPARE(m_room->sent.size(), 2);
        QCOMPARE(m_room->sent[0].read().kind, Kind::TakebackAnswer);
        QCOMPARE(positions[0].read().positions, beforeLast);
        QCOMPARE(m_table->board(), beforeLast);
        QCOMPARE(m_table->seats().player(Pieces::Black), std::optional<qint32>(A));
        QCOMPARE(m_table->turn(), Turn::Theirs); // A moves again
        QVERIFY(!m_table->boardBeforeLastMove());
    }
}

void tst_Table::takebackFromAnOlderCopysView()
{
    // The takeback's positions to the room are a new game's: a copy that knows no takeback (here,
    // one that misses the answer) lays out its board from them all the same.
    playOneMoveEach();
    const Positions before = *m_table->boardBeforeLastMove();
    m_table->received(A, GameMessages::positionsMessage(before), Table::Addressed::ToRoom);
    QCOMPARE(m_table->board(), before);
    QVERIFY(!m_table->seats().anyTaken());
}

void tst_Table::takenBackMoveIsNotSentAgain()
{
    // Our second move is taken back at our request; then the link drops. Back in the room, the
    // room's board lacks the move, as it should: it is not sent again.
    playOneMoveEach();
    moveBy(Own, Pieces::Black, 10, {2295, 2175});
    const Positions before = *m_table->boardBeforeLastMove();
    QCOMPARE(m_table->askTakeback(), Table::TakebackAsk::Sent);
    const BoardStamp asked = *m_room->sent.last().read().stamp;
    m_table->received(A, GameMessages::takebackAnswer(GameMessages::TakebackReply::Agreed, asked),
                      Table::Addressed::ToRoom);
    m_table->received(A, GameMessages::positionsMessage(before), Table::Addressed::ToRoom);
    QCOMPARE(m_table->board(), before);
    QCOMPARE(m_table->turn(), Turn::Yours); // our move was taken back: ours to make again
    m_room->sent.clear();

    enterAgain({A, B, Own});
    answer(B, before, 3);

    QVERIFY(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Move).isEmpty());
    QCOMPARE(m_table->board(), before);
}

// The end of an entry's catch-up without a board from anyone (where a saved game is offered):
// alone in the room, or nobody asked answered; not when a member sent the board, and not again
// until the next entry.
void tst_Table::nobodySentBoard_data()
{
    QTest::addColumn<QList<qint32>>("members");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("waitedMs"); // before the signal
    QTest::newRow("alone") << QList<qint32>{Own} << false << 0;
    QTest::newRow("nobody answers") << QList<qint32>{A, B, Own} << false << 2 * BoardKeeper::kAnswerWaitMs;
    QTest::newRow("a member answers") << QList<qint32>{A, Own} << true << -1;
}

void tst_Table::nobodySentBoard()
{
    QFETCH(QList<qint32>, members);
    QFETCH(bool, answered);
    QFETCH(int, waitedMs);
    QSignalSpy nobody(m_table, &Table::nobodySentBoard);
    enter(members);
    if (answered) {
        Positions board = BoardGeometry::startingLayout();
        board.at(Pieces::Black, 2) = {1215, 1650};
        m_table->received(A, GameMessages::positionsMessage(board), Table::Addressed::ToUs);
        QCOMPARE(m_table->board(), board);
    }
    if (waitedMs > 0) {
        m_clock->advance(waitedMs - 1);
        QCOMPARE(nobody.size(), 0);
        m_clock->advance(1);
    }
    QCOMPARE(nobody.size(), waitedMs >= 0 ? 1 : 0);
    m_clock->advance(10 * BoardKeeper::kAnswerWaitMs);
    QCOMPARE(nobody.size(), waitedMs >= 0 ? 1 : 0);
}

// A saved game continued: laid out here and sent to the whole room as a new game's positions,
// the turn indicator as it was saved.
void tst_Table::continueGame_data()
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

void tst_Table::continueGame()
{
    QFETCH(std::optional<qint16>, state);
    QFETCH(QString, blocked);
    QFETCH(bool, laidOut);
    QFETCH(bool, sent);
    Positions saved = BoardGeometry::startingLayout();
    saved.at(Pieces::Black, 9) = {1755, 2175};
    saved.at(Pieces::White, 8) = {1215, 2715};
    m_room->state = state;
    m_room->blocked = blocked;
    QSignalSpy turns(m_table, &Table::turnChanged);
    QSignalSpy notices(m_table, &Table::notice);

    m_table->continueGame(saved, Turn::Theirs);

    QCOMPARE(m_table->board(), laidOut ? saved : BoardGeometry::startingLayout());
    QCOMPARE(m_table->turn(), laidOut ? Turn::Theirs : Turn::Open);
    QCOMPARE(turns.size(), laidOut ? 1 : 0);
    QCOMPARE(notices.size(), laidOut ? 0 : 1);
    const auto toRoom = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Positions);
    QCOMPARE(toRoom.size(), sent ? 1 : 0);
    if (sent)
        QCOMPARE(toRoom[0].read().positions, saved);
}

void tst_Table::refusedMoveWhileWaitingStaysBackAfterTheAnswer()
{
    // The moves applied while we wait are applied again on top of the answer; one of ours that the
    // server refused (+m) went back, and must not come back with the answer.
    enter({A, Own}); // asks A
    const PiecePlace from = m_table->board().at(Pieces::White, 8);
    QCOMPARE(m_table->drop({Pieces::White, 8}, Up), Table::Drop::Sent);
    const DataValue sent = m_room->sent.last().data;
    m_table->refused(ParticipantRef::WholeRoom, sent, QStringLiteral("+m"));
    QCOMPARE(m_table->board().at(Pieces::White, 8), from);

    const Positions room = answer(A, BoardGeometry::startingLayout(), 1);

    QCOMPARE(m_table->board(), room);
}

void tst_Table::announcementOfABoardBehindOursIsAnswered()
{
    // A took a stale board (from a member that was itself catching up) and says so: its version
    // is behind ours, so it would never ask. We announce ours, once within the gap however often
    // A repeats itself, so that A asks us.
    enter({A, Own});
    Positions room = BoardGeometry::startingLayout();
    room.at(Pieces::Black, 3) = {2295, 1635};
    answer(A, room, 6);
    m_room->sent.clear();
    const BoardStamp stale{5, BoardVersion::digest(BoardGeometry::startingLayout())};

    m_table->received(A, GameMessages::announcement(stale), Table::Addressed::ToRoom);
    m_table->received(A, GameMessages::announcement(stale), Table::Addressed::ToRoom);
    QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement).size(), 1);
    QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement).first().read().stamp, m_table->stamp());
    QVERIFY(m_room->sentTo(A, Kind::Request).isEmpty());
    m_clock->advance(BoardKeeper::kAnswerGapMs);
    QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement).size(), 2);

    // An announcement of the board we hold draws nothing.
    m_room->sent.clear();
    m_clock->advance(BoardKeeper::kAnswerGapMs);
    m_table->received(A, GameMessages::announcement(m_table->stamp()), Table::Addressed::ToRoom);
    QVERIFY(m_room->sent.isEmpty());
}

void tst_Table::requestWhileCatchingUpAgainIsAnsweredWithTheRoomsBoard()
{
    // Back after a lost link, with no move of our own: our board lacks what the room did while we
    // were out, so a member that asks meanwhile gets the room's board once it came.
    enter({A, Own});
    enterAgain({B, A, Own}); // asks A
    m_room->sent.clear();
    m_table->received(B, GameMessages::positionsRequest(), Table::Addressed::ToUs);
    QVERIFY(m_room->sentTo(B, Kind::Positions).isEmpty());

    Positions room = BoardGeometry::startingLayout();
    room.at(Pieces::Black, 3) = {2295, 1635};
    answer(A, room, 4);

    const QList<ScriptedRoom::Sent> answers = m_room->sentTo(B, Kind::Positions);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().read().positions, room);
}

// A copy that entered while nobody could send it the board (the room's other copies were all
// coming back after a server restart) answers with a board from no member. A copy that comes
// back holding the game does not take it over its own: it asks the next member. A copy that
// entered afresh has nothing better and takes it.
void tst_Table::answerWithABoardFromNobody_data()
{
    QTest::addColumn<bool>("returning");
    QTest::addColumn<bool>("taken");
    QTest::newRow("returning") << true << false;
    QTest::newRow("entered afresh") << false << true;
}

void tst_Table::answerWithABoardFromNobody()
{
    QFETCH(bool, returning);
    QFETCH(bool, taken);
    Positions game = BoardGeometry::startingLayout();
    game.at(Pieces::Black, 3) = {2295, 1635};
    game.at(Pieces::White, 8) = Up;
    const BoardStamp gameStamp{2, BoardVersion::digest(game)};
    if (returning) {
        enter({A, Own});
        m_table->received(A, GameMessages::positionsMessage(game, gameStamp, Crowns{}), Table::Addressed::ToUs);
        enterAgain({B, A, Own});
    } else {
        enter({B, A, Own});
    }
    QCOMPARE(m_room->sentTo(A, Kind::Request).size(), returning ? 2 : 1);
    const Positions before = m_table->board();
    Positions fresh = BoardGeometry::startingLayout();
    fresh.at(Pieces::Black, 2) = {1215, 1650};
    m_room->sent.clear();

    m_table->received(A, GameMessages::positionsMessage(fresh, BoardStamp{3, BoardVersion::digest(fresh)}, Crowns{}, true),
                      Table::Addressed::ToUs);

    QCOMPARE(m_table->board(), taken ? fresh : before);
    QCOMPARE(m_table->waitingForAnswer(), !taken);
    QCOMPARE(m_room->sentTo(B, Kind::Request).size(), taken ? 0 : 1);
}

// Until a member sent the board (or we laid out a new game, or nobody was there to ask), what we
// answer says that our board came from no member.
void tst_Table::boardFromNobodyIsTold()
{
    enter({A, Own});
    m_table->received(B, GameMessages::positionsRequest(), Table::Addressed::ToUs);
    QVERIFY(m_room->sentTo(B, Kind::Positions).last().read().fromNobody);

    const Positions start = answer(A, BoardGeometry::startingLayout(), 0);
    m_clock->advance(BoardKeeper::kAnswerGapMs);
    m_table->received(B, GameMessages::positionsRequest(), Table::Addressed::ToUs);
    QVERIFY(!m_room->sentTo(B, Kind::Positions).last().read().fromNobody);

    // Alone in the room, our board is the room's.
    enter({Own});
    m_clock->advance(BoardKeeper::kAnswerGapMs);
    m_table->received(B, GameMessages::positionsRequest(), Table::Addressed::ToUs);
    QVERIFY(!m_room->sentTo(B, Kind::Positions).last().read().fromNobody);
}

// Nobody sent us the board: any other board a member announces is worth more than ours, whatever
// the announcements' order says, and we ask its sender.
void tst_Table::boardFromNobodyAsksAnAnnouncer()
{
    enter({A, Own});
    m_clock->advance(BoardKeeper::kAnswerWaitMs + 1); // A did not answer
    QVERIFY(!m_table->waitingForAnswer());
    m_room->sent.clear();
    const quint16 ours = BoardVersion::digest(m_table->board());
    m_table->received(A, GameMessages::announcement({0, quint16(ours - 1)}), Table::Addressed::ToRoom);
    QCOMPARE(m_room->sentTo(A, Kind::Request).size(), 1);
}

// A new game from A reaches us right after our move: A may have sent it before our move reached it
// (its link stalled), and then laid our move over its new game while every other board has the
// new game alone. We say what our board is, so that A, whose board differs, is set in step. When A
// moved since our move, its new game came after it on A's board too: nothing to say.
void tst_Table::newGameAfterOurMove_data()
{
    QTest::addColumn<bool>("moveOfASince");
    QTest::addColumn<int>("announcements");
    QTest::newRow("our move last") << false << 1;
    QTest::newRow("a move of A since") << true << 0;
}

void tst_Table::newGameAfterOurMove()
{
    QFETCH(bool, moveOfASince);
    QFETCH(int, announcements);
    enter({A, Own});
    const Positions start = answer(A, BoardGeometry::startingLayout(), 0);
    m_table->drop({Pieces::White, 8}, Up);
    if (moveOfASince) {
        Positions after = m_table->board();
        after.at(Pieces::Black, 2) = {1215, 1650};
        m_table->received(A, move(Pieces::Black, 2, {1215, 1650}, BoardStamp{2, BoardVersion::digest(after)}),
                          Table::Addressed::ToRoom);
    }
    m_room->sent.clear();

    m_table->received(A, GameMessages::positionsMessage(start), Table::Addressed::ToRoom);

    QCOMPARE(m_table->board(), start);
    const auto said = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement);
    QCOMPARE(said.size(), announcements);
    if (!said.isEmpty())
        QCOMPARE(said[0].read().stamp->digest, BoardVersion::digest(start));
}

void tst_Table::crossedMoveWithAnotherBoardIsAnnounced()
{
    // A's move carries a version that crossed our last move, but its board lacks our move (A had
    // taken an older board after an entry): nobody asks, so we say what our board is, and the
    // announcements' order settles it.
    enter({A, Own});
    const Positions start = answer(A, BoardGeometry::startingLayout(), 1);
    m_table->drop({Pieces::White, 8}, Up); // version 2
    m_room->sent.clear();
    Positions theirs = start;
    theirs.at(Pieces::Black, 3) = {2295, 1635};
    m_table->received(A, move(Pieces::Black, 3, {2295, 1635}, BoardStamp{2, BoardVersion::digest(theirs)}),
                      Table::Addressed::ToRoom);

    QVERIFY(!m_table->waitingForAnswer());
    const QList<ScriptedRoom::Sent> said = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement);
    QCOMPARE(said.size(), 1);
    QCOMPARE(said.first().read().stamp, m_table->stamp());
}

// A moves the piece we just moved, to another place, and its stamp matches our board after it
// whether or not A had seen our move. A version no further on than our move's did not count it:
// we moved at once, and we say what our board is. Versions drift apart through faults, so A's
// may be behind ours although A's board held every move ours did.
void tst_Table::movesOfOnePieceAtOnceAreAnnounced_data()
{
    QTest::addColumn<int>("theirVersion"); // our move made version 4
    QTest::addColumn<PiecePlace>("theirPlace");
    QTest::addColumn<int>("announcements");
    const PiecePlace other{1215, 2175};
    QTest::newRow("the same version") << 4 << other << 1;
    QTest::newRow("a version behind ours") << 2 << other << 1;
    QTest::newRow("a version after ours: A saw our move") << 5 << other << 0;
    QTest::newRow("to where ours put it") << 4 << Up << 0;
}

void tst_Table::movesOfOnePieceAtOnceAreAnnounced()
{
    QFETCH(int, theirVersion);
    QFETCH(PiecePlace, theirPlace);
    enter({A, Own});
    answer(A, BoardGeometry::startingLayout(), 3);
    m_table->drop({Pieces::White, 8}, Up);
    m_room->sent.clear();
    Positions after = m_table->board();
    after.at(Pieces::White, 8) = theirPlace;

    m_table->received(A, move(Pieces::White, 8, theirPlace, BoardStamp{quint16(theirVersion), BoardVersion::digest(after)}),
                      Table::Addressed::ToRoom);

    const QList<ScriptedRoom::Sent> said = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Announcement);
    QTEST(int(said.size()), "announcements");
    if (!said.isEmpty())
        QCOMPARE(said.first().read().stamp, m_table->stamp());
    QVERIFY(m_room->sentTo(A, Kind::Request).isEmpty());
}

void tst_Table::newGameBeforeACut_data()
{
    QTest::addColumn<bool>("roomSawIt");
    QTest::newRow("the room never saw it: it goes again") << false;
    QTest::newRow("the room has it, and a move on it: it stands") << true;
}

// We start a new game, the link drops, and we enter again: the room's board either never saw it
// (it left as the link went down, or reached a room where nobody else was) or holds it.
void tst_Table::newGameBeforeACut()
{
    QFETCH(bool, roomSawIt);
    enter({A, Own});
    Positions old = BoardGeometry::startingLayout();
    old.at(Pieces::Black, 2) = {1215, 1650};
    old.at(Pieces::Black, 3) = {2295, 1635};
    old.at(Pieces::White, 9) = {2295, 2715};
    answer(A, old, 3);
    m_table->newGame();
    QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Positions).size(), 1);
    m_room->state = ChatState::Connecting;
    enterAgain({A, Own});
    m_room->sent.clear();

    Positions room = roomSawIt ? BoardGeometry::startingLayout() : old;
    if (roomSawIt)
        room.at(Pieces::Black, 3) = {2295, 1635};
    answer(A, room, 4);

    const auto newGames = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Positions);
    QCOMPARE(newGames.size(), roomSawIt ? 0 : 1);
    QCOMPARE(m_table->board(), roomSawIt ? room : BoardGeometry::startingLayout());
    if (!roomSawIt)
        QCOMPARE(newGames.first().read().positions, BoardGeometry::startingLayout());
}

QTEST_GUILESS_MAIN(tst_Table)
#include "tst_table.moc"
