/*
 * Filters the application's events for the watched window's first expose and reports the time from
 * a queued call, once per watch().
 */
#include "firstframeprobe.h"

#include "processprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

FirstFrameProbe::FirstFrameProbe(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

void FirstFrameProbe::watch(QWidget *window)
{
    m_window = window;
    m_seen = false;
}

bool FirstFrameProbe::eventFilter(QObject *watched, QEvent *event)
{
    // Until the native window exists windowHandle() is null and matches no receiver; an expose
    // event also announces hiding, hence isExposed().
    if (!m_seen && event->type() == QEvent::Expose && m_window && watched == m_window->windowHandle()
        && m_window->windowHandle()->isExposed()) {
        m_seen = true;
        // The expose is painted and flushed while it is delivered; this runs right after.
        QMetaObject::invokeMethod(this, [this] { emit firstFrame(ProcessProbe::nowNs()); },
                                  Qt::QueuedConnection);
    }
    return false;
}
