#pragma once

#include "irctestserver.h"

#include <QObject>
#include <QString>

#include <memory>

class QProcess;
class QTemporaryDir;

// A network set up as large public networks are: an inspircd whose new channels are +nostC (no
// CTCP but ACTION, no outside messages, secret, topic; their creator an operator), with its
// caller-ID (+g), services-account (+r, +R, 477) and SASL modules, and Atheme services linked to it
// on loopback as "services.tessarin.test", so that NickServ accounts, SASL logins and
// registered-only rooms are real. Both configurations are written into temporary folders; the
// services run as "nobody" when the tests run as root.
//
// @code
//   PublicTestNetwork network;
//   QVERIFY2(network.start(&error), qPrintable(error));
//   QVERIFY2(network.registerAccount("alice", "alice-secret", &error), qPrintable(error));
//   // CAP LS 302, CAP REQ :sasl, AUTHENTICATE PLAIN ... on network.server().port()
// @endcode
class PublicTestNetwork : public QObject
{
    Q_OBJECT
public:
    explicit PublicTestNetwork(QObject *parent = nullptr);
    ~PublicTestNetwork() override; // stops the services, then the server

    // Takes effect at the next start(); "nostC" unless set.
    void setChannelDefaultModes(const QString &modes);
    // Takes effect at the next start(): a server without SASL has no services either.
    void setServices(bool enabled);

    // Starts the server, then the services, and returns once NickServ and SaslServ answer.
    bool start(QString *error = nullptr);
    void stop();

    // Registers `account` with NickServ from a client of that nickname, with `password`.
    bool registerAccount(const QString &account, const QString &password, QString *error = nullptr);

    IrcTestServer &server();
    QString servicesName() const; // "services.tessarin.test"
    // The services' console output and log, for failure messages.
    QString servicesLogText() const;

private:
    bool startServices(QString *error);
    bool writeServicesConfiguration(quint16 linkPort, QString *error);
    bool waitForServices(QString *error);

    IrcTestServer m_server;
    QString m_channelDefaultModes = QStringLiteral("nostC");
    bool m_servicesEnabled = true;
    quint16 m_linkPort = 0;
    std::unique_ptr<QTemporaryDir> m_servicesDir;
    QProcess *m_services = nullptr;
    QByteArray m_servicesOutput;
};
