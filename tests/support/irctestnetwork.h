#pragma once

#include "faultrelay.h"
#include "irctestserver.h"

#include <QObject>
#include <QString>

// Two linked servers of one IRC network on loopback (ngircd or inspircd), the link between them
// running through a FaultRelay so that a test can split the network and heal it. The first server
// connects to the second through the relay, and tries again every few seconds (ngircd: 5 s,
// inspircd: 2 s) while the link is down.
//
// When the link breaks, the users of each side see every user of the other side QUIT with the
// two server names as the message; when it heals, they see them JOIN their channels again.
//
// @code
//   IrcTestNetwork network(IrcTestServer::Kind::Ngircd);
//   QVERIFY2(network.start(&error), qPrintable(error));
//   alice.connectAndRegister(network.first().host(), network.first().port(), "alice");
//   bob.connectAndRegister(network.second().host(), network.second().port(), "bob");
//   network.split(); // until heal(), the first server's attempts to link are refused
//   ...
//   network.heal();
//   QVERIFY2(network.waitUntilLinked(30000, &error), qPrintable(error));
// @endcode
class IrcTestNetwork : public QObject
{
    Q_OBJECT
public:
    explicit IrcTestNetwork(IrcTestServer::Kind kind, QObject *parent = nullptr);

    // Starts both servers and the relay and returns once the network is linked.
    bool start(QString *error = nullptr);

    IrcTestServer &first();
    IrcTestServer &second();
    FaultRelay &link();

    // Breaks the link now and refuses the first server's attempts to make it again.
    void split();
    // Lets the next attempt through; the network is whole again a few seconds later.
    void heal();

    // Returns once a client on each server sees a client of the other server in a channel.
    bool waitUntilLinked(int timeoutMs = 30000, QString *error = nullptr);

private:
    IrcTestServer m_first;
    IrcTestServer m_second;
    FaultRelay m_link;
};
