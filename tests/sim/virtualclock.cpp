/*
 * Keeps virtual time as a map of events sorted by due time, with timers built on top. Starting a
 * timer schedules an event that is not withdrawn by a stop, so the event itself checks whether its
 * start still counts. Timers hold the clock by reference, so it must outlive them.
 */
#include "virtualclock.h"

class VirtualClock::VirtualTimer : public Clock::Timer
{
public:
    VirtualTimer(VirtualClock &clock, std::function<void()> onTimeout)
        : m_clock(clock)
        , m_onTimeout(std::move(onTimeout))
        , m_state(std::make_shared<State>())
    {
    }
    ~VirtualTimer() override { m_state->generation = -1; }

    void start(qint64 ms) override
    {
        const qint64 generation = ++m_state->generation;
        m_state->active = true;
        std::weak_ptr<State> state = m_state;
        m_clock.after(ms, [state, generation, this] {
            const auto s = state.lock();
            // After start(100) at 0 and again at 50, the event at 100 carries generation 1, finds
            // 2 and returns; the one at 150 fires.
            if (!s || s->generation != generation || !s->active)
                return; // stopped, started again or destroyed since
            // Cleared first, so that the callback may start the timer again.
            s->active = false;
            m_onTimeout();
        });
    }
    void stop() override
    {
        ++m_state->generation;
        m_state->active = false;
    }
    bool isActive() const override { return m_state->active; }

private:
    struct State
    {
        qint64 generation = 0;
        bool active = false;
    };
    VirtualClock &m_clock;
    std::function<void()> m_onTimeout;
    std::shared_ptr<State> m_state;
};

VirtualClock::VirtualClock() = default;
VirtualClock::~VirtualClock() = default;

std::unique_ptr<Clock::Timer> VirtualClock::timer(std::function<void()> onTimeout)
{
    return std::make_unique<VirtualTimer>(*this, std::move(onTimeout));
}

void VirtualClock::after(qint64 ms, std::function<void()> f)
{
    m_events.emplace(Key{m_now + std::max<qint64>(ms, 0), m_order++}, std::move(f));
}

bool VirtualClock::runNext()
{
    if (m_events.empty())
        return false;
    auto first = m_events.begin();
    m_now = std::max(m_now, first->first.first);
    // Out of the map before the call, since f may itself schedule events.
    std::function<void()> f = std::move(first->second);
    m_events.erase(first);
    f();
    return true;
}

void VirtualClock::advance(qint64 ms)
{
    const qint64 until = m_now + ms;
    // Looks up the first event anew each round: in advance(100) from 0, an event at 40 calling
    // after(30) has that run too, at 70.
    while (!m_events.empty() && m_events.begin()->first.first <= until)
        runNext();
    m_now = until;
}
