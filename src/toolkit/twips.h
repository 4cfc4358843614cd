#pragma once

#include "toolkit/twipsunit.h"

class QWidget;

// Places and sizes of controls are kept in twips, PerPixel to a pixel, as single-precision values.
// The widget follows them, rounded to whole pixels; what other code reads back (and what other
// copies of the program receive) are the twips, never the pixels.
//
// @code
//   Twips::setGeometry(button, 2295, 135, 1455, 255);
//   Twips::setLeft(piece, 1755);          // moves the widget to pixel 117
//   float left = Twips::left(piece);      // 1755, not 117 * 15
// @endcode
namespace Twips {

int toPixels(double twips);

void setGeometry(QWidget *widget, float left, float top, float width, float height);

// setGeometry for a control just made: `auto *b = Twips::placed(new QPushButton(p), 0, 0, 975, 255);`
template<typename W>
W *placed(W *widget, float left, float top, float width, float height)
{
    setGeometry(widget, left, top, width, height);
    return widget;
}
void setLeft(QWidget *widget, float left);
void setTop(QWidget *widget, float top);
// setLeft and setTop in one move of the widget.
void setPlace(QWidget *widget, float left, float top);
void setSize(QWidget *widget, float width, float height);

float left(const QWidget *widget);
float top(const QWidget *widget);
float width(const QWidget *widget);
float height(const QWidget *widget);

} // namespace Twips
