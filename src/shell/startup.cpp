#include "shell/startup.h"

#include "room/accounts/accountkeyring.h"
#include "room/irc/roompath.h"
#include "room/widgets/enteroptions.h"
#include "room/widgets/ircchatcontrol.h"
#include "shell/lastinggame.h"
#include "shell/language.h"
#include "shell/mainwindow.h"
#include "shell/preferences.h"
#include "toolkit/appidentity.h"
#include "toolkit/toolkit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Enter Room, with the room path typed into the join dialog; nothing when the window shows none.
EnterOptions *openJoinDialog(Main *window, const QString &roomPath)
{
    window->cmdEnterRoom->click();
    EnterOptions *dialog = window->enterOptions();
    if (dialog)
        dialog->ComboRoomPath->setEditText(roomPath);
    return dialog;
}

// Enters a room as a user would: Enter Room, the alias and room path typed into the join dialog,
// OK. The window's labels and the chat control see exactly what a click on OK gives them.
void enterThroughJoinDialog(Main *window, const QString &alias, const QString &roomPath)
{
    EnterOptions *dialog = openJoinDialog(window, roomPath);
    if (!dialog)
        return;
    if (!alias.isEmpty())
        dialog->ComboAlias->setEditText(alias);
    dialog->cmdOK->click();
}

} // namespace

std::optional<QString> Startup::roomFromArguments(const QStringList &arguments)
{
    for (const QString &argument : arguments.mid(1)) {
        const RoomPathStatus status = parseRoomAddress(argument).status;
        if (status != RoomPathStatus::MissingSlashes && status != RoomPathStatus::Empty)
            return argument.trimmed();
    }
    return std::nullopt;
}

std::unique_ptr<Main> Startup::openMainWindow(QApplication &app)
{
    return openMainWindow(app, QCoreApplication::arguments());
}

std::unique_ptr<Main> Startup::openMainWindow(QApplication &app, const QStringList &arguments)
{
    // The names also place the settings and the saved games (Preferences, SavedGames).
    QApplication::setApplicationName(AppIdentity::name());
    QApplication::setOrganizationName(AppIdentity::organisation());
    // A Wayland compositor finds the window's icon and name through its desktop entry.
    QGuiApplication::setDesktopFileName(AppIdentity::desktopEntry());
    Language::install(app);
    Toolkit::initialise(app);

    auto *chat = new IrcChatControl;
    chat->setKeyring(new AccountKeyring(chat));
    auto window = std::make_unique<Main>(chat, Preferences::desktop());
    new LastingGame(*window, SavedGames(SavedGames::desktopFolder()), window.get());
    QObject::connect(window.get(), &Main::exitRequested, &app, [] { QCoreApplication::exit(0); });
    // The window's place: where it was left, unless the command line says (-qwindowgeometry).
    window->restoreGeometry(window->preferences().windowGeometry());
    QObject::connect(&app, &QCoreApplication::aboutToQuit, window.get(), [w = window.get()] {
        w->preferences().setWindowGeometry(w->saveGeometry());
    });
    window->show();

    const QString roomPath = qEnvironmentVariable(EnterRoomVariable);
    if (!roomPath.isEmpty()) {
        const QString alias = qEnvironmentVariable(EnterAliasVariable);
        QTimer::singleShot(0, window.get(), [w = window.get(), alias, roomPath] {
            enterThroughJoinDialog(w, alias, roomPath);
        });
    } else if (const std::optional<QString> link = roomFromArguments(arguments)) {
        // A link opened from elsewhere: the user still chooses the alias and says OK.
        QTimer::singleShot(0, window.get(), [w = window.get(), room = *link] { openJoinDialog(w, room); });
    }
    return window;
}
