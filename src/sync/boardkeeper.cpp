#include "sync/boardkeeper.h"

#include "room/data/chatcodes.h"
#include "sync/tableroom.h"

#include <algorithm>

BoardKeeper::BoardKeeper(TableRoom &room, Clock &clock, Board board, QObject *parent)
    : QObject(parent)
    , m_room(room)
    , m_clock(clock)
    , m_board(std::move(board))
    , m_answerTimer(clock.timer([this] { onAnswerTimeout(); }))
    , m_retryTimer(clock.timer([this] { onRetry(); }))
    , m_answersDueTimer(clock.timer([this] { onAnswersDue(); }))
    , m_replyTimer(clock.timer([this] { replyToAnnouncement(); }))
{
}

void BoardKeeper::entryReset()
{
    m_answered.clear();
    m_answersDueTimer->stop();
    m_replyTimer->stop();
    m_lastReplyMs = -1;
    m_announcedWhileWaiting.reset();
    m_resync.reset();
    m_answerTimer->stop();
    m_catchingUp = false;
    m_lateCatchUp = false;
    m_answeredThisEntry = false;
    m_split = false;
    m_healOwed = false;
    m_announceOwed = false;
    m_newGameDuringSplit = false;
    m_resendAtHeal.clear();
    m_lastOwnMove.reset();
    m_lastOwnVersion.reset();
    m_lastOwnCrown.reset();
    m_resendCrownsAtHeal.clear();
    m_answeredVersion.reset();
    clearRefused();
}

void BoardKeeper::memberJoined(qint32 member)
{
    m_resync.memberAdded(member);
}

void BoardKeeper::memberLeft(qint32 member)
{
    m_resync.memberRemoved(member);
    m_answered.remove(member);
    if (m_announcedWhileWaiting && m_announcedWhileWaiting->sender == member)
        m_announcedWhileWaiting.reset();
    // The sender of an announcement we asked left (its link went down, or a split took it
    // away): it answers no more, and the wait ends now rather than when its time is up, so that
    // what the others announce is heard at once. A catch-up asks on member after member at its
    // own pace.
    if (m_resync.waiting() && m_resync.target() == member && !m_catchingUp && !m_walk) {
        m_answerTimer->stop();
        onAnswerTimeout();
    }
}

void BoardKeeper::userEntry()
{
    m_version.reset();
    m_boardFromRoom = false;
}

void BoardKeeper::nobodyToAsk()
{
    m_boardFromRoom = true;
}

bool BoardKeeper::passesOverAnswerFromNobody()
{
    // A board that came from no member is not the room's: ours, which did, stands over it.
    if (!m_boardFromRoom)
        return false;
    m_answerTimer->stop();
    onAnswerTimeout();
    return true;
}

void BoardKeeper::requestSent(qint32 target)
{
    m_catchingUp = true;
    m_walk = true;
    m_resync.requestSent(target);
    m_answerTimer->start(kAnswerWaitMs);
}

void BoardKeeper::ask(qint32 target, bool walk)
{
    if (!m_room.send(target, GameMessages::positionsRequest()))
        return;
    m_lateCatchUp = false;
    if (!m_resync.waiting())
        m_walk = walk;
    m_resync.requestSent(target);
    m_answerTimer->start(kAnswerWaitMs);
}

bool BoardKeeper::expectsAnswerFrom(qint32 sender) const
{
    return (m_resync.waiting() || m_lateCatchUp) && m_resync.wasAsked(sender);
}

void BoardKeeper::onAnswerTimeout()
{
    // The link dropped while we waited: nobody could answer, nor be asked. The next entry asks
    // again (entryReset ends this wait); ending it now would tell that nobody sent the board and
    // settle our moves against a board that is not the room's.
    if (!m_room.mayPlay())
        return;
    if (!m_catchingUp && !m_walk) {
        // Asked because of an announcement, and its sender does not answer. Asking others on
        // its word would let one announcement draw an answer from every copy to every copy.
        m_resync.answered();
        waitEndedUnanswered();
        return;
    }
    if (const std::optional<qint32> next = m_resync.nextTarget(m_room.ownMember())) {
        ask(*next, true);
        return;
    }
    if (!std::exchange(m_catchingUp, false)) {
        waitEndedUnanswered(); // a missed move: the next move's stamp tells again
        return;
    }
    m_announcedWhileWaiting.reset(); // our announcement below draws the others'
    // A member we asked may still answer: its link may have stalled, or it was itself catching up
    // and answers once its board came. Its answer is the room's board, which ours is not.
    m_lateCatchUp = true;
    emit caughtUp();
    emit notice(tr("Nobody in the room sent the board, so it may differ from the others'."));
    // Whoever did not answer may have been catching up too: what we say of our board lets the
    // announcements' order decide between ours and theirs.
    announce();
}

void BoardKeeper::waitEndedUnanswered()
{
    // Nobody else tells of it again: the announcer thinks its board is the one further on, and
    // we have said nothing of ours.
    if (const std::optional<Announced> heard = std::exchange(m_announcedWhileWaiting, std::nullopt))
        announced(heard->sender, heard->stamp);
}

BoardStamp BoardKeeper::stampForOwnMove() const
{
    return wireStamp(quint16(m_version.version() + 1));
}

void BoardKeeper::ownMoveSent(const GameMessages::Move &move)
{
    m_lastOwnMove = OwnMove{move, m_version.ownMove(digest()).version};
    m_lastOwnVersion = m_lastOwnMove->version;
    m_resync.moveApplied(move);
    if (m_split)
        resendAfterSplit(move);
}

void BoardKeeper::ownMoveRefused(std::optional<BoardStamp> stamp, std::optional<GameMessages::Move> move)
{
    if (move)
        m_resync.moveWithdrawn(*move);
    m_lastOwnMove.reset();
    m_lastOwnVersion.reset();
    m_lastOwnCrown.reset();
    const bool answeredWithIt
        = stamp && m_answeredVersion && !BoardVersion::newer(stamp->version, *m_answeredVersion);
    if (!answeredWithIt) {
        m_version.ownMoveWithdrawn();
        return;
    }
    // The board we answered with is further on than ours by the move's version: ours, without
    // the move, goes one further, so that it is the one asked for. A late answer to our catch-up
    // is older than it: the member we asked may since have taken our answer, and would bring the
    // move back.
    m_version.ownMove(digest());
    m_lateCatchUp = false;
    announce();
}

void BoardKeeper::dataRefused(qint32 recipient, GameMessages::Received::Kind kind)
{
    if (recipient == ParticipantRef::WholeRoom) {
        // What we said of our board, or the board sent again at a heal, did not reach the room:
        // without it the copies may stay apart, so it goes again later.
        if (kind == GameMessages::Received::Kind::Announcement
            || (kind == GameMessages::Received::Kind::Positions && m_sentAgain.board)) {
            m_refused.board = m_refused.board || kind == GameMessages::Received::Kind::Positions;
            retryLater();
        }
        return;
    }
    if (kind != GameMessages::Received::Kind::Request || !m_resync.waiting() || m_resync.target() != recipient)
        return;
    m_answerTimer->stop();
    onAnswerTimeout();
}

BoardStamp BoardKeeper::stampOfBoard() const
{
    return wireStamp(m_version.version());
}

bool BoardKeeper::askIfBehind(qint32 sender, std::optional<BoardStamp> stamp)
{
    const quint16 ours = digest();
    // Versions drift apart through moves sent again after faults, so a version further on than
    // the sender's proves nothing by itself: it lets our board stand only when our own move
    // crossed the sender's.
    const bool crossed = stamp && m_lastOwnVersion
        && !BoardVersion::newer(stamp->version, quint16(*m_lastOwnVersion + 1));
    if (m_version.remoteMove(stamp, ours) || (stamp && stamp->digest != ours && !crossed)) {
        if (!m_resync.waiting())
            ask(sender, true);
        return true;
    }
    return false;
}

void BoardKeeper::moveApplied(qint32 sender, const GameMessages::Move &move, std::optional<BoardStamp> stamp)
{
    m_resync.dataSeenFrom(sender);
    m_resync.moveApplied(move);
    if (askIfBehind(sender, stamp))
        return;
    // A move of a piece that our heal sent again, to another place: the other side of the split
    // moved it too, and sent its move again as we did ours. Each copy keeps whichever it got
    // last, which the stamps cannot tell (both boards may be as far on, each one's moves
    // matching its own); we say what our board is, as after two moves of one piece at once.
    if (const auto sent = m_sentAgain.moves.find(Pieces::slotOf(move.piece()));
        sent != m_sentAgain.moves.end() && !m_sentAgain.crossChecked.count(sent->first)) {
        m_sentAgain.crossChecked.insert(sent->first);
        if (sent->second.place != move.place && !m_resync.waiting()) {
            announce();
            return;
        }
    }
    if (stamp && stamp->digest != digest() && !m_resync.waiting()) {
        // The moves crossed, or so the versions say: the boards may be equal now, or the sender's
        // may lack a move that ours holds (a move sent again after an entry carries a version
        // that looks as if it crossed ours). We say what our board is: the announcements' order
        // settles it when they differ, and nothing happens when they are equal.
        announce();
        return;
    }
    // The sender moved the same piece as we did, at the same moment, to another place: each of
    // us applied the other's move last, so that each board is now what the other's was, and the
    // stamps cannot tell. We say what our board is, and so does the sender; by the
    // announcements' rule exactly one of the two asks the other for its board (and so does any
    // copy that watches, whose board is one of the two). Versions drift apart through faults,
    // so the two moves may carry different ones: a version no further on than ours did not
    // count our move, and the one of us whose version is further on hears of the other's
    // move so; its announcement alone settles it, and one made in vain changes nothing.
    if (stamp && m_lastOwnMove && m_lastOwnMove->move.piece() == move.piece()
        && !BoardVersion::newer(stamp->version, m_lastOwnMove->version)
        && m_lastOwnMove->move.place != move.place) {
        m_lastOwnMove.reset();
        m_lastOwnVersion.reset();
        announce();
    }
}

void BoardKeeper::ownCrownSent(Pieces::Piece piece, bool crowned)
{
    const quint16 version = m_version.ownMove(digest()).version;
    m_lastOwnVersion = version;
    m_lastOwnCrown = OwnCrown{piece, crowned, version};
    m_resync.crownApplied(piece, crowned); // an answer on its way may not have it
    if (m_split)
        resendCrownAfterSplit(piece, crowned);
}

void BoardKeeper::crownApplied(qint32 sender, Pieces::Piece piece, bool crowned,
                               std::optional<BoardStamp> stamp)
{
    m_resync.dataSeenFrom(sender);
    m_resync.crownApplied(piece, crowned);
    if (askIfBehind(sender, stamp))
        return;
    // Both crowned or uncrowned the same piece at the same moment, the other way: each board
    // took the other's last and they swapped. As with a move, both announce and one asks.
    if (stamp && m_lastOwnCrown && m_lastOwnCrown->piece == piece
        && m_lastOwnCrown->version == stamp->version && m_lastOwnCrown->crowned != crowned) {
        m_lastOwnCrown.reset();
        m_lastOwnVersion.reset();
        announce();
    }
}

void BoardKeeper::announce()
{
    // While the room refuses game data nothing leaves; what we would have said goes once it lets
    // data through again (the board as it is then).
    const bool sent
        = m_room.send(ParticipantRef::WholeRoom, GameMessages::announcement(stampOfBoard(), m_board.crowns()));
    m_announceOwed = !sent && !m_room.blockedReason().isEmpty();
}

void BoardKeeper::positionsApplied(std::optional<BoardStamp> stamp, bool toWholeRoom)
{
    m_answerTimer->stop();
    m_announcedWhileWaiting.reset();
    // Our last move was the last thing on our board: the new game may have crossed it, and its
    // sender, which may have taken our move after its new game, learns what our board now is.
    const bool crossedOwnMove = toWholeRoom && m_lastOwnVersion && *m_lastOwnVersion == m_version.version();
    m_version.positionsApplied(stamp);
    const QVector<Resync::Crowning> crownsWhileWaiting = m_resync.takeCrownsWhileWaiting();
    const QVector<GameMessages::Move> movesWhileWaiting = m_resync.answered();
    const bool caughtUpNow = std::exchange(m_catchingUp, false)
        || (std::exchange(m_lateCatchUp, false) && !toWholeRoom);
    m_answeredThisEntry = true;
    m_boardFromRoom = true;
    if (toWholeRoom) {
        if (crossedOwnMove && !m_resync.waiting())
            announce();
        return;
    }
    for (const GameMessages::Move &move : movesWhileWaiting)
        m_board.place(move);
    for (const Resync::Crowning &crowning : crownsWhileWaiting)
        m_board.crown(crowning.piece, crowning.crowned);
    if (caughtUpNow)
        emit caughtUp();
    // Two copies that asked each other at once have swapped boards, and a copy may have asked one
    // that was behind: we say what our board now is, so that any copy whose board differs asks
    // the one further on, or is asked by it.
    announce();
}

void BoardKeeper::announced(qint32 sender, BoardStamp stamp)
{
    m_resync.dataSeenFrom(sender);
    if (stamp.digest == digest())
        return;
    if (m_resync.waiting()) {
        // The answer we wait for settles it, as we announce the board it brings; if none comes,
        // this is heard then.
        m_announcedWhileWaiting = Announced{sender, stamp};
        return;
    }
    // Our board came from no member: any board the room tells of is worth more than ours.
    if (!m_boardFromRoom || m_version.announced(stamp, digest())) {
        ask(sender, false);
        return;
    }
    // The sender's board is behind ours, and nobody else may say so: a copy that took a stale
    // board (from a member that was itself catching up) announces it and would keep it. We say
    // what ours is, so that it asks us; at most once within the gap, so that a member that
    // announces again and again draws one line a gap from us.
    const qint64 now = m_clock.nowMs();
    if (m_lastReplyMs >= 0 && now - m_lastReplyMs < kAnswerGapMs) {
        if (!m_replyTimer->isActive())
            m_replyTimer->start(m_lastReplyMs + kAnswerGapMs - now);
        return;
    }
    replyToAnnouncement();
}

void BoardKeeper::replyToAnnouncement()
{
    m_lastReplyMs = m_clock.nowMs();
    announce();
}

void BoardKeeper::newGameSent()
{
    m_version.newGameSent();
    m_lateCatchUp = false; // an answer still on its way is of the game before
    m_boardFromRoom = true;
    m_resync.newGameSent();
    if (!m_split)
        return;
    m_newGameDuringSplit = true;
    m_resendAtHeal.clear();
    m_resendCrownsAtHeal.clear();
}

void BoardKeeper::requestReceived(qint32 sender, bool toWholeRoom)
{
    if (toWholeRoom)
        return;
    const auto it = m_answered.find(sender);
    if (it != m_answered.end() && m_clock.nowMs() - it->atMs < kAnswerGapMs) {
        it->pending = true;
        onAnswersDue(); // sets the timer for the earliest answer due
        return;
    }
    answer(sender);
}

void BoardKeeper::answer(qint32 requester)
{
    m_answered.insert(requester, {m_clock.nowMs(), false});
    if (!m_room.mayPlay())
        return;
    if (m_room.send(requester,
                    GameMessages::positionsMessage(m_board.read(), stampOfBoard(), m_board.crowns(),
                                                   !m_boardFromRoom)))
        m_answeredVersion = m_version.version();
}

void BoardKeeper::onAnswersDue()
{
    const qint64 now = m_clock.nowMs();
    qint64 nextDue = -1;
    QList<qint32> due;
    for (auto it = m_answered.begin(); it != m_answered.end();) {
        const qint64 at = it->atMs + kAnswerGapMs;
        if (it->pending && at <= now) {
            due.append(it.key());
        } else if (it->pending) {
            nextDue = nextDue < 0 ? at : std::min(nextDue, at);
        } else if (at <= now) {
            it = m_answered.erase(it);
            continue;
        }
        ++it;
    }
    std::sort(due.begin(), due.end());
    for (qint32 requester : due)
        answer(requester);
    if (nextDue >= 0)
        m_answersDueTimer->start(nextDue - now);
}
