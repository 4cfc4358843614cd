/*
 * Gives tests a blocking way to talk IRC over an asynchronous socket. readLines() cuts the
 * incoming bytes into lines, answers PING itself, appends each line to m_lines and notes its index
 * in m_pending. The waiting methods search m_pending, and waitForLine() takes the match out of it,
 * so a line satisfies one wait while the full record stays in m_lines. All waits go through
 * waitUntil(), which runs a nested event loop, so other objects' events are handled while a test
 * waits.
 */
#include "rawircclient.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A line longer than any IRC server sends; more without a line end means a broken peer.
constexpr int MaxBufferedBytes = 64 * 1024;

const QRegularExpression &pingPattern()
{
    // The capture starts at the space before the token, so PING :abc is answered with PONG :abc.
    static const QRegularExpression re(QStringLiteral("^(?::\\S+ )?PING( .*)$"));
    return re;
}

} // namespace

RawIrcClient::RawIrcClient(QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::readyRead, this, &RawIrcClient::readLines);
    connect(m_socket, &QTcpSocket::disconnected, this, &RawIrcClient::disconnected);
}

RawIrcClient::~RawIrcClient()
{
    m_socket->abort();
}

void RawIrcClient::setRealName(const QByteArray &realName)
{
    m_realName = realName;
}

bool RawIrcClient::connectToServer(const QString &host, quint16 port, int timeoutMs)
{
    // Drops any earlier connection together with its unfinished line, which would otherwise be
    // glued to the first line of the new server.
    m_socket->abort();
    m_buffer.clear();
    m_socket->connectToHost(host, port);
    bool failed = false;
    // The lambda writes to a local variable, so it has to be disconnected before this method
    // returns.
    QMetaObject::Connection onError =
        connect(m_socket, &QTcpSocket::errorOccurred, this, [&failed] { failed = true; });
    const bool connected = waitUntil(
        [&] { return failed || m_socket->state() == QAbstractSocket::ConnectedState; }, timeoutMs);
    disconnect(onError);
    if (!connected || failed || m_socket->state() != QAbstractSocket::ConnectedState) {
        m_error = QStringLiteral("cannot connect to %1:%2: %3").arg(host).arg(port).arg(m_socket->errorString());
        m_socket->abort();
        return false;
    }
    return true;
}

bool RawIrcClient::connectAndRegister(const QString &host, quint16 port, const QString &nick, int timeoutMs)
{
    // One deadline covers the connection, the welcome and the MOTD; each wait gets only the time
    // that is left.
    QDeadlineTimer deadline(timeoutMs);
    if (!connectToServer(host, port, timeoutMs))
        return false;
    m_nick = nick;
    sendLine("NICK " + nick.toUtf8());
    sendLine("USER " + nick.toUtf8() + " 0 * :" + (m_realName.isEmpty() ? nick.toUtf8() : m_realName));

    // 001 welcomes; 376/422 end the burst that follows it; 43x refuse the nickname.
    static const QRegularExpression welcome(QStringLiteral("^:\\S+ 001 "));
    static const QRegularExpression refusal(QStringLiteral("^(:\\S+ 4(?:31|32|33|36|37) |ERROR )"));
    static const QRegularExpression endOfMotd(QStringLiteral("^:\\S+ (?:376|422) "));
    // findPending() only looks, so whichever reply arrived is still there to be examined below.
    const bool answered = waitUntil([&] { return findPending(welcome) >= 0 || findPending(refusal) >= 0; },
                                    int(deadline.remainingTime()));
    if (!answered || findPending(welcome) < 0) {
        const int refused = findPending(refusal);
        m_error = refused >= 0 ? QStringLiteral("registration refused: %1").arg(QString::fromUtf8(m_lines.at(m_pending.at(refused))))
                               : QStringLiteral("no welcome from the server: %1").arg(m_socket->isOpen() ? QStringLiteral("time-out") : QStringLiteral("connection closed"));
        return false;
    }
    // Already pending, so a zero time-out is enough; this takes the welcome off the list, and a
    // later wait cannot match it again.
    waitForLine(welcome, 0);
    if (waitForLine(endOfMotd, int(deadline.remainingTime())).isEmpty()) {
        m_error = QStringLiteral("the server sent no end of MOTD");
        return false;
    }
    return true;
}

bool RawIrcClient::join(const QString &channel, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    sendLine("JOIN " + channel.toUtf8());
    // A channel name may hold characters with a meaning in patterns: unescaped, #c++ would not
    // match itself.
    const QString escaped = QRegularExpression::escape(channel);
    const QRegularExpression endOfNames(QStringLiteral("^:\\S+ 366 \\S+ %1 ").arg(escaped),
                                        QRegularExpression::CaseInsensitiveOption);
    // Refusals: 403 no such channel, 405 too many channels, 437 unavailable, 471 full, 473 invite
    // only, 474 banned, 475 bad key, 476 bad mask, 477 registration needed, 479 bad name.
    const QRegularExpression refusal(QStringLiteral("^:\\S+ (?:403|405|437|471|473|474|475|476|477|479) \\S+ %1 ").arg(escaped),
                                     QRegularExpression::CaseInsensitiveOption);
    waitUntil([&] { return findPending(endOfNames) >= 0 || findPending(refusal) >= 0; },
              int(deadline.remainingTime()));
    if (findPending(endOfNames) < 0) {
        const int refused = findPending(refusal);
        m_error = refused >= 0 ? QStringLiteral("join refused: %1").arg(QString::fromUtf8(m_lines.at(m_pending.at(refused))))
                               : QStringLiteral("no end of NAMES for %1").arg(channel);
        return false;
    }
    // Takes the reply, so that joining the same channel again waits for a new one.
    waitForLine(endOfNames, 0);
    return true;
}

bool RawIrcClient::quit(const QByteArray &message, int timeoutMs)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return true;
    sendLine(message.isEmpty() ? QByteArray("QUIT") : "QUIT :" + message);
    return waitForDisconnected(timeoutMs);
}

void RawIrcClient::disconnectFromServer()
{
    m_socket->abort();
}

void RawIrcClient::sendLine(const QByteArray &line)
{
    m_socket->write(line + "\r\n");
    // Sends now what the socket accepts, without waiting for the event loop to run next.
    m_socket->flush();
}

QByteArray RawIrcClient::waitForLine(const QRegularExpression &re, int timeoutMs)
{
    // Lines that came before the call count too, and a time-out of 0 checks only those. The oldest
    // match wins; lines passed over stay pending, so waits may ask for them in another order than
    // they arrived.
    int index = findPending(re);
    if (index < 0 && timeoutMs > 0) {
        waitUntil([&] { return (index = findPending(re)) >= 0; }, timeoutMs);
        index = findPending(re);
    }
    if (index < 0)
        return QByteArray();
    // Only the index is removed. m_lines just grows, so the other indices in m_pending stay valid.
    return m_lines.at(m_pending.takeAt(index));
}

bool RawIrcClient::waitForDisconnected(int timeoutMs)
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return true;
    // The condition is never met, so the wait ends on disconnection or time-out, and the socket
    // state tells which.
    waitUntil([] { return false; }, timeoutMs);
    return m_socket->state() == QAbstractSocket::UnconnectedState;
}

QList<QByteArray> RawIrcClient::receivedLines() const
{
    return m_lines;
}

bool RawIrcClient::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

QString RawIrcClient::nick() const
{
    return m_nick;
}

QString RawIrcClient::errorString() const
{
    return m_error;
}

void RawIrcClient::readLines()
{
    m_buffer += m_socket->readAll();
    qsizetype end;
    // A read may end inside a line: after PING :a, CR, LF and NOT, the first is handled and NOT
    // waits in the buffer for the rest.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        const QRegularExpressionMatch ping = pingPattern().match(QString::fromUtf8(line));
        if (ping.hasMatch())
            sendLine("PONG" + ping.captured(1).toUtf8());
        // Both lists are updated before the signal, because the check in waitUntil() runs on that
        // signal and searches them.
        m_lines.append(line);
        m_pending.append(m_lines.size() - 1);
        emit lineReceived(line);
    }
    // Measured after the loop, so only the unfinished tail counts, not a large burst of complete
    // lines.
    if (m_buffer.size() > MaxBufferedBytes) {
        m_error = QStringLiteral("the server sent %1 bytes without a line end").arg(m_buffer.size());
        m_socket->abort();
    }
}

// The result is a position in m_pending, not in m_lines; callers look the line up through
// m_pending.
int RawIrcClient::findPending(const QRegularExpression &re) const
{
    for (int i = 0; i < m_pending.size(); ++i) {
        if (re.match(QString::fromUtf8(m_lines.at(m_pending.at(i)))).hasMatch())
            return i;
    }
    return -1;
}

bool RawIrcClient::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    // An unconnected socket can bring no more lines, so the wait fails at once. connectToServer()
    // can still wait here because connectToHost() has already moved the socket out of that state.
    if (timeoutMs <= 0 || m_socket->state() == QAbstractSocket::UnconnectedState)
        return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Each new line, state change or error tests the condition again; losing the connection ends
    // the loop even if it does not hold.
    auto check = [&] {
        if (done() || m_socket->state() == QAbstractSocket::UnconnectedState)
            loop.quit();
    };
    const QMetaObject::Connection lines = connect(this, &RawIrcClient::lineReceived, &loop, check);
    const QMetaObject::Connection gone = connect(m_socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    const QMetaObject::Connection states = connect(m_socket, &QTcpSocket::stateChanged, &loop, check);
    const QMetaObject::Connection errors = connect(m_socket, &QTcpSocket::errorOccurred, &loop, check);
    timer.start(timeoutMs);
    loop.exec();
    disconnect(lines);
    disconnect(gone);
    disconnect(states);
    disconnect(errors);
    // Asked once more because the loop also ends on time-out and disconnection, and a line that
    // came just before either still counts.
    return done();
}
