#pragma once

#include "room/irc/irclogin.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The accounts the user asked to remember, one for each server, in the desktop's keyring (the
// Secret Service on the session bus, through QtKeychain). Nothing is ever written to a file of
// ours: without a keyring service nothing is remembered, and status() says so. Every call answers
// later, on the event loop, through the function it was given.
//
// @code
//   AccountKeyring keyring;
//   keyring.remember("irc.example.net", {"anna", "secret"}, [](AccountKeyring::Status s) { ... });
//   keyring.look("irc.example.net", [](AccountKeyring::Status s, const std::optional<IrcLogin> &login) { ... });
//   keyring.forget("irc.example.net", [](AccountKeyring::Status s) { ... });
// @endcode
class AccountKeyring : public QObject
{
    Q_OBJECT
public:
    enum class Status {
        Ok,
        NotFound,  // the keyring works and holds no account for that server
        NoKeyring, // no keyring service answers on this desktop
        Failed,    // the keyring refused (locked, access denied, ...)
    };

    explicit AccountKeyring(QObject *parent = nullptr);

    void look(const QString &host, QObject *context, std::function<void(Status, const std::optional<IrcLogin> &)> done);
    void remember(const QString &host, const IrcLogin &login, QObject *context, std::function<void(Status)> done);
    void forget(const QString &host, QObject *context, std::function<void(Status)> done);

    // One sentence on why an account cannot be remembered; empty for Ok and NotFound.
    static QString problem(Status status);
};
