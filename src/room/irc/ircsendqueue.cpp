/*
 * Three first-in, first-out lanes share one virtual clock: enqueue() accepts or refuses by lane
 * size, take() hands out a line and advances the clock, msUntilNext() turns the clock into a wait.
 * The times passed in must come from one millisecond clock.
 */
#include "room/irc/ircsendqueue.h"

#include <algorithm>

IrcSendQueue::IrcSendQueue()
    : IrcSendQueue(Pacing())
{
}

IrcSendQueue::IrcSendQueue(Pacing pacing)
    : m_pacing(pacing)
{
    // With a burst of 0, releaseTime() would add an interval instead of granting credit.
    m_pacing.burst = std::max(1, m_pacing.burst);
    m_pacing.intervalMs = std::max<qint64>(0, m_pacing.intervalMs);
}

bool IrcSendQueue::enqueue(const QByteArray &line, Priority priority)
{
    if (priority == Priority::Urgent) {
        if (m_urgent.size() >= kMaxUrgentLines)
            return false;
        m_urgent.enqueue(line);
        return true;
    }
    if (m_high.size() + m_normal.size() >= kMaxLines)
        return false;
    (priority == Priority::High ? m_high : m_normal).enqueue(line);
    return true;
}

qint64 IrcSendQueue::releaseTime(qint64 nowMs) const
{
    if (!m_theoretical)
        return nowMs;
    // A line may leave while the virtual clock runs no more than burst - 1 intervals ahead.
    return std::max(nowMs, *m_theoretical - (m_pacing.burst - 1) * m_pacing.intervalMs);
}

std::optional<QByteArray> IrcSendQueue::take(qint64 nowMs)
{
    // Urgent lines (answers to the server's PING) leave at once; they still use up pacing.
    if (isEmpty() || (m_urgent.isEmpty() && releaseTime(nowMs) > nowMs))
        return std::nullopt;
    // With burst 5 and 1000 ms, five lines taken at 0 bring the clock to 5000, so the sixth may
    // leave at 5000 - 4000 = 1000. Starting from nowMs at the earliest limits idle credit to one
    // burst.
    m_theoretical = std::max(m_theoretical.value_or(nowMs), nowMs) + m_pacing.intervalMs;
    if (!m_urgent.isEmpty())
        return m_urgent.dequeue();
    return (m_high.isEmpty() ? m_normal : m_high).dequeue();
}

qint64 IrcSendQueue::msUntilNext(qint64 nowMs) const
{
    if (isEmpty())
        return -1;
    if (!m_urgent.isEmpty())
        return 0;
    return releaseTime(nowMs) - nowMs;
}

QList<QByteArray> IrcSendQueue::takeAll()
{
    QList<QByteArray> all = m_urgent;
    all += m_high;
    all += m_normal;
    clear();
    return all;
}

// The virtual clock is kept, so lines queued afterwards still pay for those already sent.
void IrcSendQueue::clear()
{
    m_urgent.clear();
    m_high.clear();
    m_normal.clear();
}
