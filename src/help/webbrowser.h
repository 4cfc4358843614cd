#pragma once

#include <QWidget>

// The browser control of the help window. Navigate starts loading an address and returns.
class WebBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit WebBrowser(QWidget *parent = nullptr);

    void Navigate(const QUrl &address);
};
