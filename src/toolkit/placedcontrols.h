#pragma once

#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// The windows' controls, made and placed in twips of their container in one call.
namespace PlacedControls {

QLabel *label(QWidget *parent, const QString &text, float left, float top, float width, float height);
// A label on the window's colour.
QLabel *panelLabel(QWidget *parent, const QString &text, float left, float top, float width,
                   float height);
// A label with the toolkit's own colours, opaque. Such labels show text from outside (aliases,
// real names, room paths), so they show it as it is: never as markup that could load a file.
QLabel *plainLabel(QWidget *parent, float left, float top, float width, float height);
// A button that Enter presses only while it has the focus.
QPushButton *button(QWidget *parent, const QString &text, float left, float top, float width,
                    float height);
// A frame on the window's colour.
QGroupBox *frame(QWidget *parent, const QString &title, float left, float top, float width,
                 float height);

} // namespace PlacedControls
