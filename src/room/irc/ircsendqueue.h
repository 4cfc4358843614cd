#pragma once

#include <QByteArray>
#include <QQueue>

#include <optional>

// Paces outgoing lines so that a server never sees a flood: up to `burst` lines go at once, then
// one line every `intervalMs`; credit for a new burst builds up again while the queue is idle.
// Lines leave in the order they came within their lane: urgent ones (PONG) leave at once, ahead
// of the others, and count against the pace of those that follow; high ones (game data for the
// whole room, such as our own moves) keep the pace but go before the normal ones (text, answers to
// one member). Nothing that was accepted is ever dropped. The
// queue only counts time; the owner passes the clock in and asks when to come back.
//
// @code
//   queue.enqueue(line);
//   while (auto next = queue.take(clock.elapsed()))
//       socket->write(*next);
//   timer.start(queue.msUntilNext(clock.elapsed()));
// @endcode
class IrcSendQueue
{
public:
    struct Pacing
    {
        int burst = 5;
        qint64 intervalMs = 1000;
    };
    // Beyond this many waiting lines (high and normal together), enqueue refuses (the caller reports the failure).
    static constexpr int kMaxLines = 2000;
    // Urgent lines have their own bound, so that a full queue never refuses an answer to the
    // server's PING. They leave as soon as the socket takes them; only a stalled link holds more
    // than one or two.
    static constexpr int kMaxUrgentLines = 8;

    enum class Priority { Normal, High, Urgent };

    IrcSendQueue();
    explicit IrcSendQueue(Pacing pacing);

    bool enqueue(const QByteArray &line, Priority priority = Priority::Normal);
    // The next line if pacing lets one go at nowMs; the caller sends it at once.
    std::optional<QByteArray> take(qint64 nowMs);
    // Milliseconds until take() will give a line, 0 if it would now, -1 when the queue is empty.
    qint64 msUntilNext(qint64 nowMs) const;
    // Everything still waiting, in order, regardless of pacing; the queue is empty afterwards.
    QList<QByteArray> takeAll();
    void clear();

    int size() const { return m_urgent.size() + m_high.size() + m_normal.size(); }
    bool isEmpty() const { return size() == 0; }
    Pacing pacing() const { return m_pacing; }

private:
    // Earliest time at which the next line may leave.
    qint64 releaseTime(qint64 nowMs) const;

    Pacing m_pacing;
    // Virtual time by which every line sent so far would have left at the steady rate
    // (the "theoretical arrival time" of a generic cell-rate algorithm).
    std::optional<qint64> m_theoretical;
    QQueue<QByteArray> m_urgent;
    QQueue<QByteArray> m_high;
    QQueue<QByteArray> m_normal;
};
