#pragma once

#include <QWidget>

class WebBrowser;

// The help window: a browser control that always fills the client area.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);

    WebBrowser *WebBrowser1;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
