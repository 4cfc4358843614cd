#include "toolkit/form.h"

#include <QKeyEvent>
#include <QPushButton>

Form::Form(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
}

bool Form::isEnterKey(const QKeyEvent *event)
{
    const int key = event->key();
    return (key == Qt::Key_Return && event->modifiers() == Qt::NoModifier)
        || (key == Qt::Key_Enter
            && (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier));
}

void Form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    // A button of the window that has the focus takes Enter from the default button. Buttons
    // that do not press themselves on Enter (not "auto default") pass the key on to here.
    if (isEnterKey(event)) {
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        if (focused && focused->window() == this && focused->isVisible()) {
            if (focused->isEnabled())
                focused->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
