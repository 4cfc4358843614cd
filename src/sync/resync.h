#pragma once

#include "sync/gamemessages.h"

#include <QList>
#include <QSet>
#include <QVector>

#include <optional>
#include <utility>

// Keeps a request for the positions going until someone answers. The first request of an entry is
// chosen by CatchUp; when no answer comes in time, the next member is asked, one at a time,
// members seen sending game data first (the latest first), then the others in the order they came,
// until one answers or nobody is left. Moves that arrive while waiting are kept, so that the answer,
// which may have left before them, does not undo them.
//
// @code
//   resync.requestSent(target);            // and start the answer timer
//   ... on the timer:
//   if (auto next = resync.nextTarget(own)) ask(*next); else sayNobodyAnswered();
//   ... on positions:
//   apply(positions); for (const auto &m : resync.answered()) apply(m);
// @endcode
class Resync
{
public:
    void reset();
    void memberAdded(qint32 id);
    void memberRemoved(qint32 id);
    void dataSeenFrom(qint32 id);

    void requestSent(qint32 target);
    bool waiting() const { return m_waiting; }
    qint32 target() const { return m_target; }
    bool wasAsked(qint32 member) const { return m_asked.contains(member); }
    // No answer in time: whom to ask next, or nothing when everyone has been asked (the wait ends).
    std::optional<qint32> nextTarget(std::optional<qint32> own);
    // A move applied while waiting; it is applied again after the answer.
    void moveApplied(const GameMessages::Move &move);
    // A move applied while waiting never reached the room (the server refused it): it is not.
    void moveWithdrawn(const GameMessages::Move &move);
    // We laid out a new game for the whole room while waiting: what was kept belongs to the game
    // before it, and the answer, which comes after it, does not get it back.
    void newGameSent();
    // Positions arrived: the wait ends, and the moves to apply again on top of them come back.
    QVector<GameMessages::Move> answered();

    // A crown set or taken off while waiting; it is set again after the answer, like a move.
    struct Crowning
    {
        Pieces::Piece piece;
        bool crowned = false;
    };
    void crownApplied(Pieces::Piece piece, bool crowned);
    // The crowns to set again on top of the answer: call before answered().
    QVector<Crowning> takeCrownsWhileWaiting() { return std::exchange(m_crownsWhileWaiting, {}); }

private:
    QList<qint32> m_members;     // in the order they came
    QSet<qint32> m_memberSet;    // the same, to look up
    QList<qint32> m_dataSenders; // the latest first
    QSet<qint32> m_asked;
    QVector<GameMessages::Move> m_movesWhileWaiting;
    QVector<Crowning> m_crownsWhileWaiting;
    qint32 m_target = 0;
    bool m_waiting = false;
};
