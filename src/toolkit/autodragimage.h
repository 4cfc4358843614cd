#pragma once

#include <QLabel>

class OutlineDrag;

// An image control in automatic drag mode (OutlineDrag): pressing the primary button starts a
// drag at once, an outline of the control's size follows the pointer while the control stays,
// and releasing the button drops it on the frontmost control of its own window under the
// pointer; released over another window that lies in front (a dialog, another program), it drops
// nothing. Only controls that implement DropTarget react to a drop; everything else ignores it.
class AutoDragImage : public QLabel
{
    Q_OBJECT
public:
    explicit AutoDragImage(QWidget *parent = nullptr);
    ~AutoDragImage() override;

    bool isDragging() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    OutlineDrag *m_drag;
};
