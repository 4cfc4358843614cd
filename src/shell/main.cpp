#include "ircchatcontrol.h"
#include "mainwindow.h"
#include "toolkit.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The help window's browser engine shares the GUI's OpenGL contexts; this must be set before
    // the application object exists, even though the engine starts only when help is first shown.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessarin"));
    Toolkit::initialise(app);

    Main window(new IrcChatControl);
    QObject::connect(&window, &Main::exitRequested, &app, [] { QCoreApplication::exit(0); });
    window.show();
    return app.exec();
}
