// Who plays which colour, and taking back the last move by agreement.
#include "sync/table.h"

#include "board/boardgeometry.h"
#include "sync/boardversion.h"
#include "room/data/chatcodes.h"
#include "sync/tableroom.h"

namespace {
// Whether a piece standing there lies on the 8 x 8 board rather than in a dead-piece area.
bool onBoard(PiecePlace place)
{
    const int centre = place.left + BoardGeometry::PieceTwips / 2;
    return centre < BoardGeometry::PictureLeft + BoardGeometry::BoardCells * BoardGeometry::CellTwips;
}
} // namespace

void Table::noteMove(std::optional<qint32> mover, const GameMessages::Move &move,
                     const Positions &boardBefore)
{
    // A run of moves by one member is one move: a jump, and the pieces it took off the board.
    if (!m_beforeLastMove || m_lastMover != mover) {
        m_beforeLastMove = boardBefore;
        m_lastMover = mover;
    }
    if (!mover)
        return;
    Seats seats = m_seats;
    const Seats::Move seat = seats.moved(*mover, move.colour, onBoard(move.place));
    setSeats(seats);
    if (seat == Seats::Move::Outsider && mover != m_room.ownMember())
        emit outsiderMoved(*mover, move.piece());
}

void Table::forgetLastMove()
{
    m_beforeLastMove.reset();
    m_lastMover.reset();
}

void Table::setSeats(const Seats &seats)
{
    if (seats == m_seats)
        return;
    m_seats = seats;
    emit seatsChanged();
}

// ---- Takeback by agreement ----

Table::TakebackAsk Table::askTakeback()
{
    const QString blocked = m_room.blockedReason();
    if (!blocked.isEmpty()) {
        emit notice(blocked);
        return TakebackAsk::Blocked;
    }
    const std::optional<qint16> state = m_room.connectionState();
    if (!state || *state != ChatState::Connected)
        return TakebackAsk::NotInRoom;
    const std::optional<qint32> own = m_room.ownMember();
    if (!own || !m_seats.plays(*own))
        return TakebackAsk::NotAPlayer;
    const std::optional<qint32> opponent = m_seats.opponentOf(*own);
    if (!opponent)
        return TakebackAsk::NoOpponent;
    if (!m_beforeLastMove)
        return TakebackAsk::NothingToTake;
    if (m_takebackAsked)
        return TakebackAsk::AlreadyAsked;
    const BoardStamp stamp = m_keeper.stampOfBoard();
    if (!m_room.send(ParticipantRef::WholeRoom, GameMessages::takebackRequest(stamp)))
        return TakebackAsk::NotSent;
    m_takebackAsked = TakebackRequest{*opponent, stamp};
    m_takebackWait->start(kTakebackWaitMs);
    return TakebackAsk::Sent;
}

void Table::takebackRequested(qint32 sender, BoardStamp stamp)
{
    // Every copy notes what a player asked of the other: only that player's answer to it is
    // read as a takeback to come.
    if (const std::optional<qint32> answerer = m_seats.opponentOf(sender))
        m_takebackSeen = TakebackSeen{*answerer, stamp};
    // Only the other player may ask: a watcher or a third member cannot ask for him, and a
    // copy that does not play is not asked.
    const std::optional<qint32> own = m_room.ownMember();
    if (!own || m_seats.opponentOf(*own) != sender)
        return;
    // A request is answered once: one asked again while our user decides, or after he did,
    // draws nothing more.
    const TakebackQuestion request{sender, stamp};
    const auto same = [&request](const std::optional<TakebackQuestion> &other) {
        return other && other->asker == request.asker && other->stamp == request.stamp;
    };
    if (same(m_takebackQuestion) || same(m_takebackReplied))
        return;
    if (!m_beforeLastMove || BoardVersion::digest(m_board) != stamp.digest) {
        // Our board is not the one the asker sees, or has nothing to take back: say so at once,
        // once for this board of ours, so that requests for other boards draw no line each.
        const BoardStamp ours = m_keeper.stampOfBoard();
        if (m_unableToldFor == ours)
            return;
        if (m_room.send(ParticipantRef::WholeRoom,
                        GameMessages::takebackAnswer(GameMessages::TakebackReply::Unable, stamp)))
            m_unableToldFor = ours;
        return;
    }
    m_takebackQuestion = TakebackQuestion{sender, stamp};
    m_takebackQuestionTimer->start(kTakebackQuestionMs);
    emit takebackAsked(sender);
}

bool Table::answerTakeback(bool agree)
{
    using GameMessages::TakebackReply;
    if (!m_takebackQuestion)
        return false;
    const TakebackQuestion question = *std::exchange(m_takebackQuestion, std::nullopt);
    m_takebackQuestionTimer->stop();
    m_takebackReplied = question;
    auto reply = [this, &question](TakebackReply reply) {
        return m_room.blockedReason().isEmpty() && m_room.mayPlay()
            && m_room.send(ParticipantRef::WholeRoom, GameMessages::takebackAnswer(reply, question.stamp));
    };
    if (!agree) {
        reply(TakebackReply::Declined);
        return true;
    }
    if (!m_beforeLastMove || BoardVersion::digest(m_board) != question.stamp.digest) {
        reply(TakebackReply::Unable);
        emit notice(tr("The board has changed since the other player asked, so nothing was taken "
                       "back."));
        return true;
    }
    const QString blocked = m_room.blockedReason();
    if (!blocked.isEmpty()) {
        emit notice(blocked);
        return true;
    }
    // The answer goes first: copies that know it read the positions after it as the takeback.
    if (!reply(TakebackReply::Agreed))
        return true;
    const Positions before = m_board;
    const Positions back = *m_beforeLastMove;
    takeBackTo(back);
    // As positions to the whole room, as a new game goes: copies that know no takeback follow.
    if (sendBoardToRoom()) {
        m_boardBeforeNewGame = before;
        m_crownsBeforeNewGame = m_crowns;
        m_takebackSent = true;
    }
    return true;
}

void Table::takebackReplied(qint32 sender, GameMessages::TakebackReply reply, BoardStamp asked)
{
    // Only the asked player's answer to a request that was made counts: to ours, or to the one
    // this copy saw the other player make. An answer nobody asked for changes nothing on any
    // copy, and nobody answers for the player asked.
    const bool ours = m_takebackAsked && m_takebackAsked->opponent == sender && m_takebackAsked->stamp == asked;
    const bool seen = m_takebackSeen && m_takebackSeen->answerer == sender && m_takebackSeen->stamp == asked;
    if (!ours && !seen)
        return;
    m_takebackSeen.reset(); // answered
    // On every copy: the positions a player sends after agreeing are his takeback.
    if (reply == GameMessages::TakebackReply::Agreed && m_seats.plays(sender))
        m_takebackFrom = sender;
    if (!ours)
        return;
    m_takebackAsked.reset();
    m_takebackWait->stop();
    emit takebackAnswered(sender, reply);
}

void Table::takeBackTo(const Positions &positions)
{
    // Whoever made the move taken back is to move again.
    const std::optional<qint32> lastMover = m_lastMover;
    const std::optional<qint32> own = m_room.ownMember();
    // The room's board is this one now: a move of ours from before it is not to be sent again
    // after a lost link or a netsplit.
    m_ownMoves.clear();
    applyPositions(positions);
    forgetLastMove();
    if (lastMover && lastMover == own)
        setTurn(Turn::Yours);
    else if (lastMover && own && m_seats.plays(*own))
        setTurn(Turn::Theirs);
}

void Table::closeTakebackQuestion()
{
    m_takebackQuestionTimer->stop();
    if (m_takebackQuestion) {
        m_takebackQuestion.reset();
        emit takebackQuestionClosed();
    }
}
