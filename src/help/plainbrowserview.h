#pragma once

#include "help/browserengine.h"

#include <QTextBrowser>

// A page view without a browser engine: it shows pages given as text and loads nothing from the
// network. Used when the engine module is missing.
class PlainBrowserView : public QTextBrowser, public BrowserView
{
    Q_OBJECT
public:
    PlainBrowserView(QWidget *parent, BrowserEngine::LoadReport report);

    QWidget *widget() override { return this; }
    void navigate(const QUrl &address) override; // reports a failure at once
    void showPage(const QString &html, const QUrl &baseAddress) override;

private:
    BrowserEngine::LoadReport m_report;
};
