#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

class QProcess;

// What the test servers (IRC servers, services) share as processes: free loopback ports, files in
// their folder, an unprivileged account to run as when the tests run as root, and their output,
// kept until they are stopped.
//
// @code
//   m_process = new QProcess(this);
//   ServerProcess::prepare(m_process, &m_output, ::geteuid() == 0, ServerProcess::unprivilegedAccount());
//   m_process->start(program, arguments);
//   ...
//   ServerProcess::stop(m_process, &m_output); // m_process is null afterwards
// @endcode
namespace ServerProcess {

// Binds listeners to port 0 on loopback and hands back what the kernel chose; all are held open
// together so that the ports differ. Empty when one could not be bound.
QList<quint16> freeLoopbackPorts(int count);

bool writeFile(const QString &path, const QByteArray &text, QString *error);

struct Account
{
    uid_t uid = 0;
    gid_t gid = 0;
};
// "nobody", or 65534 where there is no such entry.
Account unprivilegedAccount();
// Gives dir and everything in it to account, so that a server running as it can write there.
bool handOver(const QString &dir, const Account &account, QString *error);

// Merges the process's two channels into *output, of which the last 4 MiB are kept; the process
// leaves no core file and, with dropPrivileges, runs as account (it exits with 126 if it cannot).
void prepare(QProcess *process, QByteArray *output, bool dropPrivileges, const Account &account);

// Ends the process (asked to stop, killed when it does not within 10 s; killed at once unless
// gently), adds what it wrote last to *output, deletes it and sets process to null.
void stop(QProcess *&process, QByteArray *output, bool gently = true);

} // namespace ServerProcess
