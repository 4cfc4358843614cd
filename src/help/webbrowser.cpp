#include "webbrowser.h"

WebBrowser::WebBrowser(QWidget *parent)
    : QWidget(parent)
{
}

void WebBrowser::Navigate(const QUrl &)
{
}
