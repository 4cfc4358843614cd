#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class BrowserEngine;
class BrowserView;

// The browser control of the help window. Navigate starts loading an address and returns; the
// control shows the page, or, when the address cannot be loaded, the copy of the help page that
// ships with the program under a line saying that the online page was unreachable.
//
// The browser engine is expensive, so nothing of it exists until the first Navigate: only then is
// the tessarin_webengine module loaded and a page view made. Without that module the control
// shows the shipped copy in a plain text view.
class WebBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    void Navigate(const QUrl &address);
    // Shows the copy of the help page that ships with the program, as it is: what a build without
    // an online help page shows for Help.
    void ShowShippedCopy();

    // The page view, or null before the first Navigate.
    BrowserView *view() const { return m_view; }

    // Where every browser control of the process takes its engine from; by default the
    // tessarin_webengine module. The provider runs once, at the first Navigate of the process, and
    // may give null (no engine: plain view). Tests hand in an engine of their own.
    using EngineProvider = std::function<BrowserEngine *()>;
    static void setEngineProvider(EngineProvider provider);
    // Whether the provider has run.
    static bool engineRequested();
    // Loads the tessarin_webengine module from the first folder that holds it; null if none
    // does. The default provider looks in engineFolders() of the executable's folder.
    static BrowserEngine *loadEngineModule(const QStringList &folders);
    // Where a program in programFolder looks for the module: beside itself (as built), then in
    // the installed library folder, found relative to it.
    static QStringList engineFolders(const QString &programFolder);

signals:
    // A page was shown: the address loaded, or the shipped copy (at its own address).
    void DocumentComplete(const QUrl &address);
    // The address of a Navigate could not be loaded; the shipped copy is shown next.
    void NavigateError(const QUrl &address);

private:
    void ensureView();
    void loadEnded(const QUrl &address, bool ok);
    void showShippedCopy(const QUrl &unreachable);

    BrowserView *m_view = nullptr;
    QPointer<QWidget> m_viewWidget;
    // The address of the last Navigate until its load has ended; the first outcome after a
    // Navigate is its own, since a newer load stops the older one silently.
    QUrl m_awaited;
};
