#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRegularExpression>

class QTcpServer;
class QTcpSocket;

// A loopback listener that plays an IRC server line by line, for what real servers will not do
// on request: stay silent, send garbage, refuse every nickname, welcome under another name.
//
// @code
//   ScriptedIrcServer server;
//   session.enterRoom(server.path("#room"), "anna", {});
//   QVERIFY(server.waitForClient());
//   QVERIFY(!server.waitForLine("^USER ").isEmpty());
//   server.welcome("anna");
// @endcode
class ScriptedIrcServer : public QObject
{
    Q_OBJECT
public:
    explicit ScriptedIrcServer(QObject *parent = nullptr);
    ~ScriptedIrcServer() override;

    quint16 port() const;
    QString path(const QString &channel) const; // plain-text room path to this listener

    bool waitForClient(int timeoutMs = 5000);
    // The earliest line from the client (without CR LF) matching pattern that no earlier wait
    // returned; empty on time-out.
    QByteArray waitForLine(const QString &pattern, int timeoutMs = 5000);
    bool waitForDisconnected(int timeoutMs = 5000);
    QList<QByteArray> receivedLines() const { return m_lines; }
    bool isClientConnected() const;
    // Cuts the client off as a failing server or network would, and forgets it and its lines:
    // the next connection is taken as a new client.
    void dropClient();

    // Sends the bytes followed by CR LF.
    void send(const QByteArray &line);
    void sendRaw(const QByteArray &bytes);
    // 001 and the ISUPPORT line, then the end of the MOTD.
    void welcome(const QString &nick, const QByteArray &isupport = "PREFIX=(ov)@+ CHANTYPES=#& CASEMAPPING=rfc1459");
    // JOIN echo, topic, the name list and its end.
    void acceptJoin(const QString &nick, const QString &channel, const QStringList &names,
                    const QString &topic = QString());

private:
    void readLines();

    QTcpServer *m_server;
    QTcpSocket *m_client = nullptr;
    QByteArray m_buffer;
    QList<QByteArray> m_lines;
    QList<int> m_taken;
};
