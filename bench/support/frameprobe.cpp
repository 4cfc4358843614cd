#include "frameprobe.h"

#include "processprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

FrameProbe::FrameProbe(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

void FrameProbe::arm(QWidget *window)
{
    m_window = window;
    m_armed = true;
}

bool FrameProbe::eventFilter(QObject *watched, QEvent *event)
{
    // The widget's repaint manager posts an update request to the top-level widget (at low
    // priority, after the events of the moment); handling it paints what changed and flushes
    // the backing store. The probe's call is posted from here and runs right after.
    if (!m_armed || event->type() != QEvent::UpdateRequest || watched != m_window)
        return false;
    m_armed = false;
    QMetaObject::invokeMethod(this, [this] {
        if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            xcb_flush(x11->connection());
        emit framed(ProcessProbe::nowNs());
    }, Qt::QueuedConnection);
    return false;
}
