#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An account to log in to while registering (SASL PLAIN). It lives in memory for the run of the
// program only: nothing writes, logs or shows it, and its password leaves only in the
// AUTHENTICATE lines, only to the server it was given for (belongsTo), only over a link that
// maySendPassword allows.
//
// @code
//   IrcLogin login{"alice", "secret", "irc.example.net"};
//   if (!login.belongsTo(path.host) || !IrcLogin::maySendPassword(path.host, path.tls)) refuse();
//   for (const QByteArray &chunk : login.plainChunks()) link.send("AUTHENTICATE", {chunk});
// @endcode
struct IrcLogin
{
    QString account;
    QString password;
    // The server the account was given for, as the room path names it. Empty until it is known:
    // such a login goes to no server at all.
    QString host;

    bool isEmpty() const { return account.isEmpty(); }
    // True when this login may go to `host`: the one it was given for, in any case, with or without
    // a final dot. Another name or address of the same machine is another server.
    bool belongsTo(const QString &host) const;
    // The same login, given for `host`.
    IrcLogin givenFor(const QString &host) const;
    // PLAIN's message, "account NUL account NUL password" in base64, in the pieces AUTHENTICATE
    // carries: 400 bytes each, and a "+" after a last piece of exactly 400.
    QList<QByteArray> plainChunks() const;

    // A password goes over TLS, or over plain TCP to this computer only (a loopback address or
    // "localhost"); never over plain TCP to anywhere else.
    static bool maySendPassword(const QString &host, bool tls);
};
