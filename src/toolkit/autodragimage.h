#pragma once

#include <QLabel>
#include <QPointer>


// An image control in automatic drag mode: pressing the primary button starts a drag at once, an
// outline of the control's size follows the pointer while the control stays, and releasing the
// button drops it on the frontmost control of its own window under the pointer; released over
// another window that lies in front (a dialog, another program), it drops nothing. Only controls
// that implement DropTarget react to a drop; everything else ignores it.
//
// Which window lies in front under the pointer is asked of the window system as the pointer
// moves, not at the release, so that a drop on this window is handled without waiting for it.
// Where the window system does not say (Wayland), a release inside this window's area drops.
class AutoDragImage : public QLabel
{
    Q_OBJECT
public:
    explicit AutoDragImage(QWidget *parent = nullptr);
    ~AutoDragImage() override;

    bool isDragging() const { return m_outline != nullptr; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void moveOutline(const QPoint &pointerInWindow);
    void learnFrontWindow(const QPoint &pointer);
    void endDrag();

    QPointer<QWidget> m_outline; // the drag image while dragging
    QPoint m_grab; // where the control was grabbed, in its own pixels
    // The window in front at m_frontAskedAt (screen pixels), while dragging.
    QPoint m_frontAskedAt;
    bool m_frontKnown = false;
    bool m_frontIsOurs = false;
    QMetaObject::Connection m_focusWatch;
};
