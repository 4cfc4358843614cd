#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// A loopback IRC server with one crowded room, for what no real server here will hold: thousands
// of members. It registers anyone (001, ISUPPORT, end of MOTD), answers PING, and on a JOIN of its
// room sends the JOIN back, the name list of the members given plus the newcomer in lines of up to
// 512 bytes, and its end. Lines a client sends to the room go to the other clients connected.
//
// @code
//   CrowdedRoomServer server("#crowd", CrowdedRoomServer::members(5000));
//   chat->EnterRoom(server.path(), "", "anna", ...);
// @endcode
class CrowdedRoomServer : public QObject
{
    Q_OBJECT
public:
    CrowdedRoomServer(const QString &channel, const QStringList &members, QObject *parent = nullptr);
    ~CrowdedRoomServer() override;

    // count nicknames "m1" ... "mN", every tenth with a voice and every hundredth an operator.
    static QStringList members(int count);

    quint16 port() const;
    QString path() const; // plain-text room path to the room

private:
    void accept();
    void readFrom(QTcpSocket *client);
    void handle(QTcpSocket *client, const QByteArray &line);
    void joined(QTcpSocket *client);

    QTcpServer *m_server;
    QString m_channel;
    QStringList m_members;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QTcpSocket *, QByteArray> m_nicks;
};
