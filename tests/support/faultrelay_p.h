#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTcpSocket;
class QTimer;

// The part of FaultRelay that lives in the relay's thread. FaultRelay calls it through blocking
// queued calls and reads the atomic members directly.
class FaultRelayEngine : public QObject
{
    Q_OBJECT
public:
    enum Direction { Up, Down }; // client to target, target to client

    FaultRelayEngine();
    ~FaultRelayEngine() override;

    bool listen(const QString &targetHost, quint16 targetPort, QString *error);
    void cutAll();
    void setStalled(bool stalled);
    void setDelay(int upMs, int downMs);
    void setRefusing(bool refusing);
    void refuseFor(int ms);

    std::atomic<quint16> port{0};
    std::atomic<bool> stalled{false};
    std::atomic<bool> refusing{false};
    std::atomic<int> accepted{0};
    std::atomic<int> open{0};
    std::atomic<qint64> bytesRead[2] = {0, 0}; // by Direction

signals:
    void connectionAccepted();
    void connectionClosed();

private:

    struct Chunk
    {
        qint64 dueMs;
        QByteArray bytes;
    };

    // One direction of a relayed connection: what was read from `from` and waits to be written
    // to `to`.
    struct Pipe
    {
        Direction direction;
        QTcpSocket *from = nullptr;
        QTcpSocket *to = nullptr;
        std::deque<Chunk> held;
        qint64 heldBytes = 0;
        bool fromClosed = false; // `from` is gone: close `to` once `held` is written
    };

    struct Link
    {
        quint64 id = 0;
        QTcpSocket *client = nullptr;
        QTcpSocket *server = nullptr;
        bool serverConnected = false;
        bool closing = false;
        Pipe up{Up};
        Pipe down{Down};
    };

    void acceptPending();
    void relay(QTcpSocket *client);
    static void acknowledgeAtOnce(QTcpSocket *socket);
    void read(Pipe &pipe);
    // Writes what is due and may pass, reads more when there is room, and closes `to` behind the
    // last byte of a closed `from`.
    void deliver(Link *link, Pipe &pipe);
    void deliverAll();
    static bool canWrite(const Pipe &pipe);
    void scheduleDelivery();
    void peerClosed(Link *link, Pipe &pipe);
    void finish(Link *link);
    void reset(Link *link);
    void forget(quint64 linkId);
    Link *linkOf(QTcpSocket *socket) const;

    int m_listenFd = -1;
    QSocketNotifier *m_acceptNotifier = nullptr;
    QTimer *m_deliveryTimer;
    QTimer *m_refuseTimer;
    QString m_targetHost;
    quint16 m_targetPort = 0;
    int m_delayMs[2] = {0, 0};
    QElapsedTimer m_clock;
    std::vector<std::unique_ptr<Link>> m_links;
    quint64 m_lastLinkId = 0;
};
