#pragma once

#include <QtGlobal>

#include <functional>

// How long to wait before each new attempt after a link was lost: about two seconds first, then
// twice as long each time, with jitter so that the copies of a room that lost one server do not all
// come back in the same second, up to a couple of minutes. Networks ban an address that reconnects
// in a tight loop, so there is no way to skip the wait. An entry that held for a while starts the
// count again.
//
// @code
//   ReconnectPolicy policy;
//   const int ms = policy.nextDelayMs();   // 1600..2400 first, then about 4 s, 8 s, ...
//   ...
//   policy.reset();                         // once the room has been entered and held
// @endcode
class ReconnectPolicy
{
public:
    static constexpr int kFirstDelayMs = 2000;
    static constexpr int kMaxDelayMs = 120000;
    static constexpr int kJitterPercent = 20;
    // Attempts in a row that found no room to hold: after these, whatever is wrong will not mend
    // by itself, and trying on only knocks at a server that refuses us.
    static constexpr int kMaxAttempts = 10;

    // random(n) returns a number in [0, n); the default draws from QRandomGenerator.
    explicit ReconnectPolicy(std::function<quint32(quint32)> random = {});

    int nextDelayMs();
    int attempts() const { return m_attempts; }
    bool isExhausted() const { return m_attempts >= kMaxAttempts; }
    void reset() { m_attempts = 0; }

private:
    std::function<quint32(quint32)> m_random;
    int m_attempts = 0;
};
