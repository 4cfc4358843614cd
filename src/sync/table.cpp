#include "sync/table.h"

#include "board/boardgeometry.h"
#include "room/data/chatcodes.h"
#include "sync/boardversion.h"
#include "sync/tableroom.h"

Table::Table(TableRoom &room, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_room(room)
    , m_keeper(room, clock,
               {[this] { return m_board; }, [this](const GameMessages::Move &move) { place(move); },
                [this](const GameMessages::Move &move) {
                    // A move the room's other side missed: it reached ours, so a refusal of the
                    // copy sent now takes nothing back.
                    m_sentMoves.forget(move);
                    sendMove(move.colour, qint16(move.index), move.place);
                },
                [this] { return m_crowns; },
                [this](Pieces::Piece piece, bool crowned) { setCrown(piece, crowned); },
                [this](Pieces::Piece piece, bool crowned) {
                    // As with a move: the first copy reached the room, a refusal of this one
                    // undoes nothing.
                    m_resentCrowns.insert(Pieces::slotOf(piece));
                    sendCrown(piece, crowned);
                },
                [this](const GameMessages::Move &move) { return ownMoveStands(move); }})
{
    connect(&m_keeper, &BoardKeeper::notice, this, &Table::notice);
    connect(&m_keeper, &BoardKeeper::caughtUp, this, &Table::settleOwnMoves);
    m_takebackWait = clock.timer([this] {
        // The other player said nothing within the wait: nothing is taken back.
        const TakebackRequest asked = *std::exchange(m_takebackAsked, std::nullopt);
        emit takebackAnswered(asked.opponent, std::nullopt);
    });
    m_takebackQuestionTimer = clock.timer([this] { closeTakebackQuestion(); });
}

namespace {
// Our moves of one piece that a returning copy checks against the room's board.
constexpr int kMaxOwnChain = 8;
// Members whose requests wait for our moves to settle; more are not answered.
constexpr size_t kMaxDeferredRequests = 64;

using Pieces::slotOf;
} // namespace

void Table::setPlace(const GameMessages::Move &move)
{
    m_state.move(move.piece(), move.place, 0);
    m_board = m_state.positions();
}

void Table::place(const GameMessages::Move &move)
{
    setPlace(move);
    emit placed(move.piece(), move.place);
    if (!BoardGeometry::standsOnBoard(move.place.left, move.place.top))
        setCrown(move.piece(), false);
}

void Table::movePiece(const GameMessages::Move &move, std::optional<qint32> member)
{
    const PiecePlace from = m_board.at(move.colour, move.index);
    place(move);
    emit pieceMoved(move.piece(), from, move.place, member);
}

void Table::setTurn(Turn turn)
{
    m_turn = turn;
    emit turnChanged(turn);
}

void Table::applyPositions(const Positions &positions)
{
    // A board laid out anew has no last move to take back; one that only confirms ours (an
    // answer after a stamp made us ask) keeps it.
    if (positions != m_board)
        forgetLastMove();
    m_state.open(positions, m_crowns, 0);
    m_board = m_state.positions();
    for (Pieces::Colour colour : {Pieces::Black, Pieces::White})
        for (int i = 0; i < Pieces::PerColour; ++i)
            emit placed({colour, i}, m_board.at(colour, i));
    applyCrowns(m_crowns); // those now off the board go
    // The last move stays shown while the board still has it.
    if (m_lastMove && m_board.at(m_lastMove->piece.colour, m_lastMove->piece.index) != m_lastMove->to)
        setLastMove(std::nullopt);
}

void Table::setUpBoard()
{
    applyCrowns({});
    setLastMove(std::nullopt);
    applyPositions(BoardGeometry::startingLayout());
    emit boardLaidOut(m_board, true, std::nullopt);
}

Table::Drop Table::drop(Pieces::Piece piece, PiecePlace place)
{
    // A move into a room that blocks game data would never arrive: the piece stays.
    const QString blocked = m_room.blockedReason();
    if (!blocked.isEmpty()) {
        emit notice(blocked);
        return Drop::Blocked;
    }
    const Positions boardBefore = m_board;
    const PiecePlace from = m_board.at(piece.colour, piece.index);
    const Turn turnBefore = m_turn;
    // The board holds the move before it leaves: the stamp is of the board after it.
    setPlace({piece.colour, piece.index, place});
    // A king taken off the board is no king; the stamp is of the board without its crown.
    if (!BoardGeometry::standsOnBoard(place.left, place.top))
        setCrown(piece, false);
    const std::optional<BoardStamp> stamp = sendStampedMove(piece.colour, qint16(piece.index), place);
    const bool sent = stamp.has_value();
    emit placed(piece, place);
    setLastMove(LastMove{piece, from, place});
    emit pieceMoved(piece, from, place, std::nullopt);
    const GameMessages::Move move{piece.colour, piece.index, place};
    noteMove(m_room.ownMember(), move, boardBefore);
    if (m_inStay) {
        // The room's board shows the piece at one of the places our moves took it from, or
        // where the last one put it.
        OwnMove &own = m_ownMoves[slotOf(piece)];
        if (own.before.size() >= kMaxOwnChain)
            own.before.removeFirst();
        own.before.append(from);
        own.move = move;
        own.offline = own.offline || !sent;
        own.left = sent;
    }
    if (!sent)
        return Drop::Placed;
    m_sentMoves.add({move, from, turnBefore, stamp});
    return Drop::Sent;
}

bool Table::sendMove(qint16 colour, qint16 index, PiecePlace place)
{
    return sendStampedMove(colour, index, place).has_value();
}

std::optional<BoardStamp> Table::sendStampedMove(qint16 colour, qint16 index, PiecePlace place)
{
    if (!m_room.mayPlay())
        return std::nullopt;
    const BoardStamp stamp = m_keeper.stampForOwnMove();
    const DataValue move = GameMessages::moveMessage(colour, index, place.left, place.top, stamp, m_crowns);
    if (!m_room.send(ParticipantRef::WholeRoom, move))
        return std::nullopt;
    if (Pieces::isIndex(index))
        m_keeper.ownMoveSent({Pieces::colourOf(colour), index, place});
    setTurn(Turn::Theirs);
    return stamp;
}

bool Table::sendBoardToRoom()
{
    // An unasked positions message: every copy lays out its board from it. Its stamp puts it
    // ahead of every board of the game before (see BoardVersion::newGame), and its crowns (a
    // saved game continued may have kings) follow the stamp; older copies lay out the places
    // alone.
    if (!m_room.send(ParticipantRef::WholeRoom,
                     GameMessages::positionsMessage(m_board, m_keeper.stampForNewGame(), m_crowns)))
        return false;
    m_keeper.newGameSent();
    return true;
}

void Table::newGame()
{
    layOut(BoardGeometry::startingLayout());
}

void Table::continueGame(const Positions &places, Turn turn, Crowns crowns)
{
    if (layOut(places, crowns))
        setTurn(turn);
}

bool Table::layOut(const Positions &places, Crowns crowns)
{
    // As with a drop: a new game that could not reach the room would leave this board alone.
    const QString blocked = m_room.blockedReason();
    if (!blocked.isEmpty()) {
        emit notice(blocked);
        return false;
    }
    const Positions before = m_board;
    const Crowns crownsBefore = m_crowns;
    applyCrowns({});
    setLastMove(std::nullopt);
    applyPositions(places);
    applyCrowns(crowns);
    m_ownCrowns.clear();
    forgetLastMove();
    setSeats(Seats{});
    emit boardLaidOut(m_board, true, std::nullopt);
    if (!m_room.mayPlay())
        return true;
    if (sendBoardToRoom()) {
        m_boardBeforeNewGame = before;
        m_crownsBeforeNewGame = crownsBefore;
        m_takebackSent = false;
        if (m_inStay) {
            // What we moved before it is over; the new game itself is kept like a move.
            for (const auto &[slot, own] : std::exchange(m_ownMoves, {}))
                if (own.offline)
                    tellTakenBack(own.move);
            m_ownNewGame = before;
        }
    }
    return true;
}

void Table::userEntry()
{
    m_inStay = false;
    m_backInStay = false;
    m_ownNewGame.reset();
    m_ownMoves.clear();
    m_ownCrowns.clear();
    m_deferredRequests.clear();
    m_keeper.userEntry();
    setSeats(Seats{});
}

void Table::settleOwnMoves()
{
    // Those who asked meanwhile get the room's board first, and our moves after it as moves
    // (the same connection keeps the order): an answer that held them would keep a move the
    // server then refuses. Without an answer our board is all there is, our moves on it: they
    // get it once those that cannot leave (the room refuses game data) are taken back.
    const bool answered = m_keeper.answeredThisEntry();
    const auto answerThoseWhoAsked = [this] {
        for (qint32 requester : std::exchange(m_deferredRequests, {}))
            m_keeper.requestReceived(requester, false);
    };
    if (answered)
        answerThoseWhoAsked();
    // Without one it is kept: an answer that comes late still tells whether the room saw it.
    if (const std::optional<Positions> before
        = answered ? std::exchange(m_ownNewGame, std::nullopt) : std::nullopt) {
        // Our new game, which no member has followed yet: the room's board may lack it (it left
        // as the link went down, or reached a room where nobody else was). A board nearer the
        // game before it than the new game with our moves since never saw it: it goes again.
        Positions ours = BoardGeometry::startingLayout();
        for (const auto &[slot, own] : m_ownMoves)
            ours.at(own.move.colour, own.move.index) = own.move.place;
        const auto apart = [](const Positions &a, const Positions &b) {
            int pieces = 0;
            for (Pieces::Colour colour : {Pieces::Black, Pieces::White})
                for (int i = 0; i < Pieces::PerColour; ++i)
                    pieces += a.at(colour, i) == b.at(colour, i) ? 0 : 1;
            return pieces;
        };
        if (apart(m_board, *before) < apart(m_board, ours)) {
            setUpBoard();
            if (sendBoardToRoom())
                m_ownNewGame = *before;
        }
    }
    const std::map<int, OwnMove> moves = std::exchange(m_ownMoves, {});
    for (const auto &[slot, own] : moves) {
        const PiecePlace now = m_board.at(own.move.colour, own.move.index);
        if (now == own.move.place && (answered || !own.offline || own.left)) {
            // The room has it, or the side of a split we came back to does: it stays ours until
            // another member moves the piece, so that a heal still sends it to the other side.
            m_ownMoves[slot] = {own.move, own.before, false};
            continue;
        }
        if (own.before.contains(now) || now == own.move.place) {
            // The room never saw the last of them: it goes now, or, when it cannot leave (the
            // room refuses game data), it is taken back to where the room saw the piece last.
            const PiecePlace roomPlace = own.before.contains(now) ? now : own.before.first();
            const Turn turnBefore = m_turn;
            const bool crownedBefore = m_crowns.has(own.move.piece());
            // Stamped with it: a piece taken to the dead-piece strip loses its crown, as on every
            // board that applies the move.
            setPlace(own.move);
            setCrown(own.move.piece(), crownedBefore);
            if (const std::optional<BoardStamp> stamp
                = sendStampedMove(own.move.colour, qint16(own.move.index), own.move.place)) {
                emit placed(own.move.piece(), own.move.place);
                emit pieceMoved(own.move.piece(), now, own.move.place, std::nullopt);
                // Without the room's board, where the room saw the piece last is not known: a
                // late answer may still show it at any place our moves took it from.
                m_ownMoves[slot] = {own.move, answered ? QVector<PiecePlace>{roomPlace} : own.before, false};
                // A move that left before, in the room, may have reached it then.
                m_sentMoves.add({own.move, roomPlace, turnBefore, stamp, own.offline && !own.left});
            } else {
                place({own.move.colour, own.move.index, roomPlace});
                setCrown(own.move.piece(), crownedBefore);
                emit pieceMoved(own.move.piece(), now, roomPlace, std::nullopt);
                tellTakenBack(own.move);
            }
            continue;
        }
        if (own.offline)
            tellTakenBack(own.move);
    }
    if (!answered) {
        answerThoseWhoAsked();
        emit nobodySentBoard();
    }
}

void Table::tellTakenBack(const GameMessages::Move &move)
{
    emit notice(tr("Your move of %1 %2, made while the link was down, was taken back: the piece "
                   "has moved since.")
                    .arg(move.colour == Pieces::Black ? tr("black") : tr("white"))
                    .arg(move.index));
}

void Table::entryReset()
{
    m_catchUp.EntryReset();
    m_keeper.entryReset();
    // What left before the entry is refused no more: the server answers each line on the
    // connection it came by, before what it says of the entry.
    m_sentMoves.clear();
    // The members are counted anew, under new numbers: only our own seat is still known, and
    // no request to take back is still to be answered.
    Seats seats = m_seats;
    seats.keepOnly(m_room.ownMember());
    setSeats(seats);
    m_takebackFrom.reset();
    m_takebackSeen.reset();
    m_takebackReplied.reset();
    closeTakebackQuestion();
    if (m_takebackAsked) {
        m_takebackWait->stop();
        const TakebackRequest asked = *std::exchange(m_takebackAsked, std::nullopt);
        emit takebackAnswered(asked.opponent, std::nullopt);
    }
}

void Table::memberJoined(qint32 member)
{
    m_catchUp.ParticipantAdded(member);
    m_keeper.memberJoined(member);
}

void Table::memberLeft(qint32 member)
{
    m_deferredRequests.erase(member);
    m_keeper.memberLeft(member);
    Seats seats = m_seats;
    seats.memberLeft(member);
    setSeats(seats);
    if (m_takebackFrom == member)
        m_takebackFrom.reset();
    if (m_takebackSeen && m_takebackSeen->answerer == member)
        m_takebackSeen.reset();
    if (m_takebackQuestion && m_takebackQuestion->asker == member)
        closeTakebackQuestion();
    if (m_takebackAsked && m_takebackAsked->opponent == member) {
        m_takebackWait->stop();
        m_takebackAsked.reset();
        emit takebackAnswered(member, std::nullopt);
    }
}

void Table::roomEntered(std::optional<qint32> memberCount)
{
    m_backInStay = std::exchange(m_inStay, true);
    const std::optional<qint32> target = m_catchUp.RoomEntered(memberCount, m_room.ownMember());
    if (target && m_room.send(*target, GameMessages::positionsRequest())) {
        m_keeper.requestSent(*target);
        emit waitingForBoard(true); // until the answer comes
    } else {
        emit waitingForBoard(false);
        m_keeper.nobodyToAsk();
        settleOwnMoves(); // nobody to ask: our board stands
    }
}

void Table::received(qint32 sender, const DataValue &data, Addressed addressed)
{
    using GameMessages::Received;
    const Received received = GameMessages::classify(data);
    const bool toWholeRoom = addressed == Addressed::ToRoom;
    // Sent to us alone, game data is a request for our board or an answer to ours (positions,
    // checked below), nothing else: a move, a crown, an announcement or a takeback message that
    // only we received would set this board, its players or our user's questions apart from the
    // room's. A chat control that cannot tell (Unknown) is taken at its word, as always.
    if (addressed == Addressed::ToUs && received.kind != Received::Kind::Positions
        && received.kind != Received::Kind::Request)
        return;
    switch (received.kind) {
    case Received::Kind::Move: {
        // The room's order decides from here; a move of ours that never left is overtaken.
        // A member moved on from our new game; or, while we catch up after an entry again, it
        // may have moved on a board that never saw the game: the room's board, once it comes,
        // tells which (settleOwnMoves).
        if (!m_keeper.catchingUp())
            m_ownNewGame.reset();
        m_sentMoves.overtaken(received.move.piece());
        if (const auto own = m_ownMoves.find(slotOf(received.move.piece())); own != m_ownMoves.end()) {
            if (own->second.offline)
                tellTakenBack(own->second.move);
            m_ownMoves.erase(own);
        }
        {
            const Positions boardBefore = m_board;
            const PiecePlace from = m_board.at(received.move.colour, received.move.index);
            movePiece(received.move, sender);
            setLastMove(LastMove{received.move.piece(), from, received.move.place});
            setTurn(Turn::Yours);
            m_keeper.moveApplied(sender, received.move, comparable(received));
            emit moveArrived(sender, received.move.piece());
            if (m_takebackFrom == sender)
                m_takebackFrom.reset(); // his takeback's positions are not coming
            noteMove(sender, received.move, boardBefore);
        }
        break;
    }
    case Received::Kind::Positions:
        // Positions to the room lay out every board (a new game). Sent to us alone, they are an
        // answer only from a member we asked; others would set our board, and our stamp, apart
        // from the room's.
        if (addressed == Addressed::ToUs && !m_keeper.expectsAnswerFrom(sender))
            break;
        if (!toWholeRoom && received.fromNobody && m_keeper.passesOverAnswerFromNobody())
            break;
        if (toWholeRoom) {
            m_ownNewGame.reset();
            // A new game: what we moved before it is over, on every board.
            for (const auto &[slot, own] : std::exchange(m_ownMoves, {}))
                if (own.offline)
                    tellTakenBack(own.move);
        }
        // Crowns come with the positions of a copy that knows them. A new game from one that
        // does not has none; an answer from one leaves ours, which it cannot tell, and so does a
        // takeback: the move taken back crowned nothing.
        {
            const bool takeback = toWholeRoom && m_takebackFrom == sender;
            if (toWholeRoom) {
                m_ownCrowns.clear();
                setLastMove(std::nullopt);
            }
            const Crowns crowns = received.crowns     ? *received.crowns
                : (toWholeRoom && !takeback)          ? Crowns{}
                                                      : m_crowns;
            if (takeback) {
                // The takeback a player agreed to: the game goes on with the same players.
                m_takebackFrom.reset();
                takeBackTo(received.positions);
            } else {
                applyPositions(received.positions);
                if (toWholeRoom) {
                    forgetLastMove();
                    setSeats(Seats{});
                }
            }
            applyCrowns(crowns);
        }
        m_keeper.positionsApplied(received.stamp, toWholeRoom);
        emit boardLaidOut(m_board, toWholeRoom, sender);
        emit waitingForBoard(false); // the entry is through
        break;
    case Received::Kind::Request:
        if (!toWholeRoom && m_keeper.catchingUp() && (m_backInStay || !m_ownMoves.empty())) {
            // Back in the room, our board may hold moves the room has not seen, and lacks those
            // made while we were out: it is answered once the room's board came and our moves
            // are settled, so that the asker gets the room's board and our moves reach the room
            // as moves, not inside an answer.
            if (m_deferredRequests.size() < kMaxDeferredRequests)
                m_deferredRequests.insert(sender);
            break;
        }
        // Answered through the keeper, which keeps a flood of requests from delaying our moves.
        m_keeper.requestReceived(sender, toWholeRoom);
        emit waitingForBoard(false);
        break;
    case Received::Kind::Announcement:
        m_keeper.announced(sender, *comparable(received));
        break;
    case Received::Kind::Crown:
        m_ownCrowns.erase(slotOf(received.move.piece())); // the room's order decides from here
        setCrown(received.move.piece(), received.crowned);
        m_keeper.crownApplied(sender, received.move.piece(), received.crowned, comparable(received));
        break;
    case Received::Kind::TakebackRequest:
        takebackRequested(sender, *received.stamp);
        break;
    case Received::Kind::TakebackAnswer:
        takebackReplied(sender, received.reply, *received.stamp);
        break;
    case Received::Kind::Ignored:
        break;
    }
}
