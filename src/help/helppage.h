#pragma once

#include <QString>
#include <QUrl>

// The help page: online at http:// + the help host (a build setting) + /chat/help.htm, and a copy
// of it inside the program for when the web server cannot be reached.
namespace HelpPage {

// The same for every click on Help; nothing is appended to it.
QUrl address();

// Where the shipped copy lives in the program's resources; links within it resolve against this.
QUrl shippedCopyAddress();
QString shippedCopy();

// The shipped copy with one line at the top saying that `unreachable` could not be loaded.
QString offlineCopy(const QUrl &unreachable);

} // namespace HelpPage
