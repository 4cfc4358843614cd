#pragma once

#include <QString>

// How the program names itself to the desktop: the window titles, the application and
// organisation names (which also name the folders of its settings and saved games), the
// notifications' icon and the desktop entry (whose file the package installs under this id).
namespace AppIdentity {

inline QString name() { return QStringLiteral("Tessarin"); }
// With name(), where Qt's settings and data folders lie: ~/.config/Tessarin/Tessarin.conf and
// ~/.local/share/Tessarin/Tessarin/ (XDG_CONFIG_HOME and XDG_DATA_HOME move them).
inline QString organisation() { return QStringLiteral("Tessarin"); }
// An icon of the desktop's theme, installed by the package.
inline QString iconName() { return QStringLiteral("tessarin"); }
// The desktop entry's name without ".desktop".
inline QString desktopEntry() { return QStringLiteral("io.github.tessarin.Tessarin"); }

} // namespace AppIdentity
