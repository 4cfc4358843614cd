#include "faultrelay.h"
#include "faultrelay_p.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What the relay holds for one direction of one connection, and what it lets pile up in a
// socket's write buffer, before it stops reading from the other end: a peer that sends without
// end then waits on its own socket, as over a slow link.
constexpr qint64 MaxHeldBytes = 1024 * 1024;
constexpr qint64 SocketBufferBytes = 64 * 1024;
constexpr int ListenBacklog = 64;
constexpr int ListenAttempts = 5;

// A close that the peer sees as a reset (RST), not as an orderly end: what a broken link or a
// crashed host looks like from the other end.
void resetConnection(QTcpSocket *socket)
{
    const qintptr fd = socket->socketDescriptor();
    if (fd >= 0) {
        const linger abortive = {1, 0};
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    socket->abort();
}

// A free port on 127.0.0.1, bound by its number: a socket bound to port 0 loses its port when it
// stops listening, one bound explicitly keeps it (see FaultRelayEngine::setRefusing).
int listenOnLoopback(quint16 *port, QString *error)
{
    for (int attempt = 0; attempt < ListenAttempts; ++attempt) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            *error = QStringLiteral("no free loopback port: %1").arg(qt_error_string(errno));
            if (probe >= 0)
                ::close(probe);
            return -1;
        }
        ::close(probe);

        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int one = 1;
        if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
            *error = QStringLiteral("cannot make a socket: %1").arg(qt_error_string(errno));
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(fd, ListenBacklog) == 0) {
            *port = ntohs(address.sin_port);
            return fd;
        }
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(ntohs(address.sin_port)).arg(qt_error_string(errno));
        ::close(fd);
        // Another process took the port between the probe and the bind: try another.
    }
    return -1;
}

} // namespace

FaultRelayEngine::FaultRelayEngine()
    : m_deliveryTimer(new QTimer(this))
    , m_refuseTimer(new QTimer(this))
{
    m_clock.start();
    m_deliveryTimer->setSingleShot(true);
    m_deliveryTimer->setTimerType(Qt::PreciseTimer);
    connect(m_deliveryTimer, &QTimer::timeout, this, &FaultRelayEngine::deliverAll);
    m_refuseTimer->setSingleShot(true);
    connect(m_refuseTimer, &QTimer::timeout, this, [this] { setRefusing(false); });
}

FaultRelayEngine::~FaultRelayEngine()
{
    while (!m_links.empty())
        reset(m_links.back().get());
    delete m_acceptNotifier;
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

bool FaultRelayEngine::listen(const QString &targetHost, quint16 targetPort, QString *error)
{
    if (m_listenFd >= 0) {
        *error = QStringLiteral("the relay is already started");
        return false;
    }
    // The tests never send anything to another machine.
    if (!QHostAddress(targetHost).isLoopback()) {
        *error = QStringLiteral("the relay's target %1 is not a loopback address").arg(targetHost);
        return false;
    }
    quint16 chosen = 0;
    m_listenFd = listenOnLoopback(&chosen, error);
    if (m_listenFd < 0)
        return false;
    m_targetHost = targetHost;
    m_targetPort = targetPort;
    m_acceptNotifier = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &FaultRelayEngine::acceptPending);
    port = chosen;
    return true;
}

void FaultRelayEngine::acceptPending()
{
    while (true) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return; // EAGAIN: nothing more waits; anything else: the port refuses now
        auto *client = new QTcpSocket(this);
        if (!client->setSocketDescriptor(fd)) {
            ::close(fd);
            delete client;
            continue;
        }
        ++accepted;
        emit connectionAccepted();
        relay(client);
    }
}

void FaultRelayEngine::relay(QTcpSocket *client)
{
    auto owned = std::make_unique<Link>();
    Link *link = owned.get();
    link->id = ++m_lastLinkId;
    m_links.push_back(std::move(owned));
    ++open;

    link->client = client;
    link->server = new QTcpSocket(this);
    link->up.from = link->down.to = link->client;
    link->up.to = link->down.from = link->server;
    for (QTcpSocket *socket : {link->client, link->server}) {
        socket->setReadBufferSize(SocketBufferBytes);
        connect(socket, &QIODevice::readyRead, this, [this, socket] {
            if (Link *l = linkOf(socket)) {
                Pipe &pipe = socket == l->client ? l->up : l->down;
                read(pipe);
                deliver(l, pipe);
                acknowledgeAtOnce(socket);
            }
        });
        connect(socket, &QIODevice::bytesWritten, this, [this, socket] {
            // Room in the write buffer: more of what waits for this socket may go.
            if (Link *l = linkOf(socket))
                deliver(l, socket == l->client ? l->down : l->up);
        });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
            if (Link *l = linkOf(socket))
                peerClosed(l, socket == l->client ? l->up : l->down);
        });
    }
    connect(link->server, &QAbstractSocket::connected, this, [this, server = link->server] {
        if (Link *l = linkOf(server)) {
            l->serverConnected = true;
            l->server->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            deliver(l, l->up);
        }
    });
    connect(link->server, &QAbstractSocket::errorOccurred, this, [this, server = link->server] {
        // The target refused or vanished before the connection was made: the client sees the
        // relay reset its connection.
        Link *l = linkOf(server);
        if (l && !l->serverConnected)
            reset(l);
    });
    client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    link->server->connectToHost(m_targetHost, m_targetPort);
}

// A link ends at the two hosts, not in the relay: the relay acknowledges what it reads at once,
// as the far host would have, instead of delaying the acknowledgement as an endpoint that has
// nothing to answer does. A sender holding a short segment back until its previous one is
// acknowledged (Nagle's rule, which servers leave on) would otherwise wait up to 40 ms here, a
// wait that no real network path adds.
void FaultRelayEngine::acknowledgeAtOnce(QTcpSocket *socket)
{
    const qintptr descriptor = socket->socketDescriptor();
    if (descriptor < 0)
        return;
    const int on = 1;
    ::setsockopt(int(descriptor), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

void FaultRelayEngine::read(Pipe &pipe)
{
    if (pipe.heldBytes >= MaxHeldBytes)
        return;
    const QByteArray bytes = pipe.from->read(MaxHeldBytes - pipe.heldBytes);
    if (bytes.isEmpty())
        return;
    pipe.heldBytes += bytes.size();
    bytesRead[pipe.direction] += bytes.size();
    pipe.held.push_back({m_clock.elapsed() + m_delayMs[pipe.direction], bytes});
}

void FaultRelayEngine::deliver(Link *link, Pipe &pipe)
{
    if (stalled || link->closing)
        return;
    // First in, first out: a chunk read under a shorter delay waits for those before it.
    const qint64 now = m_clock.elapsed();
    while (canWrite(pipe) && !pipe.held.empty() && pipe.held.front().dueMs <= now) {
        const Chunk chunk = std::move(pipe.held.front());
        pipe.held.pop_front();
        pipe.heldBytes -= chunk.bytes.size();
        pipe.to->write(chunk.bytes);
        // Read on at once when there is room: data already in the socket's buffer raises no
        // new readyRead.
        if (pipe.from->bytesAvailable() > 0)
            read(pipe);
    }
    if (pipe.held.empty() && pipe.fromClosed && pipe.from->bytesAvailable() == 0) {
        finish(link);
        return;
    }
    scheduleDelivery();
}

bool FaultRelayEngine::canWrite(const Pipe &pipe)
{
    return pipe.to->state() == QAbstractSocket::ConnectedState && pipe.to->bytesToWrite() < SocketBufferBytes;
}

void FaultRelayEngine::deliverAll()
{
    std::vector<Link *> links;
    for (const auto &l : m_links)
        links.push_back(l.get());
    for (Link *link : links) {
        // A link that finishes is forgotten later, never within this loop (see finish()).
        deliver(link, link->up);
        deliver(link, link->down);
    }
}

void FaultRelayEngine::scheduleDelivery()
{
    if (stalled)
        return;
    qint64 next = -1;
    for (const auto &link : m_links) {
        for (const Pipe *pipe : {&link->up, &link->down}) {
            // A pipe that cannot write now goes on when its socket connects or has written.
            if (canWrite(*pipe) && !pipe->held.empty() && (next < 0 || pipe->held.front().dueMs < next))
                next = pipe->held.front().dueMs;
        }
    }
    if (next < 0) {
        m_deliveryTimer->stop();
        return;
    }
    const int wait = int(std::max<qint64>(0, next - m_clock.elapsed()));
    if (!m_deliveryTimer->isActive() || m_deliveryTimer->remainingTime() > wait)
        m_deliveryTimer->start(wait);
}

void FaultRelayEngine::peerClosed(Link *link, Pipe &pipe)
{
    if (link->closing || pipe.fromClosed)
        return;
    pipe.fromClosed = true;
    // What the peer sent before it closed may still be in the socket's buffer.
    read(pipe);
    deliver(link, pipe);
}

void FaultRelayEngine::finish(Link *link)
{
    // The end whose peer closed is closed; the other end gets an orderly close behind the bytes
    // it has been sent. Whatever the closed end would still have been sent is dropped. The link
    // is forgotten later, never while a caller still walks it.
    link->closing = true;
    auto forgetLater = [this, id = link->id] {
        QMetaObject::invokeMethod(this, [this, id] { forget(id); }, Qt::QueuedConnection);
    };
    bool pending = false;
    for (QTcpSocket *socket : {link->client, link->server}) {
        socket->disconnect(this);
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->disconnectFromHost();
        else if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->abort();
        if (socket->state() != QAbstractSocket::UnconnectedState) {
            pending = true;
            connect(socket, &QAbstractSocket::disconnected, this, forgetLater);
        }
    }
    if (!pending)
        forgetLater();
}

void FaultRelayEngine::reset(Link *link)
{
    for (QTcpSocket *socket : {link->client, link->server}) {
        socket->disconnect(this);
        if (socket->state() != QAbstractSocket::UnconnectedState)
            resetConnection(socket);
    }
    forget(link->id);
}

void FaultRelayEngine::forget(quint64 id)
{
    const auto it = std::find_if(m_links.begin(), m_links.end(),
                                 [id](const std::unique_ptr<Link> &l) { return l->id == id; });
    if (it == m_links.end())
        return;
    for (QTcpSocket *socket : {(*it)->client, (*it)->server}) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_links.erase(it);
    --open;
    emit connectionClosed();
}

FaultRelayEngine::Link *FaultRelayEngine::linkOf(QTcpSocket *socket) const
{
    for (const auto &link : m_links) {
        if (link->client == socket || link->server == socket)
            return link.get();
    }
    return nullptr;
}

void FaultRelayEngine::cutAll()
{
    while (!m_links.empty())
        reset(m_links.back().get());
}

void FaultRelayEngine::setStalled(bool on)
{
    stalled = on;
    if (on)
        m_deliveryTimer->stop();
    else
        deliverAll();
}

void FaultRelayEngine::setDelay(int upMs, int downMs)
{
    m_delayMs[Up] = std::max(0, upMs);
    m_delayMs[Down] = std::max(0, downMs);
}

// Linux lets a listening socket stop listening without giving up its port: shutdown() empties and
// closes the queue of connections (the kernel then answers a connection attempt with a reset,
// "connection refused"), listen() opens it again. The port must have been bound by its number.
void FaultRelayEngine::setRefusing(bool on)
{
    m_refuseTimer->stop();
    if (m_listenFd < 0 || on == refusing)
        return;
    if (on) {
        m_acceptNotifier->setEnabled(false);
        ::shutdown(m_listenFd, SHUT_RD);
        refusing = true;
        return;
    }
    if (::listen(m_listenFd, ListenBacklog) != 0) {
        qWarning("FaultRelay: cannot listen on port %u again: %s", unsigned(port), qPrintable(qt_error_string(errno)));
        return;
    }
    refusing = false;
    m_acceptNotifier->setEnabled(true);
}

void FaultRelayEngine::refuseFor(int ms)
{
    setRefusing(true);
    m_refuseTimer->start(std::max(0, ms));
}

// ---- FaultRelay: the test's side ----

FaultRelay::FaultRelay(QObject *parent)
    : QObject(parent)
    , m_engine(new FaultRelayEngine)
{
    m_thread.setObjectName(QStringLiteral("FaultRelay"));
    m_engine->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_engine, &QObject::deleteLater);
    connect(m_engine, &FaultRelayEngine::connectionAccepted, this, &FaultRelay::connectionAccepted);
    connect(m_engine, &FaultRelayEngine::connectionClosed, this, &FaultRelay::connectionClosed);
    m_thread.start();
}

FaultRelay::~FaultRelay()
{
    // The engine closes its connections when it is deleted, in its own thread, as that ends.
    m_thread.quit();
    m_thread.wait();
}

bool FaultRelay::start(const QString &targetHost, quint16 targetPort, QString *error)
{
    QString failure;
    bool listening = false;
    QMetaObject::invokeMethod(
        m_engine, [&] { listening = m_engine->listen(targetHost, targetPort, &failure); },
        Qt::BlockingQueuedConnection);
    if (!listening && error)
        *error = QStringLiteral("the relay did not start: %1").arg(failure);
    return listening;
}

QString FaultRelay::host() const
{
    return QStringLiteral("127.0.0.1");
}

quint16 FaultRelay::port() const
{
    return m_engine->port;
}

void FaultRelay::cutAll()
{
    QMetaObject::invokeMethod(m_engine, [this] { m_engine->cutAll(); }, Qt::BlockingQueuedConnection);
}

void FaultRelay::stall(bool stalled)
{
    QMetaObject::invokeMethod(m_engine, [this, stalled] { m_engine->setStalled(stalled); },
                              Qt::BlockingQueuedConnection);
}

bool FaultRelay::isStalled() const
{
    return m_engine->stalled;
}

void FaultRelay::setDelay(int upMs, int downMs)
{
    QMetaObject::invokeMethod(m_engine, [=] { m_engine->setDelay(upMs, downMs); },
                              Qt::BlockingQueuedConnection);
}

void FaultRelay::setRefusing(bool refusing)
{
    QMetaObject::invokeMethod(m_engine, [this, refusing] { m_engine->setRefusing(refusing); },
                              Qt::BlockingQueuedConnection);
}

void FaultRelay::refuseFor(int ms)
{
    QMetaObject::invokeMethod(m_engine, [this, ms] { m_engine->refuseFor(ms); },
                              Qt::BlockingQueuedConnection);
}

bool FaultRelay::isRefusing() const
{
    return m_engine->refusing;
}

int FaultRelay::connectionsAccepted() const
{
    return m_engine->accepted;
}

int FaultRelay::openConnections() const
{
    return m_engine->open;
}

qint64 FaultRelay::bytesFromClients() const
{
    return m_engine->bytesRead[FaultRelayEngine::Up];
}

qint64 FaultRelay::bytesFromTarget() const
{
    return m_engine->bytesRead[FaultRelayEngine::Down];
}
