#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An account to log in to while registering (SASL PLAIN). It lives in memory for the run of the
// program only: nothing writes, logs or shows it, and its password leaves only in the
// AUTHENTICATE lines, only over a link that maySendPassword allows.
//
// @code
//   IrcLogin login{"alice", "secret"};
//   if (!IrcLogin::maySendPassword(path.host, path.tls)) refuse();
//   for (const QByteArray &chunk : login.plainChunks()) link.send("AUTHENTICATE", {chunk});
// @endcode
struct IrcLogin
{
    QString account;
    QString password;

    bool isEmpty() const { return account.isEmpty(); }
    // PLAIN's message, "account NUL account NUL password" in base64, in the pieces AUTHENTICATE
    // carries: 400 bytes each, and a "+" after a last piece of exactly 400.
    QList<QByteArray> plainChunks() const;

    // A password goes over TLS, or over plain TCP to this computer only (a loopback address or
    // "localhost"); never over plain TCP to anywhere else.
    static bool maySendPassword(const QString &host, bool tls);
};
