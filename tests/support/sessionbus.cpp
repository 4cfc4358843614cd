#include "sessionbus.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace {
constexpr int StartMs = 20000;
}

SessionBus::SessionBus(QObject *parent)
    : QObject(parent)
{
}

SessionBus::~SessionBus()
{
    stop();
}

bool SessionBus::start()
{
    // --print-address prints the address once the daemon listens; --nofork keeps it our child.
    m_daemon = new QProcess(this);
    m_daemon->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon->waitForStarted(StartMs)) {
        m_error = QStringLiteral("dbus-daemon does not start: ") + m_daemon->errorString();
        return false;
    }
    QByteArray line;
    const QDeadlineTimer deadline(StartMs);
    while (!line.contains('\n') && !deadline.hasExpired() && m_daemon->state() == QProcess::Running) {
        m_daemon->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        line += m_daemon->readAllStandardOutput();
    }
    m_address = QString::fromUtf8(line.trimmed());
    if (m_address.isEmpty()) {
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
    if (!m_daemon->waitForFinished(5000)) {
        m_daemon->kill();
        m_daemon->waitForFinished(5000);
    }
    delete m_daemon;
    m_daemon = nullptr;
}
