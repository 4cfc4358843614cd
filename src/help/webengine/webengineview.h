/*
 * A Qt WebEngine view behind the BrowserView interface; its callback hears of loads that succeed
 * or fail, not of stopped ones.
 */
#pragma once

#include "help/browserengine.h"

#include <QWebEngineView>

class WebEngineView : public QWebEngineView, public BrowserView
{
    Q_OBJECT
public:
    WebEngineView(QWidget *parent, BrowserEngine::LoadReport report);

    QWidget *widget() override { return this; }
    void navigate(const QUrl &address) override;
    void showPage(const QString &html, const QUrl &baseAddress) override;
};
