/*
 * Keeps a top-level window's client area readable and settable in twips, while Qt works in pixels,
 * and stretches one browser control over it. Top, Height and setTop all mean the restored window,
 * whatever its present state. While it is maximized or minimized, setTop parks the rectangle in
 * m_pendingArea, where the getters look first, and changeEvent applies it on restoring.
 */
#include "help/form1.h"

#include "help/webbrowser.h"
#include "toolkit/appidentity.h"
#include "toolkit/twips.h"

#include <QEvent>

namespace {
// The restored window's client area, and the browser's size before the first resize.
constexpr float RestoredLeft = 1575, RestoredTop = 1485, RestoredWidth = 4035,
                RestoredHeight = 2325;
constexpr float BrowserWidth = 2040, BrowserHeight = 1410;
} // namespace

Form1::Form1(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(AppIdentity::name());
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(Twips::toPixels(RestoredLeft), Twips::toPixels(RestoredTop),
                Twips::toPixels(RestoredWidth), Twips::toPixels(RestoredHeight));
    WebBrowser1 = new WebBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    Twips::setGeometry(WebBrowser1, 0, 0, BrowserWidth, BrowserHeight);
}

bool Form1::isRestored() const
{
    return !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

QRect Form1::restoredGeometry() const
{
    return isRestored() ? geometry() : normalGeometry();
}

float Form1::Top() const
{
    return float(m_pendingArea.value_or(restoredGeometry()).top() * Twips::PerPixel);
}

float Form1::Height() const
{
    return float(m_pendingArea.value_or(restoredGeometry()).height() * Twips::PerPixel);
}

void Form1::setTop(float top)
{
    // Starting from an area still pending lets repeated calls build on one another; moveTop keeps
    // the height.
    QRect area = m_pendingArea.value_or(restoredGeometry());
    area.moveTop(Twips::toPixels(top));
    if (isRestored()) {
        m_pendingArea.reset();
        setGeometry(area);
    } else {
        m_pendingArea = area;
    }
}

void Form1::resizeEvent(QResizeEvent *)
{
    // Qt holds back resize events of a hidden widget until it is shown, so the constructor's
    // setGeometry cannot arrive here before WebBrowser1 exists.
    Twips::setSize(WebBrowser1, float(width() * Twips::PerPixel),
                   float(height() * Twips::PerPixel));
}

void Form1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A minimized window can return to maximized, which also sends this event; the area then goes
    // on waiting.
    if (event->type() == QEvent::WindowStateChange && isRestored() && m_pendingArea) {
        setGeometry(*m_pendingArea);
        m_pendingArea.reset();
    }
}
