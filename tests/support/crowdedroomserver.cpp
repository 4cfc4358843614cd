/*
 * Speaks just enough IRC on the loopback interface for a client to register and join one room that
 * looks crowded. The listed members are only names in the reply to JOIN; real clients are the
 * sockets. Bytes are gathered per socket, cut into lines and answered by command, and messages are
 * passed on to the other clients. NICK has to come before USER and JOIN, because their replies are
 * addressed to the stored nick.
 */
#include "crowdedroomserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr auto kServerName = "crowd.test";

} // namespace

CrowdedRoomServer::CrowdedRoomServer(const QString &channel, const QStringList &members, QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_channel(channel)
    , m_members(members)
{
    // Port 0 lets the system pick a free port, which port() reads back.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &CrowdedRoomServer::accept);
}

CrowdedRoomServer::~CrowdedRoomServer() = default;

QStringList CrowdedRoomServer::members(int count)
{
    QStringList names;
    names.reserve(count);
    for (int i = 1; i <= count; ++i) {
        // Hundreds are tested first, as they are multiples of ten too: m10 gets +, m100 gets @,
        // m101 nothing.
        const QString status = i % 100 == 0 ? QStringLiteral("@") : (i % 10 == 0 ? QStringLiteral("+") : QString());
        names.append(status + QStringLiteral("m%1").arg(i));
    }
    return names;
}

quint16 CrowdedRoomServer::port() const
{
    return m_server->serverPort();
}

QString CrowdedRoomServer::path() const
{
    return QStringLiteral("//127.0.0.1:%1/%2").arg(port()).arg(m_channel);
}

void CrowdedRoomServer::accept()
{
    while (QTcpSocket *client = m_server->nextPendingConnection()) {
        client->setParent(this);
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { readFrom(client); });
        connect(client, &QTcpSocket::disconnected, this, [this, client] {
            m_buffers.remove(client);
            // The relay loop writes to every socket in this map, so a closed one must leave it
            // before it is deleted.
            m_nicks.remove(client);
            client->deleteLater();
        });
    }
}

void CrowdedRoomServer::readFrom(QTcpSocket *client)
{
    QByteArray &buffer = m_buffers[client];
    buffer += client->readAll();
    qsizetype end;
    // One read may hold several lines or part of one; the unfinished rest waits in the buffer.
    // "PI" and then "NG x" with its line end give a single PING.
    while ((end = buffer.indexOf('\n')) >= 0) {
        const QByteArray line = buffer.left(end).trimmed();
        buffer.remove(0, end + 1);
        handle(client, line);
    }
}

void CrowdedRoomServer::handle(QTcpSocket *client, const QByteArray &line)
{
    const QList<QByteArray> words = line.split(' ');
    const QByteArray command = words.value(0).toUpper();
    const QByteArray server = kServerName;
    if (command == "NICK") {
        m_nicks.insert(client, words.value(1));
    } else if (command == "USER") {
        const QByteArray nick = m_nicks.value(client);
        // PREFIX tells the client that @ and + before a name are status marks, as members() writes
        // them.
        client->write(":" + server + " 001 " + nick + " :Welcome\r\n:" + server + " 005 " + nick
                      + " PREFIX=(ov)@+ CHANTYPES=# CASEMAPPING=rfc1459 :are supported\r\n:" + server
                      + " 376 " + nick + " :End of MOTD\r\n");
    } else if (command == "PING") {
        client->write(":" + server + " PONG " + server + " " + words.value(1) + "\r\n");
    } else if (command == "JOIN" && words.value(1) == m_channel.toUtf8()) {
        joined(client);
    } else if (command == "PRIVMSG" || command == "NOTICE") {
        // The line goes on whole behind the sender's prefix, to whoever has given a nick, without
        // looking at its target.
        const QByteArray relayed = ":" + m_nicks.value(client) + "!u@h " + line + "\r\n";
        for (auto it = m_nicks.cbegin(); it != m_nicks.cend(); ++it) {
            if (it.key() != client)
                it.key()->write(relayed);
        }
    }
}

void CrowdedRoomServer::joined(QTcpSocket *client)
{
    const QByteArray nick = m_nicks.value(client);
    const QByteArray channel = m_channel.toUtf8();
    const QByteArray server = kServerName;
    QByteArray out = ":" + nick + "!u@h JOIN " + channel + "\r\n";
    const QByteArray head = ":" + server + " 353 " + nick + " = " + channel + " :";
    QByteArray names = nick;
    for (const QString &member : std::as_const(m_members)) {
        const QByteArray name = member.toUtf8();
        // An IRC line holds at most 512 bytes; the 1 is the space before the name, the 2 the line
        // end. With nick bob and channel #room the head takes 29 bytes, leaving 481 for names.
        if (head.size() + names.size() + 1 + name.size() + 2 > 512) {
            out += head + names + "\r\n";
            names.clear();
        }
        names += (names.isEmpty() ? "" : " ") + name;
    }
    // The last names have not been sent by the loop; there is at least the client's own nick.
    out += head + names + "\r\n";
    out += ":" + server + " 366 " + nick + " " + channel + " :End of NAMES list\r\n";
    client->write(out);
}
