#pragma once

class QPoint;
class QWidget;

// A control that handles pieces dropped on it. The drop point is in twips, relative to the
// control's top-left corner.
class DropTarget
{
public:
    virtual ~DropTarget() = default;
    virtual void DragDrop(QWidget *source, float x, float y) = 0;
};

// Delivers a drop of `source` to the frontmost control of `window` under `pointInWindow`
// (pixels of the window's client area), as a released drag does. Returns whether a control with
// a drop handler took it; a drop on any other control, or on the window's background, does
// nothing. Whatever lies over the window there (another window) is not looked at: that is the
// caller's matter, as only a pointer has a place on the screen.
bool deliverDrop(QWidget *source, QWidget *window, const QPoint &pointInWindow);
