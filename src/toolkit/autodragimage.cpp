#include "toolkit/autodragimage.h"

#include "toolkit/droptarget.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

// The drag image: a frame of the dragged control's size, drawn above everything and invisible to
// the mouse so that the control under the pointer receives the drop.
class DragOutline : public QWidget
{
public:
    explicit DragOutline(QWidget *window)
        : QWidget(window)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
};

AutoDragImage::AutoDragImage(QWidget *parent)
    : QLabel(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

AutoDragImage::~AutoDragImage()
{
    delete m_outline;
}

void AutoDragImage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_outline)
        return;
    m_grab = event->position().toPoint();
    m_outline = new DragOutline(window());
    m_outline->resize(size());
    moveOutline(mapTo(window(), m_grab));
    m_outline->show();
    m_outline->raise();
}

void AutoDragImage::mouseMoveEvent(QMouseEvent *event)
{
    if (m_outline)
        moveOutline(mapTo(window(), event->position().toPoint()));
}

void AutoDragImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_outline)
        return;
    endDrag();
    // The drag belongs to this window: released where another window lies in front of it (a
    // dialog, the help window, another program), the pointer is not over any control of this
    // window, and nothing is dropped.
    const QPoint pointer = event->globalPosition().toPoint();
    QWidget *top = window();
    if (QApplication::topLevelAt(pointer) != top)
        return;
    deliverDrop(this, top, top->mapFromGlobal(pointer));
}

void AutoDragImage::moveOutline(const QPoint &pointerInWindow)
{
    m_outline->move(pointerInWindow - m_grab);
}

void AutoDragImage::endDrag()
{
    delete m_outline;
}
