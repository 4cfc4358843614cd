/*
 * Runs a private dbus-daemon as a child process and learns its address from what it prints.
 * Starting blocks until that line has arrived, the daemon has ended or the time is up, so after
 * success the address can be used at once. Failures leave a text in the error string. Stopping
 * ends the child but keeps the address and the error text.
 */
#include "sessionbus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
constexpr int StartMs = 20000;
}

SessionBus::SessionBus(QObject *parent)
    : QObject(parent)
{
}

SessionBus::~SessionBus()
{
    // The daemon goes before the folder that holds its configuration file.
    stop();
    delete m_configDir;
}

bool SessionBus::start(bool services)
{
    QStringList arguments{QStringLiteral("--session")};
    if (!services) {
        // The session bus's own configuration without its folders of services to start.
        delete m_configDir;
        m_configDir = new QTemporaryDir;
        QFile config(m_configDir->filePath(QStringLiteral("session.conf")));
        if (!m_configDir->isValid() || !config.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("no folder for the bus configuration");
            return false;
        }
        // The daemon picks the socket's name under /tmp itself, so the address is known only from
        // its output. The policy lets a client own any name and receive messages meant for others.
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                     "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        // Replaces --session instead of adding to it, so that only this file configures the bus.
        arguments = {QStringLiteral("--config-file=") + config.fileName()};
    }
    // --print-address prints the address once the daemon listens; --nofork keeps it our child.
    m_daemon = new QProcess(this);
    m_daemon->start(QStringLiteral("dbus-daemon"),
                    arguments + QStringList{QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                            QStringLiteral("--print-address=1")});
    if (!m_daemon->waitForStarted(StartMs)) {
        m_error = QStringLiteral("dbus-daemon does not start: ") + m_daemon->errorString();
        return false;
    }
    QByteArray line;
    const QDeadlineTimer deadline(StartMs);
    // The line may arrive in pieces, so reading goes on until its newline; a daemon that exits
    // early ends the loop too.
    while (!line.contains('\n') && !deadline.hasExpired() && m_daemon->state() == QProcess::Running) {
        m_daemon->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        line += m_daemon->readAllStandardOutput();
    }
    m_address = QString::fromUtf8(line.trimmed());
    if (m_address.isEmpty()) {
        // The error output has to be read before stop(), which deletes the process.
        m_error = QStringLiteral("dbus-daemon printed no address: ")
            + QString::fromLocal8Bit(m_daemon->readAllStandardError());
        stop();
        return false;
    }
    return true;
}

void SessionBus::stop()
{
    if (!m_daemon)
        return;
    m_daemon->terminate();
    // If the daemon has already ended, both waits return false at once and the signals do nothing.
    if (!m_daemon->waitForFinished(5000)) {
        m_daemon->kill();
        m_daemon->waitForFinished(5000);
    }
    delete m_daemon;
    m_daemon = nullptr;
}
