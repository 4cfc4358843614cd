#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Main;
class QApplication;

// How the program starts, in one place, so that the program and its start-up benchmark build the
// very same window.
//
// @code
//   QApplication app(argc, argv);
//   const std::unique_ptr<Main> window = Startup::openMainWindow(app);
//   return app.exec();
// @endcode
namespace Startup {

// Names the application, gives it the program's look and shows the main window with the real chat
// control, the preferences kept in the desktop's settings (Preferences: the alias and rooms the
// join dialog offers, the window's place) and the games saved in the desktop's data folder
// (LastingGame); Exit on the window ends the event loop.
//
// When TESSARIN_ENTER_ROOM holds a room path, the window then enters that room by itself through
// the join dialog, as the alias in TESSARIN_ENTER_ALIAS (the alias the dialog offers when unset).
// scripts/demo starts two copies this way; without the variable the window waits for the user.
//
// Otherwise, when the command line names a room (a room path or an irc:// or ircs:// link, as a
// desktop entry's %u hands it on), the join dialog opens with it in the room box, and the user
// chooses the alias and says OK.
std::unique_ptr<Main> openMainWindow(QApplication &app);
// As above, with the command line given.
std::unique_ptr<Main> openMainWindow(QApplication &app, const QStringList &arguments);

// The first argument after the program's name that is written as a room (whether or not it is a
// valid one: the session says what is wrong with it); nothing when none is.
std::optional<QString> roomFromArguments(const QStringList &arguments);

inline constexpr char EnterRoomVariable[] = "TESSARIN_ENTER_ROOM";
inline constexpr char EnterAliasVariable[] = "TESSARIN_ENTER_ALIAS";

} // namespace Startup
