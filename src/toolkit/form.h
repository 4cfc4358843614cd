#pragma once

#include <QDialog>

class QKeyEvent;

// A window with a default button and no cancel button: Enter presses the button that has the
// focus, or the default button when the focus is elsewhere; Esc presses nothing and does not
// close the window.
class Form : public QDialog
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

protected:
    void keyPressEvent(QKeyEvent *event) override;

    // Return, or Enter of the keypad, without a modifier.
    static bool isEnterKey(const QKeyEvent *event);
};
