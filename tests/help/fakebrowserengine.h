#pragma once

#include "help/browserengine.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

// A page view of FakeBrowserEngine.
class FakeBrowserView : public QWidget, public BrowserView
{
    Q_OBJECT
public:
    FakeBrowserView(QWidget *parent, BrowserEngine::LoadReport report);

    QWidget *widget() override { return this; }
    void navigate(const QUrl &address) override;
    void showPage(const QString &html, const QUrl &baseAddress) override;

    // Ends the current load as the engine would report it.
    void finishLoad(bool ok);

    QList<QUrl> navigations;
    QStringList pagesShown;
    QUrl current; // the address of the load under way or last shown

private:
    BrowserEngine::LoadReport m_report;
};

// A browser engine for tests of the help window: its views record what they were asked to load
// and show, and the test decides how each load ends. Nothing touches the network.
//
// @code
//   static FakeBrowserEngine engine; // the process keeps the first engine it is given
//   WebBrowser::setEngineProvider([] { return &engine; }); // before the first Navigate
//   ... click Help ...
//   QCOMPARE(engine.lastView()->navigations, {HelpPage::address()});
//   engine.lastView()->finishLoad(false); // unreachable: the shipped copy follows
// @endcode
class FakeBrowserEngine : public BrowserEngine
{
public:
    BrowserView *createView(QWidget *parent, LoadReport report) override;

    // Every view made, in order; a view is deleted with its browser control.
    QList<QPointer<FakeBrowserView>> views;
    FakeBrowserView *lastView() const { return views.isEmpty() ? nullptr : views.last().data(); }
};
