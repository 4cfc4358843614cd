#include "irctestnetwork.h"

#include "rawircclient.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

namespace {

const QString LinkPassword = QStringLiteral("tessarin-link");
const QString ProbeChannel = QStringLiteral("#tessarin-link");

QString serverName(IrcTestServer::Kind kind, int number)
{
    return QStringLiteral("%1%2.tessarin.test").arg(IrcTestServer::kindName(kind)).arg(number);
}

// Whether `client` has seen `other` in the probe channel: in the name list it got on joining, or
// joining later (on the other side of the link, or when the link came up).
QRegularExpression seenIn(const QString &other)
{
    const QString nick = QRegularExpression::escape(other);
    return QRegularExpression(QStringLiteral("^(:%1!\\S+ JOIN :?%2$|:\\S+ 353 \\S+ . %2 :(.* )?[@+]?%1( |$))")
                                  .arg(nick, QRegularExpression::escape(ProbeChannel)),
                              QRegularExpression::CaseInsensitiveOption);
}

} // namespace

IrcTestNetwork::IrcTestNetwork(IrcTestServer::Kind kind, QObject *parent)
    : QObject(parent)
    , m_first(kind)
    , m_second(kind)
{
    m_first.setServerName(serverName(kind, 1));
    m_second.setServerName(serverName(kind, 2));
}

bool IrcTestNetwork::start(QString *error)
{
    // The second server waits for the first, which connects to it through the relay.
    m_second.addPeer({m_first.serverName(), 0, LinkPassword});
    if (!m_second.start(error) || !m_link.start(m_second.host(), m_second.linkPort(), error))
        return false;
    m_first.addPeer({m_second.serverName(), m_link.port(), LinkPassword});
    return m_first.start(error) && waitUntilLinked(30000, error);
}

IrcTestServer &IrcTestNetwork::first()
{
    return m_first;
}

IrcTestServer &IrcTestNetwork::second()
{
    return m_second;
}

FaultRelay &IrcTestNetwork::link()
{
    return m_link;
}

void IrcTestNetwork::split()
{
    // Refused first, so that no new link slips in between.
    m_link.setRefusing(true);
    m_link.cutAll();
}

void IrcTestNetwork::heal()
{
    m_link.setRefusing(false);
}

bool IrcTestNetwork::waitUntilLinked(int timeoutMs, QString *error)
{
    static int probes = 0;
    ++probes;
    QDeadlineTimer deadline(timeoutMs);
    RawIrcClient onFirst;
    RawIrcClient onSecond;
    const QString firstNick = QStringLiteral("linkprobe%1a").arg(probes);
    const QString secondNick = QStringLiteral("linkprobe%1b").arg(probes);
    auto fail = [error](const QString &why) {
        if (error)
            *error = QStringLiteral("the network did not link: %1").arg(why);
        return false;
    };
    auto remaining = [&deadline] { return int(qMax<qint64>(1, deadline.remainingTime())); };
    if (!onFirst.connectAndRegister(m_first.host(), m_first.port(), firstNick, remaining())
        || !onFirst.join(ProbeChannel, remaining()))
        return fail(onFirst.errorString());
    if (!onSecond.connectAndRegister(m_second.host(), m_second.port(), secondNick, remaining())
        || !onSecond.join(ProbeChannel, remaining()))
        return fail(onSecond.errorString());
    // Users and channels cross the link in one burst; each side seeing the other's probe in the
    // channel means both directions are through.
    if (onSecond.waitForLine(seenIn(firstNick), remaining()).isEmpty())
        return fail(QStringLiteral("%1 never saw %2 in %3").arg(m_second.serverName(), firstNick, ProbeChannel));
    if (onFirst.waitForLine(seenIn(secondNick), remaining()).isEmpty())
        return fail(QStringLiteral("%1 never saw %2 in %3").arg(m_first.serverName(), secondNick, ProbeChannel));
    onFirst.quit(QByteArray(), 2000);
    onSecond.quit(QByteArray(), 2000);
    return true;
}
