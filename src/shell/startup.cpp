#include "shell/startup.h"

#include "room/widgets/enteroptions.h"
#include "room/widgets/ircchatcontrol.h"
#include "shell/mainwindow.h"
#include "toolkit/appidentity.h"
#include "toolkit/toolkit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Enters a room as a user would: Enter Room, the alias and room path typed into the join dialog,
// OK. The window's labels and the chat control see exactly what a click on OK gives them.
void enterThroughJoinDialog(Main *window, const QString &alias, const QString &roomPath)
{
    window->cmdEnterRoom->click();
    EnterOptions *dialog = window->enterOptions();
    if (!dialog)
        return;
    if (!alias.isEmpty())
        dialog->ComboAlias->setEditText(alias);
    dialog->ComboRoomPath->setEditText(roomPath);
    dialog->cmdOK->click();
}

} // namespace

std::unique_ptr<Main> Startup::openMainWindow(QApplication &app)
{
    QApplication::setApplicationName(AppIdentity::name());
    // A Wayland compositor finds the window's icon and name through its desktop entry.
    QGuiApplication::setDesktopFileName(AppIdentity::desktopEntry());
    Toolkit::initialise(app);

    auto window = std::make_unique<Main>(new IrcChatControl);
    QObject::connect(window.get(), &Main::exitRequested, &app, [] { QCoreApplication::exit(0); });
    window->show();

    const QString roomPath = qEnvironmentVariable(EnterRoomVariable);
    if (!roomPath.isEmpty()) {
        const QString alias = qEnvironmentVariable(EnterAliasVariable);
        QTimer::singleShot(0, window.get(), [w = window.get(), alias, roomPath] {
            enterThroughJoinDialog(w, alias, roomPath);
        });
    }
    return window;
}
