#include "shell/startup.h"

#include "room/widgets/ircchatcontrol.h"
#include "shell/mainwindow.h"
#include "toolkit/toolkit.h"

#include <QApplication>

std::unique_ptr<Main> Startup::openMainWindow(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Tessarin"));
    Toolkit::initialise(app);

    auto window = std::make_unique<Main>(new IrcChatControl);
    QObject::connect(window.get(), &Main::exitRequested, &app, [] { QCoreApplication::exit(0); });
    window->show();
    return window;
}
