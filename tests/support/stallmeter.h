#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The longest wait between two turns of the event loop while it runs, for tests that show a
// window keeps answering while it takes in a lot (speed itself is measured by the benchmarks).
//
// @code
//   StallMeter stalls;
//   ... enter a room of thousands ...
//   QVERIFY(stalls.longestMs() < 1000);
// @endcode
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longestMs = qMax(m_longestMs, m_clock.restart());
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longestMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longestMs = 0;
};
