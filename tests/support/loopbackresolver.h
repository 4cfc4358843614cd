#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

// A DNS server on a loopback UDP port that answers every query at once with "no such name".
// ircd-hybrid looks up the address of every connecting client and has no setting to stop it;
// pointed here, it never asks the network and registers a client without waiting for a time-out.
// Answers come from a thread of its own, so a test that blocks its event loop does not delay them.
class LoopbackResolver
{
public:
    LoopbackResolver() = default;
    ~LoopbackResolver();
    LoopbackResolver(const LoopbackResolver &) = delete;
    LoopbackResolver &operator=(const LoopbackResolver &) = delete;

    bool start(QString *error);
    void stop();
    quint16 port() const;
    int queriesAnswered() const;

    // The "no such name" answer to a query: its id, flags and question, no records.
    // Empty for anything that is not a well-formed single-question query.
    static QByteArray nameErrorReply(const QByteArray &query);

private:
    void run();

    int m_socket = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<int> m_answered{0};
};
