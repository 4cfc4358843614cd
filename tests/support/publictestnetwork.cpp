/*
 * Runs an InspIRCd server and, unless switched off, Atheme services linked to it over loopback.
 * start() picks a link port, generates both configurations around it, starts the server and then
 * the services, and uses a probe client to find out when the link is up. Server name, services
 * name, password and port must agree on both sides, so the two configurations take them from the
 * same constants and members. A failing step leaves its message and its half-started processes to
 * start(), which reports the one and stops the others. registerAccount() needs a network that has
 * started with services.
 */
#include "publictestnetwork.h"

#include "rawircclient.h"
#include "serverprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

constexpr int StartTimeoutMs = 30000;
// Caps how much of the end of atheme.log goes into a failure message.
constexpr int MaxLogBytes = 1024 * 1024;
const QString ServicesName = QStringLiteral("services.tessarin.test");
const QString LinkPassword = QStringLiteral("tessarin-services-link");
const QString ServicesProgram = QStringLiteral("/usr/bin/atheme-services");

// What the server loads beyond its usual configuration: the modules of a public network and,
// with services, the link to them.
QString serverModules(bool services, quint16 linkPort)
{
    QString text = QStringLiteral(
        "\n<module name=\"cap\">\n"
        "<module name=\"namesx\">\n"
        "<module name=\"noctcp\">\n"
        "<module name=\"blockcolor\">\n"
        "<module name=\"callerid\">\n"
        "<callerid maxaccepts=\"30\" tracknick=\"no\" cooldown=\"1m\">\n"
        "<module name=\"services_account\">\n");
    if (!services)
        return text;
    // Each .arg() fills the lowest placeholder left, everywhere it occurs: first the name, then
    // the port, then the password. One password serves as both sendpass and recvpass because the
    // uplink block of the services has a single password field.
    text += QStringLiteral(
                "<module name=\"sasl\">\n"
                "<sasl target=\"%1\">\n"
                "<module name=\"spanningtree\">\n"
                "<bind address=\"127.0.0.1\" port=\"%2\" type=\"servers\">\n"
                "<link name=\"%1\" ipaddr=\"127.0.0.1\" port=\"%2\" allowmask=\"127.0.0.0/8\" timeout=\"15s\" "
                "sendpass=\"%3\" recvpass=\"%3\">\n"
                "<uline server=\"%1\" silent=\"yes\">\n")
                .arg(ServicesName)
                .arg(linkPort)
                .arg(LinkPassword);
    return text;
}

} // namespace

PublicTestNetwork::PublicTestNetwork(QObject *parent)
    : QObject(parent)
    , m_server(IrcTestServer::Kind::Inspircd)
{
    // The uplink block in atheme.conf is named after this server, so the name is fixed before
    // either configuration is written.
    m_server.setServerName(QStringLiteral("irc.tessarin.test"));
}

PublicTestNetwork::~PublicTestNetwork()
{
    stop();
}

void PublicTestNetwork::setChannelDefaultModes(const QString &modes)
{
    m_channelDefaultModes = modes;
}

void PublicTestNetwork::setServices(bool enabled)
{
    m_servicesEnabled = enabled;
}

IrcTestServer &PublicTestNetwork::server()
{
    return m_server;
}

QString PublicTestNetwork::servicesName() const
{
    return ServicesName;
}

bool PublicTestNetwork::start(QString *error)
{
    stop();
    QString failure;
    const QList<quint16> ports = ServerProcess::freeLoopbackPorts(1);
    // Stays 0 when services are off or no port was free; only the first of these is a valid start.
    m_linkPort = m_servicesEnabled && !ports.isEmpty() ? ports.first() : 0;
    if (m_servicesEnabled && m_linkPort == 0)
        failure = QStringLiteral("no free loopback port for the services link");
    else {
        // The stored settings reach the server only here, which is why the setters have no effect
        // on a running network.
        m_server.setChannelDefaultModes(m_channelDefaultModes);
        m_server.setExtraConfiguration(serverModules(m_servicesEnabled, m_linkPort));
        // The server comes first because the services connect to it. The chain stops at the first
        // step that fails, so failure holds that step's message.
        if (m_server.start(&failure) && (!m_servicesEnabled || (startServices(&failure) && waitForServices(&failure))))
            return true;
    }
    if (error)
        *error = failure;
    stop();
    return false;
}

bool PublicTestNetwork::startServices(QString *error)
{
    if (!QFile::exists(ServicesProgram)) {
        *error = QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(ServicesProgram);
        return false;
    }
    // Assigning a new folder deletes the one from the previous run. stop() leaves the folder
    // alone, so the services' log can still be read after a failed start.
    m_servicesDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessarin-atheme-XXXXXX"));
    if (!m_servicesDir->isValid() || !QDir(m_servicesDir->path()).mkpath(QStringLiteral("data"))) {
        *error = QStringLiteral("cannot create a folder for the services");
        return false;
    }
    if (!writeServicesConfiguration(m_linkPort, error))
        return false;
    // Only root can switch to another account. The folder is handed over after the data directory
    // and the configuration are in it, and before the services start, since they write their data,
    // pid file and log there.
    const bool dropPrivileges = ::geteuid() == 0;
    const ServerProcess::Account account = ServerProcess::unprivilegedAccount();
    if (dropPrivileges && !ServerProcess::handOver(m_servicesDir->path(), account, error))
        return false;

    const QString dir = m_servicesDir->path();
    m_services = new QProcess(this);
    ServerProcess::prepare(m_services, &m_servicesOutput, dropPrivileges, account);
    m_services->setWorkingDirectory(dir);
    // -n: in the foreground, where QProcess can stop it.
    m_services->start(ServicesProgram,
                      {QStringLiteral("-n"),
                       QStringLiteral("-c"), dir + QStringLiteral("/atheme.conf"),
                       QStringLiteral("-D"), dir + QStringLiteral("/data"),
                       QStringLiteral("-p"), dir + QStringLiteral("/atheme.pid"),
                       QStringLiteral("-l"), dir + QStringLiteral("/atheme.log")});
    // The process object is left as it is on failure; start() calls stop() for every failed step.
    if (!m_services->waitForStarted(StartTimeoutMs)) {
        *error = QStringLiteral("cannot run %1: %2").arg(ServicesProgram, m_services->errorString());
        return false;
    }
    return true;
}

// NickServ and SaslServ only, over the inspircd protocol; accounts need no e-mail confirmation,
// and no limits slow down the tests' registrations or logins.
bool PublicTestNetwork::writeServicesConfiguration(quint16 linkPort, QString *error)
{
    const QString dir = m_servicesDir->path();
    // The three-argument .arg() fills %1 to %3 in one pass, then %4 takes the port and %5 the
    // folder. The name, password and port of the uplink must match what serverModules() wrote for
    // the server, or the link is refused.
    const QString text = QStringLiteral(R"(
loadmodule "modules/protocol/inspircd";
loadmodule "modules/backend/opensex";
loadmodule "modules/crypto/pbkdf2v2";
loadmodule "modules/nickserv/main";
loadmodule "modules/nickserv/register";
loadmodule "modules/nickserv/identify";
loadmodule "modules/saslserv/main";
loadmodule "modules/saslserv/plain";
serverinfo {
	name = "%1";
	desc = "Tessarin test services";
	numeric = "00A";
	recontime = 2;
	netname = "TessarinTest";
	hidehostsuffix = "users.tessarin.test";
	adminname = "Tessarin tests";
	adminemail = "tests@tessarin.invalid";
	registeremail = "tests@tessarin.invalid";
	mta = "/bin/false";
	loglevel = { error; info; admin; network; };
	maxlogins = 50;
	maxusers = 50;
	mdlimit = 30;
	emaillimit = 10;
	emailtime = 300;
	auth = none;
	casemapping = rfc1459;
};
uplink "%2" {
	host = "127.0.0.1";
	password = "%3";
	port = %4;
};
nickserv {
	nick = "NickServ";
	user = "NickServ";
	host = "%1";
	real = "Nickname Services";
	maxnicks = 5;
	expire = 30;
};
saslserv {
	nick = "SaslServ";
	user = "SaslServ";
	host = "%1";
	real = "SASL Authentication Agent";
};
logfile "%5/atheme.log" { error; info; admin; network; register; };
general {
	flood_msgs = 0;
	flood_time = 10;
	ratelimit_uses = 1000;
	ratelimit_period = 60;
	kline_time = 7;
	clone_time = 0;
	commit_interval = 5;
	default_clone_allowed = 1000;
	default_clone_warn = 1000;
	uplink_sendq_limit = 1048576;
	language = "en";
	immune_level = immune;
};
)")
                             .arg(ServicesName, m_server.serverName(), LinkPassword)
                             .arg(linkPort)
                             .arg(dir);
    return ServerProcess::writeFile(dir + QStringLiteral("/atheme.conf"), text.toUtf8(), error);
}

// Polls until the services have linked and burst their clients: SaslServ must be there before a
// login can work.
bool PublicTestNetwork::waitForServices(QString *error)
{
    // Set before the probe connects, so the time its registration takes counts against the same 30
    // s.
    QDeadlineTimer deadline(StartTimeoutMs);
    RawIrcClient probe;
    if (!probe.connectAndRegister(m_server.host(), m_server.port(), QStringLiteral("servicesprobe"), StartTimeoutMs)) {
        *error = QStringLiteral("no client could register: %1").arg(probe.errorString());
        return false;
    }
    while (!deadline.hasExpired()) {
        // Checked on each round so that a configuration error shows up at once with the log, not
        // as a time-out.
        if (m_services->state() != QProcess::Running) {
            *error = QStringLiteral("the services quit while starting:\n") + servicesLogText();
            return false;
        }
        probe.sendLine("WHOIS SaslServ");
        // 311 means SaslServ is on the network, 401 that no such nickname exists yet. No answer
        // within 5 s gives an empty array, which counts as not yet.
        const QByteArray answer = probe.waitForLine(QRegularExpression(QStringLiteral("^:\\S+ (311|401) ")), 5000);
        if (answer.contains(" 311 ")) {
            probe.quit(QByteArray(), 2000);
            return true;
        }
        // Nothing can follow the end of the line, so this pattern matches no line and the call is
        // a 200 ms pause between rounds. Unlike a plain sleep it runs the event loop, so the probe
        // still answers PING and the state of the services process stays current.
        probe.waitForLine(QRegularExpression(QStringLiteral("^$never")), 200);
    }
    *error = QStringLiteral("the services did not link within %1 s:\n%2").arg(StartTimeoutMs / 1000).arg(servicesLogText());
    return false;
}

bool PublicTestNetwork::registerAccount(const QString &account, const QString &password, QString *error)
{
    RawIrcClient client;
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("cannot register %1: %2").arg(account, why);
        return false;
    };
    if (!client.connectAndRegister(m_server.host(), m_server.port(), account))
        return fail(client.errorString());
    // NickServ registers the nickname the client is using, which is why the client connected under
    // the account name. The two-argument .arg() fills both places in one pass, so a password
    // containing %2 is sent unchanged.
    client.sendLine(QStringLiteral("PRIVMSG NickServ :REGISTER %1 %2@tessarin.invalid").arg(password, account).toUtf8());
    // Matches refusals as well as success, so a rejected registration fails with NickServ's own
    // words and without waiting for the time-out.
    const QByteArray answer = client.waitForLine(
        QRegularExpression(QStringLiteral("^:NickServ!\\S+ NOTICE \\S+ :.*(registered|already|invalid|not|must)"),
                           QRegularExpression::CaseInsensitiveOption));
    client.quit(QByteArray(), 2000);
    if (answer.isEmpty())
        return fail(QStringLiteral("NickServ did not answer"));
    // Only this wording counts as success: a notice that the name is already registered also gets
    // through the pattern above.
    if (!answer.contains(" is now registered to "))
        return fail(QString::fromUtf8(answer));
    return true;
}

void PublicTestNetwork::stop()
{
    // Reverse order of start(). On a fresh object start() gets here with m_services still null.
    ServerProcess::stop(m_services, &m_servicesOutput);
    m_server.stop();
}

QString PublicTestNetwork::servicesLogText() const
{
    QString text = QString::fromLocal8Bit(m_servicesOutput);
    if (m_servicesDir) {
        QFile log(m_servicesDir->path() + QStringLiteral("/atheme.log"));
        // Added only if the log can be opened; without it the text is just the console output.
        if (log.open(QIODevice::ReadOnly))
            text += QStringLiteral("\n--- atheme.log ---\n") + QString::fromLocal8Bit(log.readAll().right(MaxLogBytes));
    }
    return text;
}
