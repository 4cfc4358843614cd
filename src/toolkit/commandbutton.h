#pragma once

#include <QPushButton>

// A push button whose caption wraps onto several lines when the button is too narrow for one,
// as a tall, narrow button needs.
class CommandButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CommandButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
