/*
 * Makes labels, buttons and frames as children of the given parent, which therefore owns them, and
 * has Twips::placed position each one. The two special labels build on the general one and add a
 * background.
 */
#include "toolkit/placedcontrols.h"

#include "toolkit/commandbutton.h"
#include "toolkit/olecolor.h"
#include "toolkit/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>

namespace PlacedControls {

QLabel *label(QWidget *parent, const QString &text, float left, float top, float width, float height)
{
    return Twips::placed(new QLabel(text, parent), left, top, width, height);
}

QLabel *panelLabel(QWidget *parent, const QString &text, float left, float top, float width,
                   float height)
{
    QLabel *l = label(parent, text, left, top, width, height);
    OleColor::setBackColor(l, OleColor::WindowCyan);
    return l;
}

QLabel *plainLabel(QWidget *parent, float left, float top, float width, float height)
{
    QLabel *l = label(parent, QString(), left, top, width, height);
    // Text set later is shown literally; by default a label would interpret text that looks like
    // markup.
    l->setTextFormat(Qt::PlainText);
    // A default-constructed palette is the application's, so the label does not take on a coloured
    // parent's background.
    OleColor::setBackColor(l, OleColor::fromQColor(QPalette().color(QPalette::Window)));
    return l;
}

QPushButton *button(QWidget *parent, const QString &text, float left, float top, float width,
                    float height)
{
    auto *b = Twips::placed(new CommandButton(text, parent), left, top, width, height);
    // Buttons in a dialog are auto default unless told otherwise. With that off, Enter passes on
    // to the window, where Form clicks the focused button.
    b->setAutoDefault(false);
    return b;
}

QGroupBox *frame(QWidget *parent, const QString &title, float left, float top, float width,
                 float height)
{
    auto *f = Twips::placed(new QGroupBox(title, parent), left, top, width, height);
    OleColor::setBackColor(f, OleColor::WindowCyan);
    return f;
}

} // namespace PlacedControls
