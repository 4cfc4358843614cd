// What one copy's game core takes from other members, and what it will not: game data sent to it
// alone, takeback messages nobody asked for or asked again and again, another member's move of a
// king off the board.
#include "board/boardgeometry.h"
#include "scriptedroom.h"
#include "sync/boardversion.h"
#include "sync/table.h"
#include "virtualclock.h"

#include <QSignalSpy>
#include <QtTest>

using Kind = GameMessages::Received::Kind;
using Reply = GameMessages::TakebackReply;

Q_DECLARE_METATYPE(PiecePlace)

class tst_TableFromOthers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dataToUsAlone_data();
    void dataToUsAlone();
    void unableIsToldOncePerBoard();
    void requestIsAnsweredOnce();
    void answerCountsOnlyForARequestMade_data();
    void answerCountsOnlyForARequestMade();
    void kingAnotherMemberMoves_data();
    void kingAnotherMemberMoves();

private:
    static constexpr qint32 Own = 1, A = 11, B = 12;
    static constexpr PiecePlace BlackOn{1755, 2175}; // black 9 one row on
    static constexpr PiecePlace WhiteUp{1755, 2715}; // white 8 one row up
    static constexpr PiecePlace Dead{4500, 600};     // in the dead-piece strip

    // In a room with A and B, the board from B.
    void enter();
    void moveBy(qint32 member, Pieces::Colour colour, int index, PiecePlace place)
    {
        if (member == Own)
            m_table->drop({colour, index}, place);
        else
            m_table->received(member, GameMessages::moveMessage(colour, qint16(index), place.left, place.top),
                              Table::Addressed::ToRoom);
    }
    // We play black, A white; A's move is the last.
    void playOneMoveEach()
    {
        enter();
        moveBy(Own, Pieces::Black, 9, BlackOn);
        moveBy(A, Pieces::White, 8, WhiteUp);
        m_room->sent.clear();
    }
    BoardStamp ourBoard() const { return {42, BoardVersion::digest(m_table->board())}; }

    ScriptedRoom *m_room = nullptr;
    VirtualClock *m_clock = nullptr;
    Table *m_table = nullptr;
};

void tst_TableFromOthers::init()
{
    m_room = new ScriptedRoom;
    m_clock = new VirtualClock;
    m_table = new Table(*m_room, *m_clock);
    m_table->setUpBoard();
}

void tst_TableFromOthers::cleanup()
{
    delete m_table;
    delete m_clock;
    delete m_room;
}

void tst_TableFromOthers::enter()
{
    m_table->userEntry();
    m_table->entryReset();
    for (qint32 m : {A, B, Own})
        m_table->memberJoined(m);
    m_table->roomEntered(3);
    const Positions start = BoardGeometry::startingLayout();
    m_table->received(B, GameMessages::positionsMessage(start, BoardStamp{0, BoardVersion::digest(start)}),
                      Table::Addressed::ToUs);
    QVERIFY(!m_table->waitingForAnswer());
}

// A watcher (A) sends us alone what only counts for the whole room: it acts only when the room
// got it too. A copy whose chat control cannot tell the address (Unknown) takes it as before.
void tst_TableFromOthers::dataToUsAlone_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("addressed");
    QTest::addColumn<bool>("counts");
    const int room = int(Table::Addressed::ToRoom), us = int(Table::Addressed::ToUs),
              unknown = int(Table::Addressed::Unknown);
    for (const char *what : {"move", "crown", "announcement", "takeback request", "takeback answer"}) {
        QTest::addRow("%s to the room", what) << QString::fromLatin1(what) << room << true;
        QTest::addRow("%s to us alone", what) << QString::fromLatin1(what) << us << false;
        QTest::addRow("%s, address unknown", what) << QString::fromLatin1(what) << unknown << true;
    }
}

void tst_TableFromOthers::dataToUsAlone()
{
    QFETCH(QString, what);
    QFETCH(int, addressed);
    QFETCH(bool, counts);
    // We play black against B; A watches.
    enter();
    moveBy(Own, Pieces::Black, 9, BlackOn);
    moveBy(B, Pieces::White, 8, WhiteUp);
    const qint32 sender = what.startsWith(QLatin1String("takeback")) ? B : A;
    if (what == QLatin1String("takeback answer"))
        QCOMPARE(m_table->askTakeback(), Table::TakebackAsk::Sent);
    const BoardStamp asked = m_room->sent.isEmpty() ? BoardStamp{} : *m_room->sent.last().read().stamp;
    m_room->sent.clear();
    const Positions board = m_table->board();
    const Seats seats = m_table->seats();
    const Turn turn = m_table->turn();
    QSignalSpy takebackAsked(m_table, &Table::takebackAsked);
    QSignalSpy takebackAnswered(m_table, &Table::takebackAnswered);

    DataValue data;
    if (what == QLatin1String("move"))
        data = GameMessages::moveMessage(Pieces::White, 9, 2295, 2715);
    else if (what == QLatin1String("crown"))
        data = GameMessages::crownMessage({Pieces::White, 8}, true);
    else if (what == QLatin1String("announcement"))
        data = GameMessages::announcement({900, 1});
    else if (what == QLatin1String("takeback request"))
        data = GameMessages::takebackRequest(ourBoard());
    else
        data = GameMessages::takebackAnswer(Reply::Agreed, asked);
    m_table->received(sender, data, Table::Addressed(addressed));

    bool acted = false;
    if (what == QLatin1String("move")) {
        acted = m_table->board() != board;
        // A watcher's move seen by us alone: no seat, no turn, nothing else either.
        if (!acted) {
            QCOMPARE(m_table->seats(), seats);
            QCOMPARE(m_table->turn(), turn);
        }
    } else if (what == QLatin1String("crown")) {
        acted = m_table->crowns().has({Pieces::White, 8});
    } else if (what == QLatin1String("announcement")) {
        acted = m_room->sentTo(A, Kind::Request).size() == 1;
    } else if (what == QLatin1String("takeback request")) {
        acted = takebackAsked.size() == 1;
    } else {
        acted = takebackAnswered.size() == 1;
    }
    QCOMPARE(acted, counts);
    if (!counts)
        QVERIFY(m_room->sent.isEmpty()); // and nothing goes out for it
}

// A player sends requests to take back for boards other than ours, one after another: the room
// hears "unable" once for our board, not once for each request; once our board has moved on, the
// next such request is told again.
void tst_TableFromOthers::unableIsToldOncePerBoard()
{
    playOneMoveEach();
    for (quint16 i = 1; i <= 20; ++i)
        m_table->received(A, GameMessages::takebackRequest({i, quint16(ourBoard().digest ^ i)}),
                          Table::Addressed::ToRoom);
    const auto answers = m_room->sentTo(ParticipantRef::WholeRoom, Kind::TakebackAnswer);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].read().reply, Reply::Unable);
    QCOMPARE(*answers[0].read().stamp, (BoardStamp{1, quint16(ourBoard().digest ^ 1)}));

    moveBy(A, Pieces::White, 9, {2295, 2715});
    m_table->received(A, GameMessages::takebackRequest({30, quint16(ourBoard().digest ^ 1)}),
                      Table::Addressed::ToRoom);
    m_table->received(A, GameMessages::takebackRequest({31, quint16(ourBoard().digest ^ 2)}),
                      Table::Addressed::ToRoom);
    QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::TakebackAnswer).size(), 2);
}

// The same request again, while our user is asked and after he answered, asks him nothing more
// and draws no second answer; a request for the board that the question closed on unanswered
// asks him again.
void tst_TableFromOthers::requestIsAnsweredOnce()
{
    playOneMoveEach();
    QSignalSpy asked(m_table, &Table::takebackAsked);
    const BoardStamp stamp = ourBoard();
    m_table->received(A, GameMessages::takebackRequest(stamp), Table::Addressed::ToRoom);
    m_table->received(A, GameMessages::takebackRequest(stamp), Table::Addressed::ToRoom);
    QCOMPARE(asked.size(), 1);
    QVERIFY(m_table->answerTakeback(false));
    for (int i = 0; i < 5; ++i)
        m_table->received(A, GameMessages::takebackRequest(stamp), Table::Addressed::ToRoom);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(m_room->sentTo(ParticipantRef::WholeRoom, Kind::TakebackAnswer).size(), 1);

    // Asked for the same move under another version: a request of its own.
    const BoardStamp again{quint16(stamp.version + 1), stamp.digest};
    m_table->received(A, GameMessages::takebackRequest(again), Table::Addressed::ToRoom);
    QCOMPARE(asked.size(), 2);
    m_clock->advance(Table::kTakebackQuestionMs); // our user says nothing
    m_table->received(A, GameMessages::takebackRequest(again), Table::Addressed::ToRoom);
    QCOMPARE(asked.size(), 3);
}

// Positions to the room after "agreed" are a takeback (the players stay) only after the asked
// player agreed to a request that was made; otherwise they are a new game, on every copy alike.
void tst_TableFromOthers::answerCountsOnlyForARequestMade_data()
{
    QTest::addColumn<bool>("weWatch");   // A plays black, B white; else we play black, A white
    QTest::addColumn<QString>("request"); // who asked: "none", or "A"/"B"
    QTest::addColumn<qint32>("answerer");
    QTest::addColumn<bool>("sameStamp");
    QTest::addColumn<bool>("takeback");
    QTest::newRow("watching: B agrees to A's request") << true << "A" << B << true << true;
    QTest::newRow("watching: B agrees, nobody asked") << true << "none" << B << true << false;
    QTest::newRow("watching: B agrees to another request") << true << "A" << B << false << false;
    QTest::newRow("watching: A agrees to his own request") << true << "A" << A << true << false;
    QTest::newRow("playing: A agrees, nobody asked") << false << "none" << A << true << false;
    QTest::newRow("playing: A agrees to our request") << false << "own" << A << true << true;
}

void tst_TableFromOthers::answerCountsOnlyForARequestMade()
{
    QFETCH(bool, weWatch);
    QFETCH(QString, request);
    QFETCH(qint32, answerer);
    QFETCH(bool, sameStamp);
    enter();
    const Positions start = m_table->board();
    moveBy(weWatch ? A : Own, Pieces::Black, 9, BlackOn);
    moveBy(weWatch ? B : A, Pieces::White, 8, WhiteUp);
    const Seats seats = m_table->seats();
    QVERIFY(seats.player(Pieces::Black) && seats.player(Pieces::White));

    BoardStamp stamp = ourBoard();
    if (request == QLatin1String("own")) {
        QCOMPARE(m_table->askTakeback(), Table::TakebackAsk::Sent);
        stamp = *m_room->sent.last().read().stamp;
    } else if (request != QLatin1String("none")) {
        m_table->received(request == QLatin1String("A") ? A : B, GameMessages::takebackRequest(stamp),
                          Table::Addressed::ToRoom);
    }
    if (!sameStamp)
        stamp.digest ^= 1;
    m_table->received(answerer, GameMessages::takebackAnswer(Reply::Agreed, stamp), Table::Addressed::ToRoom);
    Positions back = start;
    back.at(Pieces::Black, 9) = BlackOn;
    m_table->received(answerer, GameMessages::positionsMessage(back), Table::Addressed::ToRoom);

    QCOMPARE(m_table->board(), back);
    QFETCH(bool, takeback);
    QCOMPARE(m_table->seats() == seats, takeback);
    QCOMPARE(m_table->seats().anyTaken(), takeback);
}

// A king moved by another member: into the dead-piece strip it is no king on the copies that
// receive the move, whoever crowned it; on the board it stays one.
void tst_TableFromOthers::kingAnotherMemberMoves_data()
{
    QTest::addColumn<bool>("crownedHere");
    QTest::addColumn<PiecePlace>("to");
    QTest::addColumn<bool>("crowned");
    QTest::newRow("crowned here, taken off by A") << true << Dead << false;
    QTest::newRow("crowned by B, taken off by A") << false << Dead << false;
    QTest::newRow("crowned by B, moved on the board by A") << false << PiecePlace{1215, 2715} << true;
}

void tst_TableFromOthers::kingAnotherMemberMoves()
{
    QFETCH(bool, crownedHere);
    QFETCH(PiecePlace, to);
    const Pieces::Piece king{Pieces::White, 8};
    enter();
    if (crownedHere)
        QCOMPARE(m_table->crown(king, true), Table::Drop::Sent);
    else
        m_table->received(B, GameMessages::crownMessage(king, true), Table::Addressed::ToRoom);
    QVERIFY(m_table->crowns().has(king));
    QSignalSpy crownedSpy(m_table, &Table::crowned);

    m_table->received(A, GameMessages::moveMessage(king.colour, qint16(king.index), to.left, to.top),
                      Table::Addressed::ToRoom);

    QCOMPARE(m_table->board().at(king.colour, king.index), to);
    QFETCH(bool, crowned);
    QCOMPARE(m_table->crowns().has(king), crowned);
    QCOMPARE(crownedSpy.size(), crowned ? 0 : 1); // the window takes the crown off the piece
    if (!crowned)
        QCOMPARE(crownedSpy[0][1].toBool(), false);
}

QTEST_GUILESS_MAIN(tst_TableFromOthers)
#include "tst_tablefromothers.moc"
