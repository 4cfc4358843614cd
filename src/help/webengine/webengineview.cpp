#include "help/webengine/webengineview.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

WebEngineView::WebEngineView(QWidget *parent, BrowserEngine::LoadReport report)
    : QWebEngineView(parent)
{
    // loadingChanged tells a stopped load (superseded by a newer one) from a failed one, which
    // loadFinished(bool) does not; HTTP errors count as failures.
    connect(page(), &QWebEnginePage::loadingChanged, this,
            [report = std::move(report)](const QWebEngineLoadingInfo &info) {
                switch (info.status()) {
                case QWebEngineLoadingInfo::LoadSucceededStatus:
                    report(info.url(), true);
                    break;
                case QWebEngineLoadingInfo::LoadFailedStatus:
                    report(info.url(), false);
                    break;
                case QWebEngineLoadingInfo::LoadStartedStatus:
                case QWebEngineLoadingInfo::LoadStoppedStatus:
                    break;
                }
            });
}

void WebEngineView::navigate(const QUrl &address)
{
    load(address);
}

void WebEngineView::showPage(const QString &html, const QUrl &baseAddress)
{
    setHtml(html, baseAddress);
}
