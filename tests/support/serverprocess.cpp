/*
 * Carries a test server's child process from preparation to its end. Its port and file helpers
 * come before the start. Preparation must happen before the process starts, because it installs
 * the channel mode and a hook that runs in the child. While the server runs, its output collects
 * in a buffer owned by the caller, which must outlive the process object. Stopping reads the
 * remaining output and then deletes that object.
 */
#include "serverprocess.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTcpServer>

#include <memory>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace ServerProcess {
namespace {
constexpr int StopTimeoutMs = 10000;
constexpr qsizetype MaxOutputBytes = 4 * 1024 * 1024;
} // namespace

QList<quint16> freeLoopbackPorts(int count)
{
    QList<quint16> ports;
    // The sockets close when this vector is destroyed on return, which frees the ports for the
    // servers that will bind them.
    std::vector<std::unique_ptr<QTcpServer>> listeners;
    for (int i = 0; i < count; ++i) {
        auto listener = std::make_unique<QTcpServer>();
        if (!listener->listen(QHostAddress::LocalHost, 0))
            return {};
        ports.append(listener->serverPort());
        listeners.push_back(std::move(listener));
    }
    return ports;
}

bool writeFile(const QString &path, const QByteArray &text, QString *error)
{
    QFile file(path);
    // A short write counts as a failure too, since the written count must equal the text's size.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

Account unprivilegedAccount()
{
    Account account;
    if (const passwd *nobody = getpwnam("nobody")) {
        account.uid = nobody->pw_uid;
        account.gid = nobody->pw_gid;
    } else {
        account.uid = 65534;
        account.gid = 65534;
    }
    return account;
}

// The folder itself comes first because the iterator yields only what lies below it. The first
// failure ends the walk, so entries changed before it keep their new owner.
bool handOver(const QString &dir, const Account &account, QString *error)
{
    if (::chown(QFile::encodeName(dir).constData(), account.uid, account.gid) != 0) {
        *error = QStringLiteral("cannot hand %1 to uid %2").arg(dir).arg(account.uid);
        return false;
    }
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (::chown(QFile::encodeName(path).constData(), account.uid, account.gid) != 0) {
            *error = QStringLiteral("cannot hand %1 to uid %2").arg(path).arg(account.uid);
            return false;
        }
    }
    return true;
}

void prepare(QProcess *process, QByteArray *output, bool dropPrivileges, const Account &account)
{
    output->clear();
    process->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, output] {
        *output += process->readAllStandardOutput();
        // Drops the oldest bytes: with 4,194,000 held and 1,000 more arriving, 4,195,000 exceeds
        // the limit of 4,194,304, so the first 696 go.
        if (output->size() > MaxOutputBytes)
            output->remove(0, output->size() - MaxOutputBytes);
    });
    // Runs in the child between fork and exec, so it keeps to plain system calls; the captures are
    // copies.
    process->setChildProcessModifier([dropPrivileges, account] {
        // A server that crashes on its way down (inspircd does at times) leaves no core file.
        const rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups.
        if (dropPrivileges
            && (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 || ::setuid(account.uid) != 0)) {
            // The size less one leaves out the terminating NUL. As the channels are merged, the
            // text ends up in *output.
            static const char message[] = "cannot switch to an unprivileged user\n";
            (void)!::write(STDERR_FILENO, message, sizeof message - 1);
            ::_exit(126);
        }
    });
}

void stop(QProcess *&process, QByteArray *output, bool gently)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        if (gently)
            process->terminate();
        // Without gently the first test already holds, so kill follows without waiting for a
        // voluntary exit.
        if (!gently || !process->waitForFinished(StopTimeoutMs)) {
            process->kill();
            process->waitForFinished(StopTimeoutMs);
        }
    }
    *output += process->readAllStandardOutput();
    delete process;
    process = nullptr;
}

} // namespace ServerProcess
