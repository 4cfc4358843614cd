#pragma once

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

// Named colours that several windows share.
constexpr quint32 StateRed = 0x0000C0;      // 192: disconnected, "No"
constexpr quint32 StateOrange = 0x0080FF;   // 33023: connecting
constexpr quint32 StateGreen = 0x00C000;    // 49152: connected, "Yes"
constexpr quint32 WindowCyan = 0xFFFFC0;    // the main window and its panels
constexpr quint32 PaleYellow = 0xC0FFFF;    // "Up to you!"
constexpr quint32 White = 0xFFFFFF;
constexpr quint32 Black = 0x000000;

// Fills the widget's background with the colour (an opaque control).
void setBackColor(QWidget *widget, quint32 ole);
void setForeColor(QWidget *widget, quint32 ole);
quint32 backColor(const QWidget *widget);
quint32 foreColor(const QWidget *widget);

} // namespace OleColor
