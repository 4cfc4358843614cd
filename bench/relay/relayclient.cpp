// The baseline of the network figures: a bare IRC client on plain POSIX sockets that does nothing
// but what the measured road needs, so that it shows the limit of the server, the loopback link
// and the machine. It speaks the same line protocol with the benchmark driver as bench_copy.
//
//   bench_relay <host> <port> <nick> <channel> [answer|newcomer]
//
// Reports (standard output):
//   joined                          registered and in the channel
//   ready                           (newcomer) running, with no connection yet
//   got <ns>                        a CTCP DATA message arrived (time right after its read)
// Commands:
//   send <target> <data words...>   -> sent <ns right before the write>
//                                      (PRIVMSG <target> :\x01DATA <data words>\x01)
//   catchup <peer> <nick>           -> caughtup <ns>: a newcomer on a connection of its own
//                                      connects, registers, joins, asks <peer> for the positions
//                                      with "DATA 2 1" and waits for the answer; then it quits;
//                                      "trace <stage> <ns>" lines before it time the stages
//   quit
// With "answer", a "DATA 2 1" sent to this client is answered at once with a positions message,
// as a copy of the program would. With "newcomer", the process makes no connection of its own and
// takes only "catchup" and "quit": its first catch-up is the first connection of a fresh process,
// as a newcomer copy's first entry is.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int TimeoutMs = 20000;
// The starting layout with two pieces moved: the size of a real answer.
constexpr const char *Positions =
    "8194 0 2 150 570 1230 570 2310 570 3390 570 690 1110 1770 1110 2850 1110 3930 1110 150 1650 "
    "1230 1650 1755 2175 3390 1650 690 3540 1770 3540 2850 3540 3930 3540 150 4080 1230 4080 2310 "
    "4080 3390 4080 690 4620 1770 4620 2850 4620 3930 4620";

long long nowNs()
{
    timespec ts;
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return (long long)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

void say(const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

[[noreturn]] void fail(const std::string &why)
{
    say("error " + why);
    std::exit(1);
}

// One connection to the server, read line by line.
class Connection
{
public:
    ~Connection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool open(const char *host, int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0)
            return false;
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        // Loopback only: the benchmarks never speak to another machine.
        if (::inet_pton(AF_INET, host, &address.sin_addr) != 1 || (ntohl(address.sin_addr.s_addr) >> 24) != 127)
            return false;
        return ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }

    int fd() const { return m_fd; }

    void send(const std::string &line)
    {
        const std::string wire = line + "\r\n";
        size_t done = 0;
        while (done < wire.size()) {
            const ssize_t n = ::write(m_fd, wire.data() + done, wire.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fail("write failed");
            done += size_t(n);
        }
    }

    // Reads what is there (blocking once); false when the server closed the connection.
    bool fill()
    {
        char chunk[8192];
        ssize_t n;
        do {
            n = ::read(m_fd, chunk, sizeof chunk);
        } while (n < 0 && errno == EINTR);
        m_readAt = nowNs();
        if (n <= 0)
            return false;
        m_buffer.append(chunk, size_t(n));
        return true;
    }

    std::optional<std::string> takeLine()
    {
        const size_t lf = m_buffer.find('\n');
        if (lf == std::string::npos)
            return std::nullopt;
        std::string line = m_buffer.substr(0, lf);
        m_buffer.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

    // When the last read returned.
    long long readAt() const { return m_readAt; }

    // Reads lines until one satisfies `done`; PINGs are answered on the way.
    template<typename Done>
    std::optional<std::string> waitFor(Done done, int timeoutMs = TimeoutMs)
    {
        const long long deadline = nowNs() + (long long)timeoutMs * 1000000;
        while (true) {
            while (const auto line = takeLine()) {
                if (answerPing(*line))
                    continue;
                if (done(*line))
                    return line;
            }
            const long long left = (deadline - nowNs()) / 1000000;
            if (left <= 0)
                return std::nullopt;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0)
                return std::nullopt;
            if (!fill())
                return std::nullopt;
        }
    }

    bool answerPing(const std::string &line)
    {
        if (line.compare(0, 5, "PING ") != 0)
            return false;
        send("PONG " + line.substr(5));
        return true;
    }

    bool registerAs(const std::string &nick)
    {
        send("NICK " + nick);
        send("USER " + nick + " 0 * :" + nick);
        const auto end = waitFor([](const std::string &l) {
            return numeric(l) == "376" || numeric(l) == "422" || numeric(l) == "433" || numeric(l) == "432"
                || l.compare(0, 5, "ERROR") == 0;
        });
        return end && (numeric(*end) == "376" || numeric(*end) == "422");
    }

    bool join(const std::string &channel)
    {
        send("JOIN " + channel);
        const auto end = waitFor([](const std::string &l) {
            const std::string n = numeric(l);
            return n == "366" || (n.size() == 3 && (n[0] == '4' || n[0] == '5'));
        });
        return end && numeric(*end) == "366";
    }

    // ":server 376 nick :End" -> "376"; empty for a line without a server prefix.
    static std::string numeric(const std::string &line)
    {
        if (line.empty() || line[0] != ':')
            return {};
        const size_t space = line.find(' ');
        if (space == std::string::npos || line.size() < space + 4)
            return {};
        return line.substr(space + 1, 3);
    }

private:
    int m_fd = -1;
    std::string m_buffer;
    long long m_readAt = 0;
};

// ":nick!user@host PRIVMSG target :\x01DATA payload\x01" -> nick and payload.
struct Data
{
    std::string from;
    std::string target;
    std::string payload;
};

std::optional<Data> dataIn(const std::string &line)
{
    if (line.empty() || line[0] != ':')
        return std::nullopt;
    const size_t space = line.find(' ');
    if (space == std::string::npos || line.compare(space, 9, " PRIVMSG ") != 0)
        return std::nullopt;
    const size_t targetEnd = line.find(' ', space + 9);
    if (targetEnd == std::string::npos || line.compare(targetEnd, 8, " :\x01" "DATA ") != 0)
        return std::nullopt;
    Data d;
    d.from = line.substr(1, std::min(line.find('!'), space) - 1);
    d.target = line.substr(space + 9, targetEnd - space - 9);
    d.payload = line.substr(targetEnd + 8);
    if (!d.payload.empty() && d.payload.back() == '\x01')
        d.payload.pop_back();
    return d;
}

std::vector<std::string> words(const std::string &line)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < line.size()) {
        const size_t end = std::min(line.find(' ', pos), line.size());
        if (end > pos)
            out.push_back(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

void newcomer(const char *host, int port, const std::string &channel, const std::string &peer,
              const std::string &nick)
{
    const long long start = nowNs();
    auto stage = [start](const char *name) { say(std::string("trace ") + name + ' ' + std::to_string(nowNs() - start)); };
    Connection c;
    if (!c.open(host, port)) {
        say("caughtup -1");
        return;
    }
    stage("connected");
    if (!c.registerAs(nick)) {
        say("caughtup -1");
        return;
    }
    stage("registered");
    if (!c.join(channel)) {
        say("caughtup -1");
        return;
    }
    stage("in-room");
    c.send("PRIVMSG " + peer + " :\x01" "DATA 2 1\x01");
    stage("request-written");
    const auto answer = c.waitFor([&](const std::string &l) {
        const auto d = dataIn(l);
        return d && d->payload.compare(0, 9, "8194 0 2 ") == 0;
    });
    const long long end = c.readAt();
    if (answer)
        say("trace answer-read " + std::to_string(end - start));
    say("caughtup " + std::to_string(answer ? end - start : -1));
    c.send("QUIT");
    c.waitFor([](const std::string &) { return false; }, 2000); // until the server closes
}

} // namespace

// A newcomer's process: nothing but catch-ups on connections of their own.
int newcomerOnly(const char *host, int port, const std::string &channel)
{
    say("ready");
    std::string input;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(STDIN_FILENO, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
        if (n < 0)
            continue;
        input.append(chunk, size_t(n));
        size_t lf;
        while ((lf = input.find('\n')) != std::string::npos) {
            const std::vector<std::string> w = words(input.substr(0, lf));
            input.erase(0, lf + 1);
            if (w.empty())
                continue;
            if (w[0] == "quit")
                return 0;
            if (w[0] == "catchup" && w.size() == 3)
                newcomer(host, port, channel, w[1], w[2]);
            else
                say("error unknown command " + w[0]);
        }
    }
    return 0;
}

int main(int argc, char *argv[])
{
    const bool answers = argc == 6 && std::strcmp(argv[5], "answer") == 0;
    const bool newcomerProcess = argc == 6 && std::strcmp(argv[5], "newcomer") == 0;
    if (argc != 5 && !answers && !newcomerProcess)
        fail("usage: bench_relay <host> <port> <nick> <channel> [answer|newcomer]");
    const char *host = argv[1];
    const int port = std::atoi(argv[2]);
    const std::string nick = argv[3];
    const std::string channel = argv[4];
    if (newcomerProcess)
        return newcomerOnly(host, port, channel);

    Connection c;
    if (!c.open(host, port))
        fail("cannot connect");
    if (!c.registerAs(nick))
        fail("not registered");
    if (!c.join(channel))
        fail("not joined");
    say("joined");

    std::string input;
    while (true) {
        pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {c.fd(), POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            fail("poll failed");
        }
        if (p[1].revents) {
            if (!c.fill())
                fail("the server closed the connection");
            const long long at = c.readAt();
            while (const auto line = c.takeLine()) {
                if (c.answerPing(*line))
                    continue;
                const auto d = dataIn(*line);
                if (!d)
                    continue;
                if (answers && d->payload == "2 1" && d->target == nick)
                    c.send("PRIVMSG " + d->from + " :\x01" "DATA " + Positions + "\x01");
                else
                    say("got " + std::to_string(at));
            }
        }
        if (p[0].revents) {
            char chunk[4096];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0)
                break;
            input.append(chunk, size_t(n));
            size_t lf;
            while ((lf = input.find('\n')) != std::string::npos) {
                const std::vector<std::string> w = words(input.substr(0, lf));
                input.erase(0, lf + 1);
                if (w.empty())
                    continue;
                if (w[0] == "quit") {
                    c.send("QUIT");
                    return 0;
                }
                if (w[0] == "send" && w.size() >= 3) {
                    std::string line = "PRIVMSG " + w[1] + " :\x01" "DATA";
                    for (size_t i = 2; i < w.size(); ++i)
                        line += ' ' + w[i];
                    line += '\x01';
                    const long long at = nowNs();
                    c.send(line);
                    say("sent " + std::to_string(at));
                } else if (w[0] == "catchup" && w.size() == 3) {
                    newcomer(host, port, channel, w[1], w[2]);
                } else {
                    say("error unknown command " + w[0]);
                }
            }
        }
    }
    c.send("QUIT");
    return 0;
}
