#include "toolkit/twips.h"

#include <QVariant>
#include <QWidget>

#include <cmath>

namespace {

// The twips live on the widget itself, so every control has them without a wrapper class.
constexpr char LeftKey[] = "twipsLeft";
constexpr char TopKey[] = "twipsTop";
constexpr char WidthKey[] = "twipsWidth";
constexpr char HeightKey[] = "twipsHeight";

float read(const QWidget *widget, const char *key, int pixels)
{
    const QVariant v = widget->property(key);
    return v.isValid() ? v.toFloat() : float(pixels * Twips::PerPixel);
}

void follow(QWidget *widget)
{
    widget->setGeometry(Twips::toPixels(Twips::left(widget)), Twips::toPixels(Twips::top(widget)),
                        Twips::toPixels(Twips::width(widget)),
                        Twips::toPixels(Twips::height(widget)));
}

} // namespace

int Twips::toPixels(double twips)
{
    return int(std::lround(twips / PerPixel));
}

void Twips::setGeometry(QWidget *widget, float left, float top, float width, float height)
{
    widget->setProperty(LeftKey, left);
    widget->setProperty(TopKey, top);
    widget->setProperty(WidthKey, width);
    widget->setProperty(HeightKey, height);
    follow(widget);
}

void Twips::setLeft(QWidget *widget, float left)
{
    widget->setProperty(LeftKey, left);
    widget->move(toPixels(left), widget->y());
}

void Twips::setTop(QWidget *widget, float top)
{
    widget->setProperty(TopKey, top);
    widget->move(widget->x(), toPixels(top));
}

void Twips::setPlace(QWidget *widget, float left, float top)
{
    widget->setProperty(LeftKey, left);
    widget->setProperty(TopKey, top);
    widget->move(toPixels(left), toPixels(top));
}

void Twips::setSize(QWidget *widget, float width, float height)
{
    widget->setProperty(WidthKey, width);
    widget->setProperty(HeightKey, height);
    widget->resize(toPixels(width), toPixels(height));
}

float Twips::left(const QWidget *widget) { return read(widget, LeftKey, widget->x()); }
float Twips::top(const QWidget *widget) { return read(widget, TopKey, widget->y()); }
float Twips::width(const QWidget *widget) { return read(widget, WidthKey, widget->width()); }
float Twips::height(const QWidget *widget) { return read(widget, HeightKey, widget->height()); }
