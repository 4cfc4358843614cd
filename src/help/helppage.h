#pragma once

#include <QUrl>

namespace HelpPage {
// http:// + the help host (a build setting) + /chat/help.htm; the same for every click.
QUrl address();
}
