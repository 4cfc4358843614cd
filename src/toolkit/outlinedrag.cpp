#include "toolkit/outlinedrag.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace {

// The drag image: a frame of the dragged thing's size, drawn above everything and invisible to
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

// A Wayland compositor tells a client neither where its windows are on the screen nor what lies
// in front of them.
bool windowSystemTellsStacking()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

OutlineDrag::OutlineDrag(QWidget *control)
    : QObject(control)
    , m_control(control)
{
}

OutlineDrag::~OutlineDrag()
{
    delete m_outline;
}

void OutlineDrag::start(const QRect &dragged, const QPoint &pointer, const QPoint &global)
{
    if (m_outline)
        return;
    m_grab = pointer - dragged.topLeft();
    m_outline = new DragOutline(m_control->window());
    m_outline->resize(dragged.size());
    m_outline->move(m_control->mapTo(m_control->window(), pointer) - m_grab);
    m_outline->show();
    m_outline->raise();
    // A window of ours that comes up during the drag (a dialog) may now lie under the pointer.
    m_focusWatch = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                           [this] { m_frontKnown = false; });
    learnFrontWindow(global);
}

void OutlineDrag::move(const QPoint &pointer, const QPoint &global)
{
    if (!m_outline)
        return;
    m_outline->move(m_control->mapTo(m_control->window(), pointer) - m_grab);
    learnFrontWindow(global);
}

std::optional<QPoint> OutlineDrag::release(const QPoint &pointer, const QPoint &global)
{
    if (!m_outline)
        return std::nullopt;
    // The drag belongs to this window: released where another window lies in front of it (a
    // dialog, the help window, another program), the pointer is not over any control of this
    // window, and nothing is dropped.
    QWidget *top = m_control->window();
    const QPoint inWindow = m_control->mapTo(top, pointer);
    bool overOurWindow;
    if (!windowSystemTellsStacking())
        overOurWindow = top->rect().contains(inWindow);
    else if (m_frontKnown && m_frontAskedAt == global)
        overOurWindow = m_frontIsOurs;
    else
        overOurWindow = QApplication::topLevelAt(global) == top; // released where it never moved
    if (!overOurWindow)
        return std::nullopt;
    return inWindow;
}

// The window in front at a place the pointer moved to, asked while the pointer moves so that the
// release need not wait for the window system: the release comes where the last motion was.
void OutlineDrag::learnFrontWindow(const QPoint &global)
{
    if (!windowSystemTellsStacking() || (m_frontKnown && m_frontAskedAt == global))
        return;
    m_frontIsOurs = QApplication::topLevelAt(global) == m_control->window();
    m_frontAskedAt = global;
    m_frontKnown = true;
}

void OutlineDrag::end()
{
    disconnect(m_focusWatch);
    m_frontKnown = false;
    delete m_outline;
}
