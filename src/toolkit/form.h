#pragma once

#include <QDialog>

// A window with a per-window default button (Enter presses it, or the focused button) and no
// cancel button: Esc presses nothing and does not close the window.
class Form : public QDialog
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
