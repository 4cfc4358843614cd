#pragma once

#include <QtPlugin>

#include <functional>

class QString;
class QUrl;
class QWidget;

// A page view made by a browser engine. The view is a widget owned by the parent it was made
// with; this interface is how the help window's browser control drives it.
class BrowserView
{
public:
    virtual ~BrowserView() = default;

    virtual QWidget *widget() = 0;
    // Starts loading the address and returns at once.
    virtual void navigate(const QUrl &address) = 0;
    // Shows a page given as text; relative links in it resolve against baseAddress.
    virtual void showPage(const QString &html, const QUrl &baseAddress) = 0;
};

// What the tessarin_webengine module provides: it keeps the browser engine's libraries out of the
// program until help is first shown.
//
// @code
//   QPluginLoader loader(dir + "/tessarin_webengine");
//   auto *engine = qobject_cast<BrowserEngine *>(loader.instance());
//   BrowserView *view = engine->createView(parent, [](const QUrl &address, bool ok) { ... });
//   view->navigate(address);
// @endcode
class BrowserEngine
{
public:
    // Reports how a load ended: ok false when the address could not be loaded or answered
    // with an HTTP error. A load that another load or the user stopped is not reported.
    using LoadReport = std::function<void(const QUrl &address, bool ok)>;

    virtual ~BrowserEngine() = default;

    // The first view starts the engine.
    virtual BrowserView *createView(QWidget *parent, LoadReport report) = 0;
};

#define BrowserEngine_iid "org.tessarin.BrowserEngine/1"
Q_DECLARE_INTERFACE(BrowserEngine, BrowserEngine_iid)
