#include "toolkit/repainthold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

RepaintHold::RepaintHold(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RepaintHold::release);
}

void RepaintHold::hold(int ms)
{
    if (!m_window || ms <= 0)
        return;
    if (!holding())
        m_window->installEventFilter(this);
    else if (m_timer.remainingTime() >= ms)
        return;
    m_timer.start(ms);
}

void RepaintHold::release()
{
    m_timer.stop();
    if (!m_window)
        return;
    m_window->removeEventFilter(this);
    // The widgets' repaint requests go to their window as one posted event, which was held
    // back; the changed areas are still marked, so one request paints them all.
    if (std::exchange(m_due, false))
        QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

bool RepaintHold::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::UpdateRequest && holding()) {
        m_due = true;
        return true;
    }
    return false;
}
