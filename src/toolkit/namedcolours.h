#pragma once

#include <QtGlobal>

// The program's colours, each named once, written as &H00BBGGRR: red in the low byte, blue in
// the high byte. Header-only and free of widgets, so that code below the windows can name them.
namespace OleColor {

constexpr quint32 StateRed = 0x0000C0;    // disconnected; the turn indicator's "No"
constexpr quint32 StateOrange = 0x0080FF; // connecting
constexpr quint32 StateGreen = 0x00C000;  // connected; the turn indicator's "Yes"
constexpr quint32 PaleYellow = 0xC0FFFF;  // the turn indicator's "Up to you!"
constexpr quint32 WindowCyan = 0xFFFFC0;  // the main window and its panels
constexpr quint32 DialogGreen = 0xC0FFC0; // the join dialog
constexpr quint32 White = 0xFFFFFF;
constexpr quint32 Black = 0x000000;

} // namespace OleColor
