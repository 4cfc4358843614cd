#include "startup.h"

#include "ircchatcontrol.h"
#include "mainwindow.h"
#include "toolkit.h"

#include <QApplication>

void Startup::prepare()
{
    // The help window's browser engine shares the GUI's OpenGL contexts; this must be set before
    // the application object exists, even though the engine starts only when help is first shown.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

std::unique_ptr<Main> Startup::openMainWindow(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Tessarin"));
    Toolkit::initialise(app);

    auto window = std::make_unique<Main>(new IrcChatControl);
    QObject::connect(window.get(), &Main::exitRequested, &app, [] { QCoreApplication::exit(0); });
    window->show();
    return window;
}
