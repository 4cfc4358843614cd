/*
 * Runs a program as a child process and turns its standard output into a queue of reports, each a
 * line split at its spaces. readReports() fills the queue whenever output comes; waitFor()
 * searches it first and runs a nested event loop only if nothing there fits. Reports that nobody
 * asked for stay queued, so they may be asked for in another order than they came. start() must
 * succeed before anything is sent.
 */
#include "child.h"

#include "processprobe.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace {
constexpr int MaxErrorBytes = 4000;
}

Child::Child(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_process(new QProcess(this))
{
    connect(m_process, &QProcess::readyReadStandardOutput, this, &Child::readReports);
    connect(m_process, &QProcess::readyReadStandardError, this, [this] {
        m_errors += m_process->readAllStandardError();
        if (m_errors.size() > MaxErrorBytes)
            m_errors = m_errors.right(MaxErrorBytes);
    });
}

Child::~Child()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool Child::start(const QString &program, const QStringList &arguments,
                  const QProcessEnvironment &environment)
{
    m_process->setProcessEnvironment(environment);
    m_startedAt = ProcessProbe::nowNs();
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("%1: cannot run %2: %3").arg(m_name, program, m_process->errorString());
        return false;
    }
    return true;
}

qint64 Child::processId() const
{
    return m_process->processId();
}

void Child::send(const QByteArray &line)
{
    m_process->write(line + '\n');
}

std::optional<Child::Words> Child::waitFor(const QByteArray &verb, int timeoutMs,
                                           const std::function<bool(const Words &)> &match)
{
    auto find = [&]() -> std::optional<Words> {
        for (int i = 0; i < m_reports.size(); ++i) {
            const Words &w = m_reports.at(i);
            if (w.value(0) == "error") {
                m_error = QStringLiteral("%1 reported: %2").arg(m_name, QString::fromUtf8(w.mid(1).join(' ')));
                m_reports.removeAt(i);
                // An empty list stands for an error report: it ends the wait as a match would, and
                // the end of waitFor() turns it into nullopt with m_error already set.
                return Words{};
            }
            if (w.value(0) != verb || (match && !match(w)))
                continue;
            const Words found = w;
            // Runs downwards so that a removal does not shift the indexes still to visit; found is
            // a copy because w refers into the list.
            for (int j = i; j >= 0; --j) {
                if (m_reports.at(j).value(0) == verb)
                    m_reports.removeAt(j);
            }
            return found;
        }
        return std::nullopt;
    };

    std::optional<Words> found = find();
    if (!found && m_process->state() == QProcess::Running) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The constructor connected readReports() to the same signal earlier, and Qt calls slots
        // in the order of connection, so the queue is already filled when find() runs here.
        const auto reports = connect(m_process, &QProcess::readyReadStandardOutput, &loop, [&] {
            if ((found = find()))
                loop.quit();
        });
        const auto ended = connect(m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        loop.exec();
        disconnect(reports);
        disconnect(ended);
        if (!found)
            found = find();
    }
    if (found && found->isEmpty())
        return std::nullopt; // an error report
    if (!found) {
        m_error = m_process->state() == QProcess::Running
            ? QStringLiteral("%1: no \"%2\" within %3 ms").arg(m_name, QString::fromUtf8(verb)).arg(timeoutMs)
            : QStringLiteral("%1 ended (exit code %2)").arg(m_name).arg(m_process->exitCode());
        if (!m_errors.isEmpty())
            m_error += QStringLiteral("\n--- its standard error ---\n") + QString::fromUtf8(m_errors);
    }
    return found;
}

void Child::finish(int timeoutMs)
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    send("quit");
    // Closing the channel gives the program an end of input as well as the word quit.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(timeoutMs)) {
        m_process->kill();
        m_process->waitForFinished(timeoutMs);
    }
}

void Child::readReports()
{
    m_buffer += m_process->readAllStandardOutput();
    qsizetype end;
    // Only whole lines are taken; a piece without its newline stays in m_buffer until the rest
    // comes.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end).trimmed();
        m_buffer.remove(0, end + 1);
        if (!line.isEmpty())
            m_reports.append(line.split(' '));
    }
}
