#include "room/irc/irclink.h"

#include "room/irc/ircmessage.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QSslSocket>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {

constexpr int kReadChunkBytes = 4096;
// How long a farewell may take to leave before the socket is cut.
constexpr int kFarewellMs = 5000;
// The longest received lines are handled in one turn of the event loop: a room of thousands
// sends its name list in one burst, and the window should go on answering meanwhile.
constexpr int kDeliverSliceMs = 20;

// Most servers hold a short line back while an earlier one to us waits for its acknowledgement
// (Nagle's rule), and Linux delays that acknowledgement by up to 40 ms when we have nothing to
// send back. So the reply to our MODE query held back the board that a member sent us right after
// it by 40 ms. Acknowledging what arrived at once lets whatever follows it come at once.
void acknowledgeAtOnce(const QTcpSocket *socket)
{
#if defined(Q_OS_LINUX) && defined(TCP_QUICKACK)
    const qintptr descriptor = socket->socketDescriptor();
    if (descriptor < 0)
        return;
    const int on = 1;
    ::setsockopt(int(descriptor), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    Q_UNUSED(socket);
#endif
}

} // namespace

IrcLink::IrcLink(QObject *parent)
    : QObject(parent)
    , m_buffer(IrcLimits::kMaxReceivedLineBytes)
{
    m_clock.start();
    m_sendTimer.setSingleShot(true);
    m_silenceTimer.setSingleShot(true);
    connect(&m_sendTimer, &QTimer::timeout, this, &IrcLink::pump);
    connect(&m_silenceTimer, &QTimer::timeout, this, &IrcLink::onSilence);
    m_deliverTimer.setSingleShot(true);
    connect(&m_deliverTimer, &QTimer::timeout, this, [this] {
        if (deliverLines(kDeliverSliceMs))
            onReadyRead();
    });
}

IrcLink::~IrcLink()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void IrcLink::addCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_extraCaCertificates += certificates;
}

void IrcLink::open(const QString &host, quint16 port, bool tls, const Timeouts &timeouts)
{
    close();
    m_timeouts = timeouts;
    m_queue = IrcSendQueue(m_pacing);
    m_pingOutstanding = false;
    ++m_opened;
    if (m_detached) {
        m_detachedOpen = true;
        m_up = true;
        emit connected();
        return;
    }

    // A plain room needs no TLS at all: OpenSSL is loaded only for the rooms that use it.
    QTcpSocket *socket = nullptr;
    if (tls) {
        auto *secure = new QSslSocket(this);
        secure->setPeerVerifyName(host);
        if (!m_extraCaCertificates.isEmpty()) {
            QSslConfiguration config = secure->sslConfiguration();
            config.addCaCertificates(m_extraCaCertificates);
            secure->setSslConfiguration(config);
        }
        connect(secure, &QSslSocket::sslErrors, this, &IrcLink::onSslErrors);
        connect(secure, &QSslSocket::encrypted, this, &IrcLink::onConnected);
        socket = secure;
    } else {
        socket = new QTcpSocket(this);
        connect(socket, &QAbstractSocket::connected, this, &IrcLink::onConnected);
    }
    socket->setReadBufferSize(kSocketReadBufferBytes);
    m_socket = socket;
    connect(socket, &QAbstractSocket::readyRead, this, &IrcLink::onReadyRead);
    connect(socket, &QAbstractSocket::errorOccurred, this, &IrcLink::onSocketError);

    m_silenceTimer.start(m_timeouts.connectMs);
    if (auto *secure = qobject_cast<QSslSocket *>(socket))
        secure->connectToHostEncrypted(host, port);
    else
        socket->connectToHost(host, port);
}

void IrcLink::close(const QByteArray &farewell)
{
    m_sendTimer.stop();
    m_silenceTimer.stop();
    m_deliverTimer.stop();
    m_queue.clear();
    m_buffer.clear();
    m_up = false;
    if (m_detachedOpen) {
        m_detachedOpen = false;
        if (!farewell.isEmpty())
            emit written(farewell);
    }
    QTcpSocket *socket = m_socket;
    if (!socket)
        return;
    m_socket = nullptr;
    socket->disconnect(this);
    auto *secure = qobject_cast<QSslSocket *>(socket);
    if (!farewell.isEmpty() && socket->state() == QAbstractSocket::ConnectedState
        && (!secure || secure->isEncrypted())) {
        socket->write(farewell);
        // Let the farewell leave, but never wait on the server for long.
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kFarewellMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->disconnectFromHost();
    } else {
        socket->abort();
        socket->deleteLater();
    }
}

bool IrcLink::sendComposed(const QByteArray &line)
{
    if (!isOpen())
        return false;
    if (!m_queue.enqueue(line, IrcSendQueue::Priority::Normal)) {
        const qsizetype space = line.indexOf(' ');
        emit refused(QString::fromUtf8(line.left(space < 0 ? line.size() : space)).trimmed(),
                     Refusal::QueueFull);
        return false;
    }
    pump();
    return true;
}

bool IrcLink::sendOutsidePace(const QString &command, const QStringList &middle,
                              const std::optional<QString> &trailing)
{
    const IrcComposeResult composed = composeIrcLine(command, middle, trailing);
    if (composed.status != IrcComposeStatus::Ok)
        return false;
    if (m_detachedOpen) {
        emit written(composed.line);
        return true;
    }
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    m_socket->write(composed.line);
    m_socket->flush();
    return true;
}

void IrcLink::closeNow(const QByteArray &farewell)
{
    if (m_detachedOpen) {
        close(farewell);
        return;
    }
    QTcpSocket *socket = m_socket;
    if (!socket)
        return;
    socket->disconnect(this);
    if (m_up && !farewell.isEmpty() && socket->state() == QAbstractSocket::ConnectedState) {
        socket->write(farewell);
        socket->flush();
    }
    close();
}

void IrcLink::drop(Irc::EndReason reason, const QString &detail)
{
    m_unsent = m_queue.takeAll();
    close();
    emit dropped(reason, detail);
}

void IrcLink::onConnected()
{
    if (m_up || !m_socket)
        return;
    m_up = true;
    // Lines are small and each one matters at once: no waiting to fill a segment.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_silenceTimer.start(m_timeouts.pingAfterMs);
    emit connected();
}

void IrcLink::onReadyRead()
{
    // Once what came is handled, before the event loop sleeps again.
    const auto acknowledge = qScopeGuard([this] {
        if (m_socket)
            acknowledgeAtOnce(m_socket);
    });
    // Lines left from an earlier slice go first; their timer reads on afterwards. Meanwhile what
    // arrives waits in the socket, so the lines waiting here stay few.
    if (m_deliverTimer.isActive())
        return;
    QElapsedTimer clock;
    clock.start();
    QTcpSocket *const socket = m_socket;
    const quint64 opened = m_opened;
    while (socket && m_socket == socket && m_opened == opened && socket->bytesAvailable() > 0) {
        m_buffer.append(socket->read(kReadChunkBytes));
        m_pingOutstanding = false;
        if (m_up)
            m_silenceTimer.start(m_timeouts.pingAfterMs);
        if (!deliverLines(qMax<qint64>(0, kDeliverSliceMs - clock.elapsed())))
            return;
    }
}

void IrcLink::receive(const QByteArray &bytes)
{
    if (!m_detachedOpen)
        return;
    m_buffer.append(bytes);
    deliverLines();
}

bool IrcLink::deliverLines(qint64 budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    // A handler may close the link, or close it and open another.
    const quint64 opened = m_opened;
    while (isOpen() && m_opened == opened && m_buffer.hasLine()) {
        if (budgetMs >= 0 && clock.elapsed() >= budgetMs) {
            m_deliverTimer.start(0);
            return false;
        }
        emit lineReceived(*m_buffer.takeLine());
    }
    return true;
}

void IrcLink::onSocketError()
{
    QTcpSocket *const socket = m_socket;
    if (!socket)
        return;
    using R = Irc::EndReason;
    switch (socket->error()) {
    case QAbstractSocket::ConnectionRefusedError:
        drop(R::ConnectionRefused);
        break;
    case QAbstractSocket::HostNotFoundError:
        drop(R::HostNotFound);
        break;
    case QAbstractSocket::RemoteHostClosedError:
        drop(R::ServerClosed);
        break;
    case QAbstractSocket::SocketTimeoutError:
        drop(R::TimedOut);
        break;
    case QAbstractSocket::SslHandshakeFailedError:
        drop(R::TlsFailed, socket->errorString());
        break;
    default:
        drop(R::ConnectionFailed, socket->errorString());
        break;
    }
}

void IrcLink::onSslErrors(const QList<QSslError> &errors)
{
    // Verification stays on: any error ends the attempt, and the first one is named.
    drop(Irc::EndReason::CertificateRejected, errors.isEmpty() ? QString() : errors.first().errorString());
}

void IrcLink::onSilence()
{
    if (!m_socket)
        return;
    if (!m_up) {
        drop(Irc::EndReason::NoAnswer);
        return;
    }
    if (m_pingOutstanding) {
        drop(Irc::EndReason::StoppedAnswering);
        return;
    }
    m_pingOutstanding = true;
    // Outside the pace: a keep-alive checked more often than the pace lets a line go (a quick
    // time-out) would otherwise use up every slot, and the lines waiting would never leave.
    sendOutsidePace(QStringLiteral("PING"), {}, QStringLiteral("tessarin-%1").arg(m_clock.elapsed()));
    m_silenceTimer.start(m_timeouts.giveUpAfterMs);
}

bool IrcLink::send(const QString &command, const QStringList &middle, const std::optional<QString> &trailing,
                   IrcSendQueue::Priority priority)
{
    if (!isOpen())
        return false;
    const IrcComposeResult composed = composeIrcLine(command, middle, trailing);
    switch (composed.status) {
    case IrcComposeStatus::Ok:
        break;
    case IrcComposeStatus::BadCharacter:
        emit refused(command, Refusal::BadCharacter);
        return false;
    case IrcComposeStatus::TooLong:
        emit refused(command, Refusal::TooLong);
        return false;
    case IrcComposeStatus::BadCommand:
    case IrcComposeStatus::BadMiddle:
        emit refused(command, Refusal::Malformed);
        return false;
    }
    if (!m_queue.enqueue(composed.line, priority)) {
        emit refused(command, Refusal::QueueFull);
        return false;
    }
    pump();
    return true;
}

void IrcLink::pump()
{
    const bool detached = m_detachedOpen;
    if (!detached && (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState))
        return;
    bool wrote = false;
    const auto write = [this, detached](const QByteArray &line) {
        if (detached)
            emit written(line);
        else
            m_socket->write(line);
    };
    while (const std::optional<QByteArray> line = m_queue.take(m_clock.elapsed())) {
        if (m_writingHook) {
            if (const QByteArray before = m_writingHook(*line); !before.isEmpty())
                write(before);
        }
        write(*line);
        wrote = true;
    }
    if (wrote && m_queue.isEmpty() && m_drainedHook) {
        if (const QByteArray after = m_drainedHook(); !after.isEmpty())
            write(after);
    }
    // Out now, not when the event loop next polls the socket: a move would otherwise wait for the
    // repaint that the drop posted.
    if (wrote && !detached)
        m_socket->flush();
    const qint64 wait = m_queue.msUntilNext(m_clock.elapsed());
    if (wait >= 0)
        m_sendTimer.start(static_cast<int>(wait));
}

QString IrcLink::refusalSentence(const QString &command, Refusal why)
{
    using R = Refusal;
    switch (why) {
    case R::BadCharacter:
        return tr("A %1 line held a line break or NUL character and was not sent.").arg(command);
    case R::Malformed:
        return tr("A %1 line could not be written for the server and was not sent.").arg(command);
    case R::TooLong:
        return tr("A %1 line would pass the %2 bytes a server takes in one line and was not sent.")
            .arg(command)
            .arg(IrcLimits::kMaxLineBytes);
    case R::QueueFull:
        return tr("Too many lines wait to leave, so a %1 line was not sent.").arg(command);
    }
    return {};
}
