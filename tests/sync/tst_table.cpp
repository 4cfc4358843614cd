#include "board/boardgeometry.h"
#include "scriptedroom.h"
#include "sync/table.h"
#include "virtualclock.h"

#include <QSignalSpy>
#include <QtTest>

using GameMessages::Received;
using Kind = GameMessages::Received::Kind;

Q_DECLARE_METATYPE(Turn)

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
    void refusedMoveWhileWaitingStaysBackAfterTheAnswer();
    void announcementOfABoardBehindOursIsAnswered();
    void requestWhileCatchingUpAgainIsAnsweredWithTheRoomsBoard();
    void crossedMoveWithAnotherBoardIsAnnounced();
    void newGameBeforeACut_data();
    void newGameBeforeACut();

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

    const Positions room = BoardGeometry::startingLayout();
    m_table->received(A, GameMessages::positionsMessage(room, BoardStamp{1, BoardVersion::digest(room)}),
                      Table::Addressed::ToUs);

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
    m_table->received(A, GameMessages::positionsMessage(room, BoardStamp{6, BoardVersion::digest(room)}),
                      Table::Addressed::ToUs);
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
    m_table->received(A, GameMessages::positionsMessage(room, BoardStamp{4, BoardVersion::digest(room)}),
                      Table::Addressed::ToUs);

    const QList<ScriptedRoom::Sent> answers = m_room->sentTo(B, Kind::Positions);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().read().positions, room);
}

void tst_Table::crossedMoveWithAnotherBoardIsAnnounced()
{
    // A's move carries a version that crossed our last move, but its board lacks our move (A had
    // taken an older board after an entry): nobody asks, so we say what our board is, and the
    // announcements' order settles it.
    enter({A, Own});
    const Positions start = BoardGeometry::startingLayout();
    m_table->received(A, GameMessages::positionsMessage(start, BoardStamp{1, BoardVersion::digest(start)}),
                      Table::Addressed::ToUs);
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
    m_table->received(A, GameMessages::positionsMessage(old, BoardStamp{3, BoardVersion::digest(old)}),
                      Table::Addressed::ToUs);
    m_table->newGame();
    QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::Positions).size(), 1);
    m_room->state = ChatState::Connecting;
    enterAgain({A, Own});
    m_room->sent.clear();

    Positions room = roomSawIt ? BoardGeometry::startingLayout() : old;
    if (roomSawIt)
        room.at(Pieces::Black, 3) = {2295, 1635};
    m_table->received(A, GameMessages::positionsMessage(room, BoardStamp{4, BoardVersion::digest(room)}),
                      Table::Addressed::ToUs);

    const auto newGames = m_room->sentTo(ParticipantRef::WholeRoom, Kind::Positions);
    QCOMPARE(newGames.size(), roomSawIt ? 0 : 1);
    QCOMPARE(m_table->board(), roomSawIt ? room : BoardGeometry::startingLayout());
    if (!roomSawIt)
        QCOMPARE(newGames.first().read().positions, BoardGeometry::startingLayout());
}

QTEST_GUILESS_MAIN(tst_Table)
#include "tst_table.moc"
