#include "form1.h"

#include "twips.h"
#include "webbrowser.h"

Form1::Form1(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Tessarin"));
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(Twips::toPixels(1575), Twips::toPixels(1485), Twips::toPixels(4035),
                Twips::toPixels(2325));
    WebBrowser1 = new WebBrowser(this);
    Twips::setGeometry(WebBrowser1, 0, 0, 2040, 1410);
}

void Form1::resizeEvent(QResizeEvent *)
{
    Twips::setSize(WebBrowser1, float(width() * Twips::PerPixel),
                   float(height() * Twips::PerPixel));
}
