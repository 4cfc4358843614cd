// The link against a loopback server that sends faster than its lines are handled.

#include "room/irc/irclink.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

class TestIrcLink : public QObject
{
    Q_OBJECT
private slots:
    void floodCostsBoundedMemory();
};

// Every line arrives, in order, while what waits in the socket's own buffer stays bounded:
// the rest waits in the system's buffers and the server has to slow down.
void TestIrcLink::floodCostsBoundedMemory()
{
    constexpr int kLines = 60000;
    const QByteArray filler(400, 'x');
    QByteArray flood;
    for (int i = 0; i < kLines; ++i)
        flood += ":irc.test NOTICE anna :" + QByteArray::number(i) + ' ' + filler + "\r\n";

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    connect(&server, &QTcpServer::newConnection, this, [&] { server.nextPendingConnection()->write(flood); });

    IrcLink link;
    QTcpSocket *socket = nullptr;
    int received = 0;
    bool inOrder = true;
    qint64 mostWaiting = 0;
    connect(&link, &IrcLink::lineReceived, this, [&](const QByteArray &line) {
        inOrder = inOrder && line.startsWith(":irc.test NOTICE anna :" + QByteArray::number(received) + ' ');
        ++received;
        if (!socket)
            socket = link.findChild<QTcpSocket *>();
        if (socket)
            mostWaiting = qMax(mostWaiting, socket->bytesAvailable());
        // A handler slower than the loopback.
        QElapsedTimer busy;
        busy.start();
        while (busy.nsecsElapsed() < 10000) {
        }
    });
    link.open(QStringLiteral("127.0.0.1"), server.serverPort(), false, {});
    QTRY_COMPARE_WITH_TIMEOUT(received, kLines, 30000);
    QVERIFY(inOrder);
    QVERIFY(socket);
    QVERIFY2(mostWaiting <= IrcLink::kSocketReadBufferBytes, qPrintable(QString::number(mostWaiting)));
}

QTEST_GUILESS_MAIN(TestIrcLink)

#include "tst_irclink.moc"
