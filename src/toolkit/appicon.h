#pragma once

#include <QIcon>
#include <QImage>

// The program's icon, shared by every window: a dark board corner with a white and a black piece,
// drawn in the 16 colours of the classic VGA palette.
namespace AppIcon {
QImage image(int size); // 32 or 16 pixels
QIcon icon();
}
