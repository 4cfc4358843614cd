/*
 * Plays the server side of an IRC connection on the local machine, so that a test can script what
 * a client gets and see what it sends. It keeps one client at a time; incoming bytes are cut into
 * lines and stored until waitForLine() picks them. The waiting methods run the event loop, which
 * is what lets connections and data arrive. welcome() and acceptJoin() send the usual replies, to
 * be called once a client is there.
 */
#include "scriptedircserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

ScriptedIrcServer::ScriptedIrcServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Port 0 lets the system choose a free one, so tests ask port() or path() after construction.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied; those
        // beyond the first client are cut off.
        while (QTcpSocket *s = m_server->nextPendingConnection()) {
            if (m_client) {
                s->abort();
                s->deleteLater();
                continue;
            }
            m_client = s;
            connect(s, &QTcpSocket::readyRead, this, &ScriptedIrcServer::readLines);
        }
    });
}

ScriptedIrcServer::~ScriptedIrcServer()
{
    if (m_client)
        m_client->abort();
}

quint16 ScriptedIrcServer::port() const
{
    return m_server->serverPort();
}

QString ScriptedIrcServer::path(const QString &channel) const
{
    return QStringLiteral("//127.0.0.1:%1/%2").arg(port()).arg(channel);
}

bool ScriptedIrcServer::waitForClient(int timeoutMs)
{
    return QTest::qWaitFor([this] { return m_client != nullptr; }, timeoutMs);
}

bool ScriptedIrcServer::isClientConnected() const
{
    // m_client stays set when the other side hangs up, so the state has to be asked too. Until
    // dropClient() clears the pointer, a new connection is refused.
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

void ScriptedIrcServer::dropClient()
{
    if (!m_client)
        return;
    // Comes before close() so that no late signal calls readLines() once m_client is null.
    m_client->disconnect(this);
    m_client->close();
    m_client->deleteLater();
    m_client = nullptr;
    m_buffer.clear();
    m_lines.clear();
    // Holds indexes into m_lines, so the two must be emptied together.
    m_taken.clear();
}

void ScriptedIrcServer::readLines()
{
    m_buffer += m_client->readAll();
    qsizetype end;
    // TCP may deliver part of a line: from "NICK a\r\nUS" the line "NICK a" is stored and "US"
    // waits in the buffer for the rest.
    while ((end = m_buffer.indexOf("\r\n")) >= 0) {
        m_lines.append(m_buffer.left(end));
        m_buffer.remove(0, end + 2);
    }
}

// Returns the first stored line that matches and was not returned before, or an empty array after
// the timeout. Lines passed over stay available, so calls need not follow the order of arrival.
QByteArray ScriptedIrcServer::waitForLine(const QString &pattern, int timeoutMs)
{
    const QRegularExpression re(pattern);
    int found = -1;
    (void)QTest::qWaitFor(
        [&] {
            for (int i = 0; i < m_lines.size(); ++i) {
                if (!m_taken.contains(i) && re.match(QString::fromUtf8(m_lines.at(i))).hasMatch()) {
                    found = i;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (found < 0)
        return {};
    m_taken.append(found);
    return m_lines.at(found);
}

bool ScriptedIrcServer::waitForDisconnected(int timeoutMs)
{
    // True at once when no client has ever connected.
    return QTest::qWaitFor([this] { return !isClientConnected(); }, timeoutMs);
}

void ScriptedIrcServer::send(const QByteArray &line)
{
    sendRaw(line + "\r\n");
}

void ScriptedIrcServer::sendRaw(const QByteArray &bytes)
{
    // Without a client the bytes are dropped silently, so wait for one before sending.
    if (m_client) {
        m_client->write(bytes);
        m_client->flush();
    }
}

void ScriptedIrcServer::welcome(const QString &nick, const QByteArray &isupport)
{
    const QByteArray n = nick.toUtf8();
    send(":irc.test 001 " + n + " :Welcome " + n);
    send(":irc.test 005 " + n + ' ' + isupport + " :are supported by this server");
    // 422 stands in for the message of the day and closes the greeting, so it has to come last.
    send(":irc.test 422 " + n + " :MOTD File is missing");
}

// The names go out as given, so a prefix such as the @ in "@bob" is up to the caller. With an
// empty topic the 332 line is left out, and 366 ends the list of names.
void ScriptedIrcServer::acceptJoin(const QString &nick, const QString &channel, const QStringList &names,
                                   const QString &topic)
{
    const QByteArray n = nick.toUtf8();
    const QByteArray c = channel.toUtf8();
    send(":" + n + "!~user@client.test JOIN " + c);
    if (!topic.isEmpty())
        send(":irc.test 332 " + n + ' ' + c + " :" + topic.toUtf8());
    send(":irc.test 353 " + n + " = " + c + " :" + names.join(u' ').toUtf8());
    send(":irc.test 366 " + n + ' ' + c + " :End of NAMES list");
}
