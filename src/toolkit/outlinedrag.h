#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <optional>

class QWidget;

// Automatic drag of something a control shows: pressing the primary button starts a drag at once,
// an outline of the dragged thing's size follows the pointer while the thing stays, and releasing
// the button tells where in the control's window it was let go; released over another window that
// lies in front (a dialog, another program), it was let go nowhere.
//
// Which window lies in front under the pointer is asked of the window system as the pointer
// moves, not at the release, so that a drop on this window is handled without waiting for it.
// Where the window system does not say (Wayland), a release inside this window's area counts.
//
// @code
//   m_drag.start(pieceRect, event->position().toPoint(), event->globalPosition().toPoint());
//   m_drag.move(event->position().toPoint(), event->globalPosition().toPoint());   // on motion
//   if (const auto at = m_drag.release(pos, global))   // on the release: drop at *at, then
//       deliver(*at);
//   m_drag.end();
// @endcode
class OutlineDrag : public QObject
{
public:
    // `control` shows what is dragged; every point below is in its pixels, but `global`.
    explicit OutlineDrag(QWidget *control);
    ~OutlineDrag() override;

    bool isDragging() const { return m_outline != nullptr; }
    // A drag of the thing at `dragged`, grabbed at `pointer`.
    void start(const QRect &dragged, const QPoint &pointer, const QPoint &global);
    void move(const QPoint &pointer, const QPoint &global);
    // Where in the window the thing was let go; empty where another window lies in front. The
    // outline stays until end(): it is invisible to the mouse, so a drop finds the control beneath.
    std::optional<QPoint> release(const QPoint &pointer, const QPoint &global);
    void end();

private:
    void learnFrontWindow(const QPoint &global);

    QWidget *m_control;
    QPointer<QWidget> m_outline; // the drag image while dragging
    QPoint m_grab; // where the thing was grabbed, from its top-left corner
    // The window in front at m_frontAskedAt (screen pixels), while dragging.
    QPoint m_frontAskedAt;
    bool m_frontKnown = false;
    bool m_frontIsOurs = false;
    QMetaObject::Connection m_focusWatch;
};
