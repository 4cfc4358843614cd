# The Debian package, made from the build tree with cpack (scripts/package):
#   cpack --config build/CPackConfig.cmake -B build/package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessarin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${TESSARIN_PACKAGE_PREFIX})
set(CPACK_PACKAGE_CONTACT "${TESSARIN_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSARIN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/tessarin/tessarin")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from dpkg-shlibdeps (Qt's X display plugin and TLS backend come with its Gui
# and Network libraries); the font the windows are laid out in is asked for by name, so no library
# dependency brings it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# On a Wayland desktop Qt draws the window natively with its Wayland plugin, and the compositor
# finds the desktop entry (and its icon) from the window's app id; without the plugin the window
# goes through XWayland and is matched by its X class (StartupWMClass in the entry).
# The program's own texts in other languages are built in; Qt's (the buttons of a question box)
# come from Qt's translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
# The IRC server that scripts/demo and scripts/lan-server start, for a game with no network.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ngircd")
# The first line is the synopsis; CPack indents the rest as Debian's control file wants it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "checkers with a friend in a room of an IRC network
Tessarin is a checkers board for two people who meet in a room (a channel)
of an IRC network. Each player runs the program and enters the same room;
every piece a player drops on the board is sent to the room, and every other
copy in the room moves the same piece.

The program enforces no rule: players move, capture and take turns on their
own, as over a real board. Beside the board are the room's conversation, a
turn indicator and tools to see a member's real name, ignore a member or
refuse whispers. It plays on public IRC networks over TLS or on a small
server of the local network.")

include(CPack)
