/*
 * Supplies one shared clock built on Qt: elapsed milliseconds from a QElapsedTimer, and
 * single-shot timers that the caller owns.
 */
#include "sync/clock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

class SystemTimer : public Clock::Timer
{
public:
    explicit SystemTimer(std::function<void()> onTimeout)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(onTimeout));
    }
    // The cast to int needs the clamp: -5 becomes 0, and a wait above INT_MAX ms (about 24.8 days)
    // is cut to it.
    void start(qint64 ms) override { m_timer.start(int(std::clamp<qint64>(ms, 0, INT_MAX))); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class SystemClock : public Clock
{
public:
    SystemClock() { m_elapsed.start(); }
    qint64 nowMs() const override { return m_elapsed.elapsed(); }
    std::unique_ptr<Timer> timer(std::function<void()> onTimeout) override
    {
        return std::make_unique<SystemTimer>(std::move(onTimeout));
    }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

Clock &Clock::system()
{
    // Built on the first call, so nowMs() counts from then.
    static SystemClock clock;
    return clock;
}
