#include "toolkit/twips.h"

#include <QHash>
#include <QWidget>

#include <cmath>

namespace {

// The twips live beside each control, so every control has them without a wrapper class: a table
// by control, kept for the life of the program (a control leaves it when destroyed). A dynamic
// property would do the same but costs a search through the class's property names on every read,
// and a move of a piece reads them many times.
enum Key { LeftKey, TopKey, WidthKey, HeightKey };

struct TwipsBox
{
    float value[4] = {};
    bool set[4] = {};
};

QHash<const QWidget *, TwipsBox> &boxes()
{
    static auto *table = new QHash<const QWidget *, TwipsBox>; // never freed: controls may outlive statics
    return *table;
}

void write(QWidget *widget, Key key, float twips)
{
    auto &table = boxes();
    auto it = table.find(widget);
    if (it == table.end()) {
        it = table.insert(widget, {});
        QObject::connect(widget, &QObject::destroyed, [widget] { boxes().remove(widget); });
    }
    it->value[key] = twips;
    it->set[key] = true;
}

float read(const QWidget *widget, Key key, int pixels)
{
    const auto &table = boxes();
    const auto it = table.constFind(widget);
    return it != table.cend() && it->set[key] ? it->value[key] : float(pixels * Twips::PerPixel);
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
    write(widget, LeftKey, left);
    write(widget, TopKey, top);
    write(widget, WidthKey, width);
    write(widget, HeightKey, height);
    follow(widget);
}

void Twips::setLeft(QWidget *widget, float left)
{
    write(widget, LeftKey, left);
    widget->move(toPixels(left), widget->y());
}

void Twips::setTop(QWidget *widget, float top)
{
    write(widget, TopKey, top);
    widget->move(widget->x(), toPixels(top));
}

void Twips::setPlace(QWidget *widget, float left, float top)
{
    write(widget, LeftKey, left);
    write(widget, TopKey, top);
    widget->move(toPixels(left), toPixels(top));
}

void Twips::setSize(QWidget *widget, float width, float height)
{
    write(widget, WidthKey, width);
    write(widget, HeightKey, height);
    widget->resize(toPixels(width), toPixels(height));
}

float Twips::left(const QWidget *widget) { return read(widget, LeftKey, widget->x()); }
float Twips::top(const QWidget *widget) { return read(widget, TopKey, widget->y()); }
float Twips::width(const QWidget *widget) { return read(widget, WidthKey, widget->width()); }
float Twips::height(const QWidget *widget) { return read(widget, HeightKey, widget->height()); }
