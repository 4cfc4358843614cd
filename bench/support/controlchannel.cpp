/*
 * Gathers bytes from standard input into complete lines and emits each as a word list, while
 * replies go out through stdio, flushed line by line.
 */
#include "controlchannel.h"

#include <QSocketNotifier>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

ControlChannel::ControlChannel(QObject *parent)
    : QObject(parent)
    , m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    connect(m_notifier, &QSocketNotifier::activated, this, &ControlChannel::readInput);
}

void ControlChannel::say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ControlChannel::readInput()
{
    char chunk[4096];
    // One read per activation is enough: the notifier fires again while input remains.
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        m_notifier->setEnabled(false);
        emit closed();
        return;
    }
    if (n > 0)
        m_buffer.append(chunk, int(n));
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end).trimmed();
        // Removed before the signal goes out, so that a slot finds only the unhandled rest in the
        // buffer.
        m_buffer.remove(0, end + 1);
        if (!line.isEmpty())
            emit command(line.split(' '));
    }
}
