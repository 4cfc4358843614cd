/*
 * Finds the control under the point and hands it the drop in its own coordinates, as twips.
 */
#include "toolkit/droptarget.h"

#include "toolkit/twips.h"

#include <QPoint>
#include <QWidget>

bool deliverDrop(QWidget *source, QWidget *window, const QPoint &pointInWindow)
{
    QWidget *target = window->childAt(pointInWindow);
    // On bare background the target is null, and so is the cast.
    auto *dropTarget = dynamic_cast<DropTarget *>(target);
    if (!dropTarget)
        return false;
    const QPoint local = target->mapFrom(window, pointInWindow);
    dropTarget->DragDrop(source, float(local.x() * Twips::PerPixel),
                         float(local.y() * Twips::PerPixel));
    return true;
}
