/*
 * Works out each wait from a count of attempts, which grows with every call until reset clears it.
 */
#include "room/irc/reconnectpolicy.h"

#include <QRandomGenerator>

#include <algorithm>

ReconnectPolicy::ReconnectPolicy(std::function<quint32(quint32)> random)
    : m_random(std::move(random))
{
    if (!m_random)
        m_random = [](quint32 n) { return QRandomGenerator::global()->bounded(n); };
}

int ReconnectPolicy::nextDelayMs()
{
    qint64 base = kFirstDelayMs;
    // Stopping at the ceiling keeps the doubling from overflowing, however high the count.
    for (int i = 0; i < m_attempts && base < kMaxDelayMs; ++i)
        base *= 2;
    base = std::min<qint64>(base, kMaxDelayMs);
    ++m_attempts;
    // Jitter of +/- kJitterPercent, never beyond the ceiling.
    const quint32 span = quint32(base * kJitterPercent / 100);
    // First attempt: span is 400 and the draw 0 to 800, giving 1600 to 2400.
    const qint64 jittered = base - span + qint64(m_random(2 * span + 1));
    return int(std::clamp<qint64>(jittered, 1, kMaxDelayMs));
}
