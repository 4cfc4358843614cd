#pragma once

#include <QString>
#include <QUrl>

// The help page: online at http:// + the help host (a build setting) + /chat/help.htm, and a copy
// of it inside the program, shown when the web server cannot be reached and, in a build without
// a help host, in place of the online page.
namespace HelpPage {

// The build setting TESSARIN_HELP_HOST, a host name with an optional ":port"; empty when the
// build names no web server. Tests set their own.
QString host();
void setHost(const QString &host);

// The same for every click on Help; nothing is appended to it. Empty without a help host.
QUrl address();

// Where the shipped copy lives in the program's resources; links within it resolve against this.
QUrl shippedCopyAddress();
QString shippedCopy();

// The shipped copy with one line at the top saying that `unreachable` could not be loaded.
QString offlineCopy(const QUrl &unreachable);

} // namespace HelpPage
