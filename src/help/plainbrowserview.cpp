#include "help/plainbrowserview.h"

#include <QTimer>

PlainBrowserView::PlainBrowserView(QWidget *parent, BrowserEngine::LoadReport report)
    : QTextBrowser(parent)
    , m_report(std::move(report))
{
    // Anchors within the page work; links elsewhere would need the engine.
    setOpenLinks(true);
    setOpenExternalLinks(false);
}

void PlainBrowserView::navigate(const QUrl &address)
{
    // Reported from the event loop, as an engine would: Navigate returns first.
    QTimer::singleShot(0, this, [this, address] { m_report(address, false); });
}

void PlainBrowserView::showPage(const QString &html, const QUrl &baseAddress)
{
    document()->setBaseUrl(baseAddress);
    setHtml(html);
    QTimer::singleShot(0, this, [this, baseAddress] { m_report(baseAddress, true); });
}
