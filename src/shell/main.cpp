/*
 * Opens the main window and runs the event loop.
 */
#include "shell/mainwindow.h"
#include "shell/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Declared after app, so destroyed before it.
    const std::unique_ptr<Main> window = Startup::openMainWindow(app);
    return app.exec();
}
