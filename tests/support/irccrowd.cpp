/*
 * Fills an IRC channel with many simulated clients, all driven by one background thread over
 * non-blocking sockets and epoll. fill() starts that thread and blocks its caller, polling
 * m_state, until run() reports 1 for a full room or 2 for a failure, or until time runs out.
 * Within run(), start() queues a member's registration, handle() reacts to server lines by
 * appending to the member's output, and flush() sends it. After success the thread keeps running,
 * so the members stay connected and go on answering PING until the destructor sets m_stop.
 */
#include "irccrowd.h"

#include <QDeadlineTimer>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Members on their way in at once. inspircd welcomes a client about a second after it connected,
// whatever the load, so the crowd fills about this many a second; the server's listen backlog
// takes them.
constexpr int kWindow = 1000;

// One simulated client. The vector of these is sized once in run() and never grows, so references
// and the address comparison that identifies the first member stay valid.
struct Member
{
    enum class Phase { Waiting, Connecting, Registering, Joining, In };
    // Position in the vector, stored in the epoll event so that a ready socket leads straight back
    // to its member.
    uint32_t index = 0;
    int fd = -1;
    Phase phase = Phase::Waiting;
    // Whether epoll currently watches for EPOLLOUT; kept in step so that flush() calls epoll_ctl
    // only on a change.
    bool watchingOut = false;
    QByteArray nick;
    // Received bytes that do not yet form a whole line.
    QByteArray in;
    QByteArray out;
};

} // namespace

// The count must be at least 1, as run() uses the first member unconditionally.
IrcCrowd::IrcCrowd(const QString &host, quint16 port, const QString &channel, int count)
    : m_host(host)
    , m_port(port)
    , m_channel(channel.toUtf8())
    , m_count(count)
{
}

// run() looks at m_stop once per pass and waits at most 50 ms in epoll_wait, so the join is short.
// The members' connections close as the thread ends.
IrcCrowd::~IrcCrowd()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

// Numbered from 1, while indexes start at 0: the member at index 0 is "m1".
QString IrcCrowd::nick(int member)
{
    return QStringLiteral("m%1").arg(member);
}

bool IrcCrowd::fill(int timeoutMs, QString *error)
{
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (m_thread.joinable()) {
        *error = QStringLiteral("the crowd was filled before");
        return false;
    }
    m_thread = std::thread([this] { run(); });
    QDeadlineTimer deadline(timeoutMs);
    while (m_state.load() == 0 && !deadline.hasExpired())
        QThread::msleep(20);
    if (m_state.load() == 1)
        return true;
    // m_error may be read here because fail() writes it before it sets m_state to 2.
    if (m_state.load() == 2)
        *error = m_error;
    else
        *error = QStringLiteral("%1 of %2 members in %3 within %4 s").arg(m_joined.load()).arg(m_count)
                     .arg(QString::fromUtf8(m_channel)).arg(timeoutMs / 1000);
    m_stop = true;
    m_thread.join();
    return false;
}

void IrcCrowd::run()
{
    std::vector<Member> members(static_cast<size_t>(m_count));
    for (int i = 0; i < m_count; ++i) {
        members[size_t(i)].index = uint32_t(i);
        members[size_t(i)].nick = nick(i + 1).toUtf8();
    }
    const int poller = ::epoll_create1(EPOLL_CLOEXEC);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    // The host must be a dotted IPv4 address; no name is looked up here.
    inet_pton(AF_INET, m_host.toLatin1().constData(), &address.sin_addr);

    // The first member opens the room alone and sets +u; the others follow, kWindow at a time;
    // once all are in, the first lifts +u.
    enum class Stage { Opening, Filling, Lifting, Full } stage = Stage::Opening;
    int next = 0;       // the next member to connect
    int underway = 0;   // connecting, registering or joining
    auto fail = [this](const QString &why) {
        m_error = why;
        m_state = 2;
    };
    auto start = [&](Member &m) {
        m.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m.fd < 0) {
            fail(QStringLiteral("socket() for %1: %2").arg(QString::fromUtf8(m.nick), QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        // A non-blocking connect normally reports EINPROGRESS; its real outcome is read later from
        // SO_ERROR.
        if (::connect(m.fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) < 0 && errno != EINPROGRESS) {
            fail(QStringLiteral("connect() for %1: %2").arg(QString::fromUtf8(m.nick), QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        m.phase = Member::Phase::Connecting;
        // Queued now, but flush() holds it back until the connection is made.
        m.out = "NICK " + m.nick + "\r\nUSER " + m.nick + " 0 * :" + m.nick + "\r\n";
        epoll_event event{};
        event.events = EPOLLIN | EPOLLOUT;
        event.data.u32 = m.index;
        ::epoll_ctl(poller, EPOLL_CTL_ADD, m.fd, &event);
        m.watchingOut = true;
        ++underway;
    };
    // One line from the server to member m.
    auto handle = [&](Member &m, const QByteArray &line) {
        if (line.startsWith("PING ")) {
            // The server's token goes back unchanged: "PING :abc" is answered with "PONG :abc".
            m.out += "PONG " + line.mid(5) + "\r\n";
            return;
        }
        if (line.startsWith("ERROR ")) {
            fail(QStringLiteral("%1 was closed: %2").arg(QString::fromUtf8(m.nick), QString::fromUtf8(line)));
            return;
        }
        const QList<QByteArray> words = line.split(' ');
        const QByteArray command = words.value(1);
        const bool first = &m == &members.front();
        if (m.phase == Member::Phase::Registering) {
            if (command == "001") {
                // 001 is the welcome that ends registration; a JOIN sent earlier could be refused.
                m.out += "JOIN " + m_channel + "\r\n";
                if (first)
                    m.out += "MODE " + m_channel + " +u\r\n";
                m.phase = Member::Phase::Joining;
            } else if (command.size() == 3 && command.startsWith('4')) {
                fail(QStringLiteral("%1 was refused: %2").arg(QString::fromUtf8(m.nick), QString::fromUtf8(line)));
            }
            return;
        }
        if (m.phase == Member::Phase::Joining) {
            // 366 ends the name list, so the join is complete. Lowering underway frees a place for
            // the next member.
            if (command == "366") {
                m.phase = Member::Phase::In;
                --underway;
                ++m_joined;
            } else if (command.size() == 3 && command.startsWith('4')) {
                fail(QStringLiteral("%1 could not join: %2").arg(QString::fromUtf8(m.nick), QString::fromUtf8(line)));
            }
        }
        // The stage moves on only when the server echoes the mode change, not when the command is
        // sent.
        if (first && command == "MODE" && words.value(2) == m_channel) {
            const QByteArray modes = words.value(3);
            if (stage == Stage::Opening && modes.contains("+u"))
                stage = Stage::Filling;
            else if (stage == Stage::Lifting && modes.contains("-u"))
                stage = Stage::Full;
        } else if (first && command.size() == 3 && command.startsWith('4') && stage != Stage::Full) {
            fail(QStringLiteral("%1: %2").arg(QString::fromUtf8(m.nick), QString::fromUtf8(line)));
        }
    };

    // Writes what waits for m, and watches for room to write the rest.
    auto flush = [&](Member &m) {
        if (m.phase != Member::Phase::Connecting && !m.out.isEmpty()) {
            const ssize_t n = ::send(m.fd, m.out.constData(), size_t(m.out.size()), MSG_NOSIGNAL);
            if (n > 0)
                m.out.remove(0, n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                fail(QStringLiteral("cannot write to %1's connection").arg(QString::fromUtf8(m.nick)));
        }
        // epoll is level-triggered here: watching for EPOLLOUT with nothing to send would wake the
        // loop without pause.
        const bool wantOut = m.phase == Member::Phase::Connecting || !m.out.isEmpty();
        if (wantOut != m.watchingOut) {
            epoll_event event{};
            event.events = EPOLLIN | (wantOut ? EPOLLOUT : 0);
            event.data.u32 = m.index;
            ::epoll_ctl(poller, EPOLL_CTL_MOD, m.fd, &event);
            m.watchingOut = wantOut;
        }
    };

    start(members.front());
    next = 1;
    epoll_event ready[256];
    while (!m_stop.load() && m_state.load() != 2) {
        if (stage == Stage::Filling) {
            // With 2500 members, 1000 start at once behind the first, and each one that gets in
            // lets another start.
            while (next < m_count && underway < kWindow && m_state.load() != 2)
                start(members[size_t(next++)]);
            if (m_joined.load() == m_count) {
                members.front().out += "MODE " + m_channel + " -u\r\n";
                // Sent directly, since the first member may have no event of its own for a while.
                flush(members.front());
                stage = Stage::Lifting;
            }
        }
        if (stage == Stage::Full && m_state.load() == 0)
            m_state = 1;

        const int count = ::epoll_wait(poller, ready, 256, 50);
        if (count < 0 && errno != EINTR) {
            fail(QStringLiteral("epoll_wait(): %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            break;
        }
        for (int k = 0; k < count && m_state.load() != 2; ++k) {
            Member &m = members[ready[k].data.u32];
            const uint32_t events = ready[k].events;
            if (m.phase == Member::Phase::Connecting && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
                int soError = 0;
                socklen_t length = sizeof soError;
                ::getsockopt(m.fd, SOL_SOCKET, SO_ERROR, &soError, &length);
                if (soError != 0) {
                    fail(QStringLiteral("%1 could not connect: %2").arg(QString::fromUtf8(m.nick), QString::fromLocal8Bit(std::strerror(soError))));
                    break;
                }
                m.phase = Member::Phase::Registering;
            }
            // Hang-ups and errors are read too, so that recv() reports the close as 0 or an error.
            if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
                char buffer[16384];
                const ssize_t n = ::recv(m.fd, buffer, sizeof buffer, 0);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                    fail(QStringLiteral("the server closed %1's connection").arg(QString::fromUtf8(m.nick)));
                    break;
                }
                if (n > 0) {
                    m.in.append(buffer, n);
                    qsizetype end;
                    // A read may end mid-line: "PIN" stays in the buffer until "G :abc\r\n"
                    // completes it.
                    while ((end = m.in.indexOf('\n')) >= 0) {
                        QByteArray line = m.in.left(end);
                        m.in.remove(0, end + 1);
                        if (line.endsWith('\r'))
                            line.chop(1);
                        handle(m, line);
                    }
                }
            }
            // Sends what handle() queued and, right after connecting, the waiting NICK and USER.
            flush(m);
        }
    }
    ::close(poller);
    for (Member &m : members)
        if (m.fd >= 0)
            ::close(m.fd);
}
