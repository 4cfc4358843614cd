#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class LoopbackResolver;
class QProcess;
class QTemporaryDir;

// A real IRC server for one test: a free loopback port, a configuration of its own in a temporary
// folder, the server in the foreground as a child process. Clients from 127.0.0.1 register without
// a password, any channel can be created by joining it (the first member becomes its operator),
// and flood limits are as loose as the server allows; no DNS or ident lookups leave the machine.
// On inspircd, "OPER tests tests" makes a client a server operator (SAPART and the like), and a
// channel operator may REMOVE members.
//
// @code
//   IrcTestServer server(IrcTestServer::Kind::Ngircd);
//   QString error;
//   QVERIFY2(server.start(&error), qPrintable(error));
//   client.enterRoom(QStringLiteral("//%1:%2/#Checkers").arg(server.host()).arg(server.port()));
//   ...
//   server.kill(); // the server dies while the client is in the room
// @endcode
class IrcTestServer : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Ngircd, Inspircd, Hybrid };
    Q_ENUM(Kind)

    // The certificate that tlsPort() presents.
    enum class TlsCertificate {
        Trusted,    // for 127.0.0.1 and localhost, signed by the test CA
        SelfSigned, // for 127.0.0.1 and localhost, signed by nobody: must be refused
        WrongHost,  // signed by the test CA for "wrong-host.invalid" only: must be refused
    };
    Q_ENUM(TlsCertificate)

    // How the server treats a client that sends many lines at once. What was seen with bursts of
    // short PRIVMSG lines to a channel (Debian 12 builds):
    enum class FloodControl {
        // As loose as each server allows (the default). No server paces a test's traffic: ngircd
        // relays thousands of lines at once; inspircd about a thousand at once and then some 200
        // a second, and disconnects ("RecvQ exceeded") past 64 KiB waiting; ircd-hybrid
        // disconnects ("Excess Flood") past about 1500 lines at once.
        Lenient,
        // The servers' own limits, as on a public network. ngircd relays about 4 lines at once,
        // then about 3 a second, and never disconnects for it. inspircd relays 9 at once, then one
        // a second, and disconnects ("RecvQ exceeded") past 10 KiB waiting (some 500 lines).
        // ircd-hybrid relays 9 at once, then after a pause of about 5 s one a second, and
        // disconnects ("Excess Flood") when a burst passes its 2560-byte receive queue (some 100
        // lines).
        ServerDefaults,
    };
    Q_ENUM(FloodControl)

    // Another server of the same kind and network that this one links with (ngircd and inspircd).
    struct Peer {
        QString name;     // its server name
        quint16 port = 0; // where this server connects to it; 0: this one waits for it to connect
        QString password; // sent and expected both ways
    };

    static QList<Kind> allKinds();
    static QString kindName(Kind kind); // "ngircd", "inspircd", "hybrid"

    explicit IrcTestServer(Kind kind, QObject *parent = nullptr);
    ~IrcTestServer() override; // stops the server

    // These take effect at the next start().
    void setTlsCertificate(TlsCertificate certificate);
    void setFloodControl(FloodControl floodControl);
    // The server's name on the network; "<kind>.tessarin.test" unless set.
    void setServerName(const QString &name);
    void addPeer(const Peer &peer);
    // inspircd only: the modes a new channel gets, "o" making its creator an operator; "not"
    // unless set.
    void setChannelDefaultModes(const QString &modes);
    // inspircd only: appended to the configuration as it is (modules, links, their settings).
    void setExtraConfiguration(const QString &text);
    // inspircd only: how many clients the server takes at once; 1000 unless set. The server
    // inherits this process's RLIMIT_NOFILE and needs a descriptor for each.
    void setClientLimit(int clients);

    // Returns once a client can register on port(). On failure *error holds the reason and the
    // server's output.
    bool start(QString *error = nullptr);
    // SIGTERM, then waits for the process (SIGKILL if it lingers).
    void stop();
    // SIGKILL at once and waits for the process: the server "dies" under its clients.
    void kill();
    // After stop() or kill(): the same server, with its configuration and on its ports, starts
    // again; clients find it where it was. Returns once a client can register. Fails when another
    // process has taken one of its ports meanwhile.
    bool startAgain(QString *error = nullptr);
    // stop() and startAgain(): the clients see the server close their connections.
    bool restart(QString *error = nullptr);

    bool isRunning() const;
    qint64 processId() const; // 0 once stopped or killed
    Kind kind() const;
    QString host() const; // "127.0.0.1"
    quint16 port() const; // plain-text client port
    quint16 tlsPort() const; // TLS client port, 0 when this kind has none
    // Where peers connect: port() for ngircd; for inspircd a port of its own, 0 without peers.
    quint16 linkPort() const;
    QString serverName() const;
    // PEM of the test CA that signs the Trusted certificate; the same for every server of the process.
    QString caCertificatePath() const;
    // The configuration file the server was started with (unique to this server).
    QString configPath() const;
    // The server's console output and log files, for failure messages.
    QString logText() const;
    // DNS queries answered for this server by the fixture's loopback resolver. ircd-hybrid looks
    // up every client and is sent there; the other kinds are configured to make no lookups.
    int loopbackDnsQueries() const;

private:
    bool startOnce(QString *error, bool *retry);
    bool prepare(QString *error);
    bool launch(QString *error, bool *retry);
    bool writeConfiguration(QString *error);
    QString peerConfiguration() const;
    bool waitUntilReady(QString *error);

    Kind m_kind;
    TlsCertificate m_certificate = TlsCertificate::Trusted;
    FloodControl m_floodControl = FloodControl::Lenient;
    QProcess *m_process = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LoopbackResolver> m_resolver;
    QString m_caPath;
    QString m_serverName;
    QList<Peer> m_peers;
    QString m_channelDefaultModes = QStringLiteral("not");
    QString m_extraConfiguration;
    int m_clientLimit = 1000;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    quint16 m_linkPort = 0;
    QByteArray m_output;
};
