#pragma once

#include "sync/clock.h"

#include <functional>
#include <map>
#include <memory>

// Virtual time for the game core and whatever a test builds around it: timers and scheduled
// events run in the order of their due time (and, at the same time, of their scheduling), only
// when the test lets time pass. Nothing here reads the real clock, so a run is the same every
// time.
//
// @code
//   VirtualClock clock;
//   Table table(room, clock);
//   clock.after(120, [&] { table.received(...); });
//   clock.advance(5000);   // runs everything due within the next five seconds
// @endcode
class VirtualClock : public Clock
{
public:
    VirtualClock();
    ~VirtualClock() override;

    qint64 nowMs() const override { return m_now; }
    std::unique_ptr<Timer> timer(std::function<void()> onTimeout) override;

    // Runs f when ms have passed.
    void after(qint64 ms, std::function<void()> f);
    // Runs everything due until now + ms, then stands at now + ms.
    void advance(qint64 ms);
    // Runs the next event, if any, moving time to it. False when nothing is scheduled.
    bool runNext();
    bool idle() const { return m_events.empty(); }
    // When the next event is due; meaningful only when not idle.
    qint64 nextDue() const { return m_events.begin()->first.first; }

private:
    class VirtualTimer;
    using Key = std::pair<qint64, quint64>; // due, order of scheduling
    qint64 m_now = 0;
    quint64 m_order = 0;
    std::map<Key, std::function<void()>> m_events;
};
