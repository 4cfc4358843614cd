#pragma once

class QWidget;

// A control that handles pieces dropped on it. The drop point is in twips, relative to the
// control's top-left corner.
class DropTarget
{
public:
    virtual ~DropTarget() = default;
    virtual void DragDrop(QWidget *source, float x, float y) = 0;
};
