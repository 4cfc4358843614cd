#include "room/accounts/accountkeyring.h"

#include "room/irc/roomidentity.h"
#include "toolkit/appidentity.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <qt6keychain/keychain.h>

namespace {

// The services QtKeychain speaks to on a Linux desktop: the Secret Service, and KDE's wallet,
// which it prefers in a KDE session.
constexpr const char *kKeyringServices[] = {"org.freedesktop.secrets", "org.kde.kwalletd6",
                                            "org.kde.kwalletd5", "org.kde.kwalletd"};

// Whether any keyring service could answer: one owns its name on the session bus, or the bus
// would start one when asked.
bool keyringOnBus()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusConnectionInterface *daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon)
        return false;
    const QDBusReply<QStringList> startable = daemon->activatableServiceNames();
    for (const char *name : kKeyringServices) {
        const QString service = QString::fromLatin1(name);
        if (daemon->isServiceRegistered(service).value()
            || (startable.isValid() && startable.value().contains(service)))
            return true;
    }
    return false;
}

// One entry for each network (RoomIdentity), under the program's name.
QString keyOf(const QString &host)
{
    return QStringLiteral("IRC account on %1").arg(RoomIdentity::networkOf(host));
}

AccountKeyring::Status statusOf(const QKeychain::Job *job)
{
    switch (job->error()) {
    case QKeychain::NoError:
        return AccountKeyring::Status::Ok;
    case QKeychain::EntryNotFound:
        return AccountKeyring::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return AccountKeyring::Status::NoKeyring;
    default:
        // The library names a missing service as any other error, in words of the backend it
        // chose (the Secret Service's, or the wallet's in a KDE session): a keyring that refused
        // is one that runs.
        if (!keyringOnBus())
            return AccountKeyring::Status::NoKeyring;
        return AccountKeyring::Status::Failed;
    }
}

// The account and its password, as the keyring keeps them: UTF-8, a NUL between.
QByteArray encode(const IrcLogin &login)
{
    return login.account.toUtf8() + '\0' + login.password.toUtf8();
}

std::optional<IrcLogin> decode(const QByteArray &data)
{
    const qsizetype nul = data.indexOf('\0');
    if (nul <= 0)
        return std::nullopt;
    return IrcLogin{QString::fromUtf8(data.left(nul)), QString::fromUtf8(data.mid(nul + 1))};
}

template <typename JobType>
JobType *newJob()
{
    auto *job = new JobType(AppIdentity::name());
    job->setAutoDelete(true);
    // Never a file of ours in place of the keyring.
    job->setInsecureFallback(false);
    return job;
}

} // namespace

AccountKeyring::AccountKeyring(QObject *parent)
    : QObject(parent)
{
}

void AccountKeyring::look(const QString &host, QObject *context,
                          std::function<void(Status, const std::optional<IrcLogin> &)> done)
{
    auto *job = newJob<QKeychain::ReadPasswordJob>();
    job->setKey(keyOf(host));
    connect(job, &QKeychain::Job::finished, context, [job, done = std::move(done)] {
        Status status = statusOf(job);
        std::optional<IrcLogin> login;
        if (status == Status::Ok) {
            login = decode(job->binaryData());
            if (!login)
                status = Status::NotFound;
        }
        done(status, login);
    });
    job->start();
}

void AccountKeyring::remember(const QString &host, const IrcLogin &login, QObject *context,
                              std::function<void(Status)> done)
{
    auto *job = newJob<QKeychain::WritePasswordJob>();
    job->setKey(keyOf(host));
    job->setBinaryData(encode(login));
    connect(job, &QKeychain::Job::finished, context, [job, done = std::move(done)] { done(statusOf(job)); });
    job->start();
}

void AccountKeyring::forget(const QString &host, QObject *context, std::function<void(Status)> done)
{
    auto *job = newJob<QKeychain::DeletePasswordJob>();
    job->setKey(keyOf(host));
    connect(job, &QKeychain::Job::finished, context, [job, done = std::move(done)] { done(statusOf(job)); });
    job->start();
}

QString AccountKeyring::problem(Status status)
{
    switch (status) {
    case Status::Ok:
    case Status::NotFound:
        return {};
    case Status::NoKeyring:
        return tr("No keyring service runs on this desktop, so accounts cannot be remembered.");
    case Status::Failed:
        return tr("The desktop's keyring refused to keep the account (it may be locked).");
    }
    return {};
}
