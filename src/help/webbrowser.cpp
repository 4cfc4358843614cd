#include "help/webbrowser.h"

#include "help/browserengine.h"
#include "help/helppage.h"
#include "help/plainbrowserview.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>
#include <QOpenGLContext>
#include <QVBoxLayout>

#include <unistd.h>

// Exported by Qt GUI without a public header: the context that QGuiApplication shares with every
// OpenGL user when Qt::AA_ShareOpenGLContexts is set at start.
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

BrowserEngine *loadInstalledEngine()
{
    return WebBrowser::loadEngineModule(
        WebBrowser::engineFolders(QCoreApplication::applicationDirPath()));
}

WebBrowser::EngineProvider &engineProvider()
{
    static WebBrowser::EngineProvider provider = loadInstalledEngine;
    return provider;
}

bool g_engineRequested = false;

BrowserEngine *engine()
{
    static BrowserEngine *const engine = [] {
        g_engineRequested = true;
        return engineProvider()();
    }();
    return engine;
}

} // namespace

WebBrowser::WebBrowser(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

WebBrowser::~WebBrowser()
{
    // The view reports to this control; it goes first, while the control is still whole.
    delete m_viewWidget;
}

void WebBrowser::setEngineProvider(EngineProvider provider)
{
    engineProvider() = std::move(provider);
}

bool WebBrowser::engineRequested()
{
    return g_engineRequested;
}

QStringList WebBrowser::engineFolders(const QString &programFolder)
{
    return {programFolder,
            QDir::cleanPath(programFolder + QStringLiteral("/" TESSARIN_ENGINE_DIR_FROM_PROGRAM))};
}

BrowserEngine *WebBrowser::loadEngineModule(const QStringList &folders)
{
    // The engine composes its pages in OpenGL contexts shared with the GUI's. Qt makes the shared
    // context at start when Qt::AA_ShareOpenGLContexts is set, which would load the OpenGL driver
    // into every run of the program; it is made here instead, when help is first shown.
    // As Qt does, the context is shared even where it cannot be created (no OpenGL on the
    // platform): the engine then renders in software, but it must find a context to look at.
    if (!qt_gl_global_share_context()) {
        auto *context = new QOpenGLContext;
        context->create();
        qt_gl_set_global_share_context(context);
    }

    // Chromium refuses to start as root with its sandbox on. The switch is read when the engine
    // starts, so it is set before the module is loaded, and only for root.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    for (const QString &folder : folders) {
        QPluginLoader loader(folder + QStringLiteral("/tessarin_webengine"));
        if (auto *engine = qobject_cast<BrowserEngine *>(loader.instance()))
            return engine; // the module stays loaded for the life of the process
    }
    return nullptr;
}

void WebBrowser::Navigate(const QUrl &address)
{
    ensureView();
    m_awaited = address;
    m_view->navigate(address);
}

void WebBrowser::ShowShippedCopy()
{
    ensureView();
    m_awaited.clear(); // a load under way is no longer awaited: its failure shows no copy
    m_view->showPage(HelpPage::shippedCopy(), HelpPage::shippedCopyAddress());
}

void WebBrowser::ensureView()
{
    if (m_view)
        return;
    auto report = [this](const QUrl &address, bool ok) { loadEnded(address, ok); };
    if (BrowserEngine *e = engine())
        m_view = e->createView(this, report);
    if (!m_view)
        m_view = new PlainBrowserView(this, report);
    m_viewWidget = m_view->widget();
    layout()->addWidget(m_viewWidget);
}

void WebBrowser::loadEnded(const QUrl &address, bool ok)
{
    const bool awaited = !m_awaited.isEmpty();
    const QUrl navigated = m_awaited;
    m_awaited.clear();
    if (ok) {
        emit DocumentComplete(address);
        return;
    }
    if (!awaited)
        return; // a link the user followed: the engine shows its own error page
    emit NavigateError(navigated);
    showShippedCopy(navigated);
}

void WebBrowser::showShippedCopy(const QUrl &unreachable)
{
    m_view->showPage(HelpPage::offlineCopy(unreachable), HelpPage::shippedCopyAddress());
}
