#pragma once

#include <QString>

// How the program names itself to the desktop: the window titles, the application name, the
// notifications' icon and the desktop entry (whose file the package installs under this id).
namespace AppIdentity {

inline QString name() { return QStringLiteral("Tessarin"); }
// An icon of the desktop's theme, installed by the package.
inline QString iconName() { return QStringLiteral("tessarin"); }
// The desktop entry's name without ".desktop".
inline QString desktopEntry() { return QStringLiteral("io.github.tessarin.Tessarin"); }

} // namespace AppIdentity
