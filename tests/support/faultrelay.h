#pragma once

#include <QObject>
#include <QString>
#include <QThread>

class FaultRelayEngine;

// A TCP relay on a loopback port of its own in front of a server's loopback port, for tests that
// put a network fault between a client and its server: cut every connection, stall them, delay
// each direction, refuse new connections for a while.
//
// The relay runs in a thread of its own, so that it goes on relaying while the test's thread
// blocks (stopping a server, running xdotool, a nested wait of the code under test) and the
// delays it adds do not depend on how busy the test's event loop is. Every call returns once the
// relay has done what it says: cutAll() has closed the connections, stall(true) holds the next
// byte.
//
// @code
//   FaultRelay relay;
//   QVERIFY2(relay.start(server.host(), server.port(), &error), qPrintable(error));
//   client.enterRoom(QStringLiteral("//%1:%2/#Checkers").arg(relay.host()).arg(relay.port()));
//   ...
//   relay.refuseFor(3000); // the next attempts within 3 s are refused
//   relay.cutAll();        // both ends see the connection reset now
// @endcode
class FaultRelay : public QObject
{
    Q_OBJECT
public:
    explicit FaultRelay(QObject *parent = nullptr);
    ~FaultRelay() override; // closes every connection and the port

    // Listens on a free loopback port; each connection accepted there is relayed to
    // targetHost:targetPort, a loopback address. When the target refuses, the accepted connection
    // is reset at once.
    bool start(const QString &targetHost, quint16 targetPort, QString *error = nullptr);

    QString host() const; // "127.0.0.1"
    quint16 port() const; // 0 before start()

    // Resets both ends of every relayed connection now, as a broken link would, and drops what
    // the relay held for them. New connections are accepted as before.
    void cutAll();

    // While stalled, no byte passes either way and the connections stay open: each end sees a
    // silent peer. What arrives meanwhile is held, in order, and delivered when the stall ends;
    // a close is held behind the bytes that came before it.
    void stall(bool stalled);
    bool isStalled() const;

    // Each byte reaches the other end `upMs` (client to server) or `downMs` (server to client)
    // after the relay read it, in order. Applies to bytes read from now on.
    void setDelay(int upMs, int downMs);

    // While refusing, the relay's port refuses new connections (the client's connect fails with
    // "connection refused", as when no server listens), and keeps the port for when it accepts
    // again. Connections already relayed are not touched.
    void setRefusing(bool refusing);
    // Refuses from now until `ms` have passed; setRefusing() ends it sooner.
    void refuseFor(int ms);
    bool isRefusing() const;

    // Connections accepted on port() since start(), whether or not the target took them.
    int connectionsAccepted() const;
    // Connections relayed now.
    int openConnections() const;
    // Bytes the relay has read from the clients and from the target, whether or not it has passed
    // them on yet: a test knows that a line is in the relay's hands.
    qint64 bytesFromClients() const;
    qint64 bytesFromTarget() const;

signals:
    void connectionAccepted();
    void connectionClosed();

private:
    QThread m_thread;
    FaultRelayEngine *m_engine;
};
