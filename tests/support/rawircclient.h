#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QString>

#include <functional>

class QTcpSocket;

// A bare IRC connection for tests that must see what a server really relays: it sends exactly the
// bytes it is given and keeps every line it receives. Every wait runs the event loop until its
// condition holds or the time-out passes, so it works beside other objects of the test.
// PING from the server is answered by the client itself.
//
// @code
//   RawIrcClient watcher;
//   QVERIFY(watcher.connectAndRegister(server.host(), server.port(), "watcher"));
//   QVERIFY(watcher.join("#Checkers"));
//   ... let the code under test speak in #Checkers ...
//   QVERIFY(!watcher.waitForLine(QRegularExpression(" PRIVMSG #Checkers :hello$")).isEmpty());
// @endcode
class RawIrcClient : public QObject
{
    Q_OBJECT
public:
    explicit RawIrcClient(QObject *parent = nullptr);
    ~RawIrcClient() override;

    // The real name the next registration sends, as it is (markup, formatting codes); the nickname
    // when empty.
    void setRealName(const QByteArray &realName);

    // TCP connection only; no registration.
    bool connectToServer(const QString &host, quint16 port, int timeoutMs = 10000);
    // Connects, sends NICK and USER (real name = nick) and waits for the end of the MOTD (or its
    // absence). False when the nickname is refused, the server drops the connection or time runs out.
    bool connectAndRegister(const QString &host, quint16 port, const QString &nick, int timeoutMs = 10000);
    // Joins and waits for the end of the channel's NAMES list; false on a refusal numeric or time-out.
    bool join(const QString &channel, int timeoutMs = 10000);
    // Sends QUIT and waits until the server closes the connection.
    bool quit(const QByteArray &message = QByteArray(), int timeoutMs = 10000);
    void disconnectFromServer();

    // Sends `line` followed by CR LF, without looking at it: tests use it to send what a
    // well-behaved client never would.
    void sendLine(const QByteArray &line);

    // Returns the earliest received line that matches `re` (without its CR LF) and that no earlier
    // wait has returned; lines that do not match stay available to later waits. Empty on time-out.
    // The line is matched as UTF-8 text.
    QByteArray waitForLine(const QRegularExpression &re, int timeoutMs = 10000);
    bool waitForDisconnected(int timeoutMs = 10000);

    // Every line received so far, in order, whether or not a wait has returned it.
    QList<QByteArray> receivedLines() const;
    bool isConnected() const;
    QString nick() const;
    QString errorString() const;

signals:
    void lineReceived(const QByteArray &line);
    void disconnected();

private:
    void readLines();
    int findPending(const QRegularExpression &re) const;
    // Runs the event loop until done() holds, the socket closes or timeoutMs passes.
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);

    QTcpSocket *m_socket;
    QByteArray m_buffer;
    QList<QByteArray> m_lines;
    QList<int> m_pending; // indexes into m_lines not yet returned by waitForLine
    QString m_nick;
    QByteArray m_realName;
    QString m_error;
};
