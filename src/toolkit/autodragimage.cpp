#include "toolkit/autodragimage.h"

#include "toolkit/droptarget.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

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

namespace {

// A Wayland compositor tells a client neither where its windows are on the screen nor what lies
// in front of them.
bool windowSystemTellsStacking()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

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
    // A window of ours that comes up during the drag (a dialog) may now lie under the pointer.
    m_focusWatch = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                           [this] { m_frontKnown = false; });
    learnFrontWindow(event->globalPosition().toPoint());
}

void AutoDragImage::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_outline)
        return;
    moveOutline(mapTo(window(), event->position().toPoint()));
    learnFrontWindow(event->globalPosition().toPoint());
}

void AutoDragImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_outline)
        return;
    // The drag belongs to this window: released where another window lies in front of it (a
    // dialog, the help window, another program), the pointer is not over any control of this
    // window, and nothing is dropped.
    const QPoint pointer = event->globalPosition().toPoint();
    QWidget *top = window();
    const QPoint inWindow = mapTo(top, event->position().toPoint());
    bool overOurWindow;
    if (!windowSystemTellsStacking())
        overOurWindow = top->rect().contains(inWindow);
    else if (m_frontKnown && m_frontAskedAt == pointer)
        overOurWindow = m_frontIsOurs;
    else
        overOurWindow = QApplication::topLevelAt(pointer) == top; // released where it never moved
    // The drop goes first, so that a move leaves before the outline is taken away: the outline
    // is invisible to the mouse, so the drop finds the control beneath it.
    QPointer<AutoDragImage> self(this);
    if (overOurWindow)
        deliverDrop(this, top, inWindow);
    if (self)
        endDrag();
}

// The window in front at a place the pointer moved to, asked while the pointer moves so that the
// release need not wait for the window system: the release comes where the last motion was.
void AutoDragImage::learnFrontWindow(const QPoint &pointer)
{
    if (!windowSystemTellsStacking() || (m_frontKnown && m_frontAskedAt == pointer))
        return;
    m_frontIsOurs = QApplication::topLevelAt(pointer) == window();
    m_frontAskedAt = pointer;
    m_frontKnown = true;
}

void AutoDragImage::moveOutline(const QPoint &pointerInWindow)
{
    m_outline->move(pointerInWindow - m_grab);
}

void AutoDragImage::endDrag()
{
    disconnect(m_focusWatch);
    m_frontKnown = false;
    delete m_outline;
}
