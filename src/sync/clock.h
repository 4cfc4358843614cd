#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// Time as the game core sees it. The program's clock runs on the event loop's timers; a
// simulation's runs on virtual time, so that hours of play pass in moments and every run of a
// seed is the same.
//
// @code
//   std::unique_ptr<Clock::Timer> answerDue = clock.timer([this] { onAnswerTimeout(); });
//   answerDue->start(4000);
// @endcode
class Clock
{
public:
    // A single-shot timer: start() while active starts it again from now.
    class Timer
    {
    public:
        virtual ~Timer() = default;
        virtual void start(qint64 ms) = 0;
        virtual void stop() = 0;
        virtual bool isActive() const = 0;
    };

    virtual ~Clock() = default;
    // Milliseconds since some fixed moment; never goes back.
    virtual qint64 nowMs() const = 0;
    virtual std::unique_ptr<Timer> timer(std::function<void()> onTimeout) = 0;

    // The event loop's clock, for the program.
    static Clock &system();
};
