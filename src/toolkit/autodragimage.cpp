/*
 * Passes the left button's press, the motion and the release on to an OutlineDrag, and delivers
 * the drop where the release gives a point in the window.
 */
#include "toolkit/autodragimage.h"

#include "toolkit/droptarget.h"
#include "toolkit/outlinedrag.h"

#include <QMouseEvent>
#include <QPointer>

AutoDragImage::AutoDragImage(QWidget *parent)
    : QLabel(parent)
    , m_drag(new OutlineDrag(this))
{
    setFocusPolicy(Qt::NoFocus);
}

AutoDragImage::~AutoDragImage() = default;

bool AutoDragImage::isDragging() const
{
    return m_drag->isDragging();
}

void AutoDragImage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_drag->isDragging())
        return;
    m_drag->start(rect(), event->position().toPoint(), event->globalPosition().toPoint());
}

void AutoDragImage::mouseMoveEvent(QMouseEvent *event)
{
    // Motion without a drag needs no check here: OutlineDrag ignores it while it has no outline.
    m_drag->move(event->position().toPoint(), event->globalPosition().toPoint());
}

void AutoDragImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_drag->isDragging())
        return;
    // The drop goes first, so that a move leaves before the outline is taken away.
    QPointer<AutoDragImage> self(this);
    if (const auto at = m_drag->release(event->position().toPoint(), event->globalPosition().toPoint()))
        deliverDrop(this, window(), *at);
    // Handling the drop may delete this control, and m_drag, its child, with it; the guarded
    // pointer is then null.
    if (self)
        m_drag->end();
}
