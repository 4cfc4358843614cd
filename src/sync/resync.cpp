/*
 * Tracks one wait for the positions: who is in the room, who has been asked, and what was applied
 * meanwhile. requestSent opens the wait, nextTarget moves it on to another member, and it ends in
 * answered, in reset, or when nextTarget finds nobody left. Moves and crowns are kept only during
 * a wait.
 */
#include "sync/resync.h"

namespace {
// Enough for any game: a board has 24 pieces, and older moves of the same piece are overwritten.
constexpr int kMaxKeptMoves = 256;
}

void Resync::reset()
{
    m_members.clear();
    m_memberSet.clear();
    m_dataSenders.clear();
    m_asked.clear();
    m_movesWhileWaiting.clear();
    m_crownsWhileWaiting.clear();
    m_target = 0;
    m_waiting = false;
}

void Resync::memberAdded(qint32 id)
{
    // A room of thousands announces each member: no scan of the list per member.
    if (!m_memberSet.contains(id)) {
        m_memberSet.insert(id);
        m_members.append(id);
    }
}

void Resync::memberRemoved(qint32 id)
{
    if (m_memberSet.remove(id))
        m_members.removeAll(id);
    m_dataSenders.removeAll(id);
}

void Resync::dataSeenFrom(qint32 id)
{
    // Removing first keeps each sender in the list once, at its latest place.
    m_dataSenders.removeAll(id);
    m_dataSenders.prepend(id);
}

void Resync::requestSent(qint32 target)
{
    // Only the first request of a wait starts afresh. A later one keeps the members already asked,
    // so that nobody is asked twice, and the moves kept so far.
    if (!m_waiting) {
        m_asked.clear();
        m_movesWhileWaiting.clear();
        m_crownsWhileWaiting.clear();
    }
    m_waiting = true;
    m_target = target;
    m_asked.insert(target);
}

std::optional<qint32> Resync::nextTarget(std::optional<qint32> own)
{
    if (!m_waiting)
        return std::nullopt;
    const auto eligible = [&](qint32 id) {
        // Data may have been seen from someone who is not a listed member, so membership is
        // checked here too. With no own identifier known, this copy itself is not left out.
        return !m_asked.contains(id) && (!own || id != *own) && m_memberSet.contains(id);
    };
    for (qint32 id : m_dataSenders) {
        if (eligible(id))
            return id;
    }
    for (qint32 id : m_members) {
        if (eligible(id))
            return id;
    }
    // Nobody is left, so no answer is expected to put the kept moves on top of. m_asked stays
    // filled until the next wait begins, so wasAsked still knows whom this one asked.
    m_waiting = false;
    m_target = 0;
    m_movesWhileWaiting.clear();
    m_crownsWhileWaiting.clear();
    return std::nullopt;
}

void Resync::moveApplied(const GameMessages::Move &move)
{
    if (!m_waiting)
        return;
    // A piece's later move replaces its earlier one and goes to the end, so the list stays in the
    // order the moves were applied.
    for (int i = 0; i < m_movesWhileWaiting.size(); ++i) {
        const GameMessages::Move &kept = m_movesWhileWaiting.at(i);
        if (kept.colour == move.colour && kept.index == move.index) {
            m_movesWhileWaiting.remove(i);
            break;
        }
    }
    if (m_movesWhileWaiting.size() < kMaxKeptMoves)
        m_movesWhileWaiting.append(move);
}

void Resync::crownApplied(Pieces::Piece piece, bool crowned)
{
    if (!m_waiting)
        return;
    m_crownsWhileWaiting.removeIf([piece](const Crowning &kept) { return kept.piece == piece; });
    m_crownsWhileWaiting.append({piece, crowned}); // at most one a piece
}

void Resync::newGameSent()
{
    m_movesWhileWaiting.clear();
    m_crownsWhileWaiting.clear();
}

void Resync::moveWithdrawn(const GameMessages::Move &move)
{
    // Colour, index and place must all match, so a newer move of the same piece to another place
    // stays.
    m_movesWhileWaiting.removeIf([&move](const GameMessages::Move &kept) { return kept == move; });
}

QVector<GameMessages::Move> Resync::answered()
{
    QVector<GameMessages::Move> moves;
    moves.swap(m_movesWhileWaiting);
    m_waiting = false;
    m_target = 0;
    m_asked.clear();
    return moves;
}
