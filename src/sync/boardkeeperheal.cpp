// The keeper through a netsplit and the room's refusals: the moves the heal sends again, and
// what of them the room refused goes again later.
#include "sync/boardkeeper.h"

#include "sync/tableroom.h"

void BoardKeeper::netsplitBegan()
{
    m_split = true;
    m_resendAtHeal.clear();
    m_resendCrownsAtHeal.clear();
    m_newGameDuringSplit = false;
    clearRefused();
}

void BoardKeeper::resendAfterSplit(const GameMessages::Move &move)
{
    m_resendAtHeal[Pieces::slotOf(move.piece())] = move;
}

void BoardKeeper::resendCrownAfterSplit(Pieces::Piece piece, bool crowned)
{
    m_resendCrownsAtHeal[Pieces::slotOf(piece)] = OwnCrown{piece, crowned, 0};
}

void BoardKeeper::netsplitHealed()
{
    // Moves made while the room was split reached one side only: send them again, then say
    // what our board is, so that the side further on is asked for its board by the other. A
    // piece that has moved on since (a capture, a move from the other side) is not put back.
    m_split = false;
    // While the room refuses game data nothing would leave: the moves wait until it lets them.
    m_healOwed = !m_room.blockedReason().isEmpty();
    if (m_healOwed)
        return;
    clearRefused();
    sendAgain(std::exchange(m_resendAtHeal, {}), std::exchange(m_resendCrownsAtHeal, {}),
              std::exchange(m_newGameDuringSplit, false));
}

void BoardKeeper::sendAgain(const std::map<int, GameMessages::Move> &moves,
                            const std::map<int, OwnCrown> &crowns, bool board)
{
    m_sentAgain = {};
    m_sentAgain.board = board;
    if (board) {
        // We started a new game that one side never saw: the board as it stands since goes
        // to the whole room, as the new game did, with its stamp so that its crowns go too.
        m_room.send(ParticipantRef::WholeRoom,
                    GameMessages::positionsMessage(m_board.read(), stampOfBoard(), m_board.crowns()));
    } else {
        for (const auto &[slot, move] : moves)
            if (m_board.stands(move)) {
                m_sentAgain.moves[slot] = move;
                m_board.broadcast(move);
            }
        for (const auto &[slot, crown] : crowns)
            if (m_board.crowns().has(crown.piece) == crown.crowned) {
                m_sentAgain.crowns[slot] = crown;
                m_board.broadcastCrown(crown.piece, crown.crowned);
            }
    }
    announce();
}

void BoardKeeper::sentAgainRefused(const GameMessages::Move &move)
{
    const auto it = m_sentAgain.moves.find(Pieces::slotOf(move.piece()));
    if (it == m_sentAgain.moves.end() || it->second.place != move.place)
        return;
    m_refused.moves[it->first] = it->second;
    retryLater();
}

void BoardKeeper::sentAgainCrownRefused(Pieces::Piece piece, bool crowned)
{
    const auto it = m_sentAgain.crowns.find(Pieces::slotOf(piece));
    if (it == m_sentAgain.crowns.end() || it->second.crowned != crowned)
        return;
    m_refused.crowns[it->first] = it->second;
    retryLater();
}

void BoardKeeper::retryLater()
{
    // The room said nothing when it lets data through again (+m ends without a word to us):
    // we try again after a while, a little longer each time, and then give up.
    if (!m_retryTimer->isActive() && m_retries < kRetries)
        m_retryTimer->start(kRetryFirstMs << m_retries);
}

void BoardKeeper::onRetry()
{
    if (!m_room.mayPlay() || m_split)
        return; // the next entry or heal sends what it must
    ++m_retries;
    SentAgain refused = std::exchange(m_refused, {});
    if (!m_room.blockedReason().isEmpty()) {
        // The room refuses game data, and says when it stops: the heal waits for that.
        m_resendAtHeal.merge(refused.moves);
        m_resendCrownsAtHeal.merge(refused.crowns);
        m_newGameDuringSplit = m_newGameDuringSplit || refused.board;
        m_healOwed = true;
        return;
    }
    sendAgain(refused.moves, refused.crowns, refused.board);
}

void BoardKeeper::clearRefused()
{
    m_retryTimer->stop();
    m_retries = 0;
    m_refused = {};
    m_sentAgain = {};
}

void BoardKeeper::gameDataAllowed()
{
    if (m_healOwed && !m_split)
        netsplitHealed();
    else if (m_announceOwed)
        announce();
}
