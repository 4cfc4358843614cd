/*
 * Answers DNS queries on a loopback UDP socket from a background thread, telling well-formed ones
 * that the name does not exist. start() opens a wake pipe and the socket before it launches run(),
 * which polls both until stop() writes to the pipe. stop() joins the thread before it closes the
 * descriptors, so run() uses them without a lock; the answer count is atomic because a caller may
 * read it meanwhile.
 */
#include "loopbackresolver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

LoopbackResolver::~LoopbackResolver()
{
    stop();
}

bool LoopbackResolver::start(QString *error)
{
    stop();
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        *error = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname() then reports.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        *error = QStringLiteral("cannot open a loopback UDP port: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        // The message is built first, as closing descriptors here can change errno.
        stop();
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
    return true;
}

void LoopbackResolver::stop()
{
    if (m_thread.joinable()) {
        const char wake = 0;
        (void)!::write(m_wakeWrite, &wake, 1);
        m_thread.join();
    }
    // The -1 marks a descriptor as closed, so repeated calls, as from start() and then the
    // destructor, close nothing twice.
    for (int *fd : {&m_socket, &m_wakeRead, &m_wakeWrite}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    m_port = 0;
}

quint16 LoopbackResolver::port() const
{
    return m_port;
}

int LoopbackResolver::queriesAnswered() const
{
    return m_answered.load();
}

void LoopbackResolver::run()
{
    pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
    char buffer[1500];
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake pipe is looked at first, so queued queries do not hold up a stop.
        if (fds[1].revents != 0)
            return;
        sockaddr_in peer = {};
        socklen_t peerLength = sizeof peer;
        const ssize_t size = ::recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&peer), &peerLength);
        if (size <= 0)
            continue;
        const QByteArray reply = nameErrorReply(QByteArray(buffer, int(size)));
        if (!reply.isEmpty()
            && ::sendto(m_socket, reply.constData(), size_t(reply.size()), 0, reinterpret_cast<sockaddr *>(&peer), peerLength) == reply.size())
            ++m_answered;
    }
}

// A query (RFC 1035 4.1): a 12-byte header (id, flags, then the counts of questions, answers,
// authority and additional records), then the question: a name as length-prefixed labels ending
// in a zero byte, a 16-bit type and a 16-bit class.
QByteArray LoopbackResolver::nameErrorReply(const QByteArray &query)
{
    constexpr int HeaderSize = 12;
    if (query.size() < HeaderSize)
        return {};
    const auto byte = [&query](int i) { return quint8(query.at(i)); };
    const bool isResponse = byte(2) & 0x80;
    const int opcode = (byte(2) >> 3) & 0x0f;
    const int questions = byte(4) << 8 | byte(5);
    if (isResponse || opcode != 0 || questions != 1)
        return {};
    // Steps from label to label: for irc.test, at goes 12, 16, 21 and stops on the zero byte, so
    // end is 26.
    int at = HeaderSize;
    while (at < query.size() && byte(at) != 0) {
        if (byte(at) > 63) // compression pointers have no place in a question
            return {};
        at += 1 + byte(at);
    }
    const int end = at + 1 + 4;
    if (at >= query.size() || end > query.size())
        return {};

    // Cutting at end drops additional records such as EDNS, which is why their counts must go to
    // zero below.
    QByteArray reply = query.left(end);
    // A query with flag bytes 01 00 (hex) is answered with 81 83.
    reply[2] = char(0x80 | (byte(2) & 0x01));   // response, recursion desired copied
    reply[3] = char(0x80 | 0x03);               // recursion available, NXDOMAIN
    for (int i = 6; i < HeaderSize; ++i)        // no answer, authority or additional records
        reply[i] = 0;
    return reply;
}
