/*
 * Sets and reads a widget's colours through its own palette, converting to and from &H00BBGGRR
 * numbers.
 */
#include "toolkit/olecolor.h"

#include <QPalette>

void OleColor::setBackColor(QWidget *widget, quint32 ole)
{
    QPalette p = widget->palette();
    const QColor c = toQColor(ole);
    p.setColor(QPalette::Window, c);
    widget->setPalette(p);
    // Without this a child widget would not paint the palette's background itself.
    widget->setAutoFillBackground(true);
}

void OleColor::setForeColor(QWidget *widget, quint32 ole)
{
    QPalette p = widget->palette();
    const QColor c = toQColor(ole);
    // Different kinds of control take their text colour from different roles, so three are set;
    // foreColor reads back the first.
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::Text, c);
    widget->setPalette(p);
}

quint32 OleColor::backColor(const QWidget *widget)
{
    return fromQColor(widget->palette().color(QPalette::Window));
}

quint32 OleColor::foreColor(const QWidget *widget)
{
    return fromQColor(widget->palette().color(QPalette::WindowText));
}
