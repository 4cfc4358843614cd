#pragma once

#include "toolkit/namedcolours.h"

#include <QColor>
#include <QWidget>

// Colours are written as &H00BBGGRR: red in the low byte, blue in the high byte.
namespace OleColor {

constexpr quint32 rgb(int red, int green, int blue)
{
    return quint32(red) | quint32(green) << 8 | quint32(blue) << 16;
}

inline QColor toQColor(quint32 ole)
{
    return QColor(int(ole & 0xff), int(ole >> 8 & 0xff), int(ole >> 16 & 0xff));
}

inline quint32 fromQColor(const QColor &c)
{
    return rgb(c.red(), c.green(), c.blue());
}

// Fills the widget's background with the colour (an opaque control).
void setBackColor(QWidget *widget, quint32 ole);
void setForeColor(QWidget *widget, quint32 ole);
quint32 backColor(const QWidget *widget);
quint32 foreColor(const QWidget *widget);

} // namespace OleColor
