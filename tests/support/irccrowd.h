#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

// Thousands of bare clients in one room of a real inspircd, for tests of crowded rooms. They are
// non-blocking sockets served by one thread of their own, so that the test's event loop sees none
// of them; they answer the server's PING and read whatever it sends until the crowd is destroyed.
//
// Every member's JOIN would go to every member already in the room, thousands of thousands of
// lines, so the first member opens the room with mode +u (inspircd's auditorium module, which
// the server must load: setExtraConfiguration("<module name=\"auditorium\">")), where nobody sees
// the others come in, and lifts it once all are in: the room's name list then holds them all.
// The server must take that many clients (IrcTestServer::setClientLimit) and this process and
// the server need a file descriptor for each (raise RLIMIT_NOFILE before starting the server).
//
// @code
//   IrcCrowd crowd(server.host(), server.port(), "#crowd", 5000);
//   QVERIFY2(crowd.fill(60000, &error), qPrintable(error));
//   ... a client enters #crowd and gets a name list of m1 ... m5000 ...
// @endcode
class IrcCrowd
{
public:
    // The members are m1 ... m<count>.
    IrcCrowd(const QString &host, quint16 port, const QString &channel, int count);
    ~IrcCrowd(); // closes every connection

    // Connects, registers every member and puts it in the room, then lifts +u. Returns once all
    // are in; false with *error on a refusal, a closed connection or when time runs out.
    bool fill(int timeoutMs, QString *error);
    // How many members are in the room now (for failure messages).
    int joined() const { return m_joined.load(); }

    static QString nick(int member); // "m<member>", member from 1

private:
    void run();

    QString m_host;
    quint16 m_port;
    QByteArray m_channel;
    int m_count;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_joined{0};
    std::atomic<int> m_state{0}; // 0 filling, 1 full, 2 failed
    QString m_error; // written by the thread before m_state becomes 2
};
