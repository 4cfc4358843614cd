/*
 * Runs a real IRC server as a child process for a test and reports it ready only after a client
 * has registered on it. A start has two halves: prepare() picks ports and fills a new temporary
 * folder with certificates and configuration, then launch() runs the program from that folder and
 * polls it through waitUntilReady(). start() goes through both halves and may repeat them on other
 * ports, while startAgain() repeats only launch(), so folder, configuration and ports stay as they
 * were. The setters merely store values that are read when the configuration is written. The
 * private steps write to their error pointer unchecked, so the public methods pass them a local
 * string and copy it out if the caller wants it.
 */
#include "irctestserver.h"

#include "loopbackresolver.h"
#include "rawircclient.h"
#include "serverprocess.h"
#include "testcertificates.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

namespace {

using namespace ServerProcess;

// Used as two separate budgets in one launch(): once for the process to start and once more for a
// client to register, and start() may go through launch() several times.
constexpr int StartTimeoutMs = 30000;
// Limits how much of each log file logText() returns: the last 4 * 1024 * 1024 = 4194304 bytes.
constexpr int MaxOutputBytes = 4 * 1024 * 1024;
// Starting again on fresh ports covers the rare case that another process took a port between
// choosing it and the server binding it.
constexpr int StartAttempts = 3;

QString hybridRoot()
{
    // The environment variable wins over the macro of the same name, which was fixed when the
    // tests were built; an unset and an empty variable both fall back to the macro.
    const QString fromEnvironment = qEnvironmentVariable("TESSARIN_HYBRID_ROOT");
    return fromEnvironment.isEmpty() ? QStringLiteral(TESSARIN_HYBRID_ROOT) : fromEnvironment;
}

bool copyFile(const QString &from, const QString &to, QString *error)
{
    // QFile::copy() refuses to overwrite, so an existing target has to go first. launch() needs
    // this when startAgain() copies the preload library into a folder that already holds it.
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        *error = QStringLiteral("cannot copy %1 to %2").arg(from, to);
        return false;
    }
    return true;
}

} // namespace

QList<IrcTestServer::Kind> IrcTestServer::allKinds()
{
    return {Kind::Ngircd, Kind::Inspircd, Kind::Hybrid};
}

// More than a label: the result also picks the configuration template, names the written
// configuration file and the temporary folder, and forms the default server name. Changing a
// string here means renaming its template too.
QString IrcTestServer::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Ngircd:
        return QStringLiteral("ngircd");
    case Kind::Inspircd:
        return QStringLiteral("inspircd");
    case Kind::Hybrid:
        return QStringLiteral("hybrid");
    }
    return {};
}

IrcTestServer::IrcTestServer(Kind kind, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{
}

// Has to stop the server here: the QProcess is a child object that ~QObject() would delete only
// after m_output and m_dir are already gone.
IrcTestServer::~IrcTestServer()
{
    stop();
}

// Changing this on a running server does nothing by itself, and restart() does not pick it up
// either, because it reuses the files that prepare() copied.
void IrcTestServer::setTlsCertificate(TlsCertificate certificate)
{
    m_certificate = certificate;
}

void IrcTestServer::setFloodControl(FloodControl floodControl)
{
    m_floodControl = floodControl;
}

void IrcTestServer::setServerName(const QString &name)
{
    m_serverName = name;
}

// Peers add up and stay for later starts; nothing removes them. Adding the same peer twice writes
// two blocks for it.
void IrcTestServer::addPeer(const Peer &peer)
{
    m_peers.append(peer);
}

void IrcTestServer::setChannelDefaultModes(const QString &modes)
{
    m_channelDefaultModes = modes;
}

void IrcTestServer::setExtraConfiguration(const QString &text)
{
    m_extraConfiguration = text;
}

void IrcTestServer::setClientLimit(int clients)
{
    m_clientLimit = clients;
}

QString IrcTestServer::serverName() const
{
    return m_serverName.isEmpty() ? kindName(m_kind) + QStringLiteral(".tessarin.test") : m_serverName;
}

bool IrcTestServer::start(QString *error)
{
    stop();
    QString failure;
    // Starts as true only to let the first pass in; from then on startOnce() decides. If a port
    // was taken, the next pass gets a new folder and new ports, at most 3 passes in all; any other
    // failure ends the loop after one. The reported failure is that of the last pass.
    bool retry = true;
    for (int attempt = 0; attempt < StartAttempts && retry; ++attempt) {
        if (startOnce(&failure, &retry))
            return true;
        stop();
    }
    if (error)
        *error = QStringLiteral("%1 did not start: %2").arg(kindName(m_kind), failure);
    return false;
}

bool IrcTestServer::startOnce(QString *error, bool *retry)
{
    *retry = false;
    // Refused before anything is created, since peerConfiguration() has no link syntax for this
    // kind and would leave the peers out silently.
    if (m_kind == Kind::Hybrid && !m_peers.isEmpty()) {
        *error = QStringLiteral("the fixture links ngircd and inspircd servers only");
        return false;
    }
    return prepare(error) && launch(error, retry);
}

// A folder of its own with the certificates and the configuration, and free ports.
bool IrcTestServer::prepare(QString *error)
{
    const TestCertificates *certificates = TestCertificates::instance(error);
    if (!certificates)
        return false;
    m_caPath = certificates->caCertificatePath();

    // Replacing the pointer deletes the folder of the previous start with its logs and
    // configuration, so configPath() changes with each start(). stop() leaves the folder alone,
    // which is what startAgain() relies on.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessarin-%1-XXXXXX").arg(kindName(m_kind)));
    if (!m_dir->isValid()) {
        *error = QStringLiteral("cannot create a temporary folder: %1").arg(m_dir->errorString());
        return false;
    }
    // inspircd takes its peers on a port of its own; ngircd on the client port.
    const bool ownLinkPort = m_kind == Kind::Inspircd && !m_peers.isEmpty();
    const QList<quint16> ports = freeLoopbackPorts(ownLinkPort ? 3 : 2);
    if (ports.size() < 2) {
        *error = QStringLiteral("no free loopback port");
        return false;
    }
    // The ports must be stored before writeConfiguration() runs at the end of this method, as it
    // reads them from the members.
    m_port = ports.at(0);
    m_tlsPort = ports.at(1);
    m_linkPort = ownLinkPort ? ports.at(2) : m_kind == Kind::Ngircd ? m_port : 0;

    const TestCertificates::Kind certificateKind = m_certificate == TlsCertificate::SelfSigned
        ? TestCertificates::Kind::SelfSigned
        : m_certificate == TlsCertificate::WrongHost ? TestCertificates::Kind::WrongHost
                                                     : TestCertificates::Kind::Trusted;
    const QString dir = m_dir->path();
    // Each step runs only if the one before it succeeded, so *error keeps the reason of the first
    // failure.
    return copyFile(certificates->certificatePath(certificateKind), dir + QStringLiteral("/server.pem"), error)
        && copyFile(certificates->keyPath(certificateKind), dir + QStringLiteral("/server.key"), error)
        && copyFile(certificates->dhParamsPath(), dir + QStringLiteral("/dhparams.pem"), error)
        && writeFile(dir + QStringLiteral("/motd.txt"), "Tessarin test server\n", error)
        && writeConfiguration(error);
}

// Runs the server prepared in m_dir and waits until a client can register.
bool IrcTestServer::launch(QString *error, bool *retry)
{
    *retry = false;
    const QString dir = m_dir->path();
    QString program;
    QStringList arguments;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    bool dropPrivileges = false;
    switch (m_kind) {
    case Kind::Ngircd:
        // -n: stay in the foreground; -p: never connect to other servers, unless told to.
        program = QStringLiteral("/usr/sbin/ngircd");
        // The -p goes in at index 1, giving "-n -p -f <path>", so that -f stays next to its path.
        // A server whose peers all have port 0 keeps -p and just waits for them; one peer with a
        // port is enough to leave it out.
        arguments = {QStringLiteral("-n"), QStringLiteral("-f"), configPath()};
        if (std::none_of(m_peers.cbegin(), m_peers.cend(), [](const Peer &peer) { return peer.port != 0; }))
            arguments.insert(1, QStringLiteral("-p"));
        break;
    case Kind::Inspircd:
        program = QStringLiteral("/usr/sbin/inspircd");
        arguments = {QStringLiteral("--nofork"), QStringLiteral("--nopid"), QStringLiteral("--config=") + configPath()};
        // inspircd refuses to run as root without this switch. It then stays root, which is why
        // the folder is not handed over for it below.
        if (::geteuid() == 0)
            arguments.prepend(QStringLiteral("--runasroot"));
        break;
    case Kind::Hybrid:
        // See hybridpreload.cpp: the preloaded library finds the modules under hybridRoot() and
        // sends the server's DNS lookups to m_resolver.
        m_resolver = std::make_unique<LoopbackResolver>();
        // The resolver has to be running before its port is put into the environment further down.
        // Each launch makes a new one, because stop() and kill() destroy it.
        if (!m_resolver->start(error)
            || !copyFile(QStringLiteral(TESSARIN_HYBRID_PRELOAD), dir + QStringLiteral("/hybridpreload.so"), error)
            || !writeFile(dir + QStringLiteral("/resolv.conf"), "nameserver 127.0.0.1\n", error))
            return false;
        environment.insert(QStringLiteral("LD_PRELOAD"), dir + QStringLiteral("/hybridpreload.so"));
        environment.insert(QStringLiteral("TESSARIN_HYBRID_ROOT"), hybridRoot());
        environment.insert(QStringLiteral("TESSARIN_RESOLV_CONF"), dir + QStringLiteral("/resolv.conf"));
        environment.insert(QStringLiteral("TESSARIN_RESOLVER_PORT"), QString::number(m_resolver->port()));
        program = hybridRoot() + QStringLiteral("/usr/sbin/ircd-hybrid");
        arguments = {QStringLiteral("-foreground"),
                     QStringLiteral("-configfile"), configPath(),
                     QStringLiteral("-logfile"), dir + QStringLiteral("/ircd.log"),
                     QStringLiteral("-pidfile"), dir + QStringLiteral("/ircd.pid"),
                     QStringLiteral("-klinefile"), dir + QStringLiteral("/kline.db"),
                     QStringLiteral("-dlinefile"), dir + QStringLiteral("/dline.db"),
                     QStringLiteral("-xlinefile"), dir + QStringLiteral("/xline.db"),
                     QStringLiteral("-resvfile"), dir + QStringLiteral("/resv.db")};
        dropPrivileges = ::geteuid() == 0;
        break;
    }
    if (!QFile::exists(program)) {
        *error = QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(program);
        return false;
    }
    // Comes after the last file is written, so that the preload library and resolv.conf added
    // above are in the folder by then.
    if (::geteuid() == 0 && m_kind != Kind::Inspircd) {
        if (!handOver(dir, unprivilegedAccount(), error))
            return false;
    }

    m_process = new QProcess(this);
    ServerProcess::prepare(m_process, &m_output, dropPrivileges, unprivilegedAccount());
    m_process->setWorkingDirectory(dir);
    m_process->setProcessEnvironment(environment);
    m_process->start(program, arguments);
    // Tells only that the program was executed; whether it accepted its configuration and bound
    // its ports shows in waitUntilReady().
    if (!m_process->waitForStarted(StartTimeoutMs)) {
        *error = QStringLiteral("cannot run %1: %2").arg(program, m_process->errorString());
        return false;
    }
    // A retry is asked for only if the process has exited and its output mentions an address in
    // use. A server that still runs, or quit for another reason such as a bad configuration, would
    // fail the same way on other ports. The output is added to *error now, before the caller stops
    // the process.
    if (!waitUntilReady(error)) {
        // Another process may have taken a port between choosing it and the server binding it.
        *retry = m_process->state() == QProcess::NotRunning
            && logText().contains(QStringLiteral("already in use"), Qt::CaseInsensitive);
        *error += QStringLiteral("\n--- server output ---\n") + logText();
        return false;
    }
    return true;
}

bool IrcTestServer::writeConfiguration(QString *error)
{
    const QString templatePath = QStringLiteral(TESSARIN_TEST_SERVERS_DIR "/%1.conf").arg(kindName(m_kind));
    QFile templateFile(templatePath);
    if (!templateFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(templatePath, templateFile.errorString());
        return false;
    }
    // Lines that start with a marker belong to one FloodControl setting only.
    const QString kept = m_floodControl == FloodControl::Lenient ? QStringLiteral("@LENIENT@") : QStringLiteral("@DEFAULTS@");
    const QString dropped = m_floodControl == FloodControl::Lenient ? QStringLiteral("@DEFAULTS@") : QStringLiteral("@LENIENT@");
    QStringList lines;
    for (QString line : QString::fromUtf8(templateFile.readAll()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(dropped))
            continue;
        // Only the marker is cut out, so any indentation before it survives.
        if (trimmed.startsWith(kept))
            line.remove(line.indexOf(kept), kept.size());
        lines.append(line);
    }
    QString text = lines.join(QLatin1Char('\n'));
    // The placeholders are replaced before the peer and extra text is appended, so a placeholder
    // inside setExtraConfiguration() text reaches the server as it is.
    text.replace(QStringLiteral("@DIR@"), m_dir->path());
    text.replace(QStringLiteral("@PORT@"), QString::number(m_port));
    text.replace(QStringLiteral("@TLSPORT@"), QString::number(m_tlsPort));
    text.replace(QStringLiteral("@HYBRID_ROOT@"), hybridRoot());
    text.replace(QStringLiteral("@SERVERNAME@"), serverName());
    text.replace(QStringLiteral("@DEFAULTMODES@"), m_channelDefaultModes);
    text.replace(QStringLiteral("@CLIENTS@"), QString::number(m_clientLimit));
    text += peerConfiguration();
    text += m_extraConfiguration;
    return writeFile(configPath(), text.toUtf8(), error);
}

// The links to m_peers, over plain TCP on loopback. A server whose peer has a port connects to
// it and tries again a few seconds after the link is lost or refused.
QString IrcTestServer::peerConfiguration() const
{
    QString text;
    if (m_peers.isEmpty())
        return text;
    switch (m_kind) {
    case Kind::Ngircd:
        // 5 s is the shortest ConnectRetry ngircd takes.
        text += QStringLiteral("\n[Limits]\n\tConnectRetry = 5\n");
        // A peer with port 0 gets only its name and passwords, so ngircd accepts it but has
        // nowhere to connect to. With a port, Host and Port follow and ngircd makes the connection
        // itself.
        for (const Peer &peer : m_peers) {
            text += QStringLiteral("\n[Server]\n\tName = %1\n\tMyPassword = %2\n\tPeerPassword = %2\n")
                        .arg(peer.name, peer.password);
            if (peer.port != 0)
                text += QStringLiteral("\tHost = 127.0.0.1\n\tPort = %1\n").arg(peer.port);
        }
        break;
    case Kind::Inspircd:
        // m_linkPort is set here because prepare() reserves it under the same condition that gets
        // past the early return above: an inspircd with at least one peer.
        text += QStringLiteral("\n<module name=\"spanningtree\">\n<bind address=\"127.0.0.1\" port=\"%1\" type=\"servers\">\n")
                    .arg(m_linkPort);
        for (const Peer &peer : m_peers) {
            // inspircd ignores a link block without a port. A peer that connects to this server
            // gets loopback's discard port, where this server never connects: it has no
            // autoconnect for that peer.
            text += QStringLiteral("<link name=\"%1\" ipaddr=\"127.0.0.1\" port=\"%2\" allowmask=\"127.0.0.0/8\" "
                                   "timeout=\"15s\" sendpass=\"%3\" recvpass=\"%3\">\n")
                        .arg(peer.name).arg(peer.port != 0 ? peer.port : 9).arg(peer.password);
            if (peer.port != 0)
                text += QStringLiteral("<autoconnect period=\"2s\" server=\"%1\">\n").arg(peer.name);
        }
        break;
    case Kind::Hybrid:
        break;
    }
    return text;
}

bool IrcTestServer::waitUntilReady(QString *error)
{
    // Nothing announces that a server listens, so this polls: a connection refused now is
    // retried shortly, until a client has registered.
    QDeadlineTimer deadline(StartTimeoutMs);
    // Shared by all servers of the process and raised for each attempt, so no probe meets the nick
    // of an earlier one that the server may still hold.
    static int probes = 0;
    while (!deadline.hasExpired()) {
        // Checked in every round so that a server that dies is reported at once with its exit code
        // instead of after the whole timeout.
        if (m_process->state() != QProcess::Running) {
            *error = QStringLiteral("the server quit while starting (exit code %1)").arg(m_process->exitCode());
            return false;
        }
        RawIrcClient probe;
        const QString nick = QStringLiteral("probe%1").arg(++probes);
        // One attempt gets at most 10 s of what is left of the 30 s, so a single hanging
        // connection cannot use up the whole budget.
        if (probe.connectAndRegister(host(), m_port, nick, int(qMin<qint64>(deadline.remainingTime(), 10000)))) {
            probe.quit(QByteArray(), 2000);
            break;
        }
        if (probe.isConnected()) {
            // Connected but not welcomed: the server is up and refuses the test client.
            *error = QStringLiteral("a client could not register: %1").arg(probe.errorString());
            return false;
        }
        // Waits 100 ms, or less if the process ends meanwhile. The loop object is new in each
        // round and is the receiver of both connections, so they vanish with it and do not pile up
        // on m_process.
        QEventLoop pause;
        QTimer::singleShot(100, &pause, &QEventLoop::quit);
        connect(m_process, &QProcess::finished, &pause, &QEventLoop::quit);
        pause.exec();
    }
    if (deadline.hasExpired()) {
        *error = QStringLiteral("no client could register on port %1 within %2 s").arg(m_port).arg(StartTimeoutMs / 1000);
        return false;
    }
    // Only the TCP connection is tried, without a TLS handshake. It gets at least 1 s even if
    // registering used up nearly all the time.
    if (m_tlsPort != 0) {
        QTcpSocket socket;
        socket.connectToHost(host(), m_tlsPort);
        if (!socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 1000)))) {
            *error = QStringLiteral("the TLS port %1 does not listen: %2").arg(m_tlsPort).arg(socket.errorString());
            return false;
        }
        socket.abort();
    }
    return true;
}

// Also called before the first start and after failed ones, when m_process may still be null. The
// resolver goes last, so the server can resolve names until it has ended.
void IrcTestServer::stop()
{
    ServerProcess::stop(m_process, &m_output);
    m_resolver.reset();
}

bool IrcTestServer::startAgain(QString *error)
{
    // Without a folder prepare() has never run, and there is no configuration or port to start on.
    if (!m_dir) {
        if (error)
            *error = QStringLiteral("%1 was never started").arg(kindName(m_kind));
        return false;
    }
    stop();
    QString failure;
    // Filled in by launch() but ignored here: trying again on other ports would break the promise
    // that clients find the server where it was.
    bool retry = false;
    if (launch(&failure, &retry))
        return true;
    stop();
    if (error)
        *error = QStringLiteral("%1 did not start again on port %2: %3").arg(kindName(m_kind)).arg(m_port).arg(failure);
    return false;
}

bool IrcTestServer::restart(QString *error)
{
    stop();
    return startAgain(error);
}

void IrcTestServer::kill()
{
    // Differs from stop() only in the last argument; the folder and ports remain, so startAgain()
    // works after either.
    ServerProcess::stop(m_process, &m_output, false);
    m_resolver.reset();
}

bool IrcTestServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

qint64 IrcTestServer::processId() const
{
    return m_process ? m_process->processId() : 0;
}

IrcTestServer::Kind IrcTestServer::kind() const
{
    return m_kind;
}

QString IrcTestServer::host() const
{
    return QStringLiteral("127.0.0.1");
}

quint16 IrcTestServer::port() const
{
    return m_port;
}

quint16 IrcTestServer::tlsPort() const
{
    return m_tlsPort;
}

quint16 IrcTestServer::linkPort() const
{
    return m_linkPort;
}

QString IrcTestServer::caCertificatePath() const
{
    // Filled by the first prepare(). Before that the shared certificates are asked directly, so a
    // test can set up its client's trust before starting the server; the result is empty if they
    // cannot be had.
    if (!m_caPath.isEmpty())
        return m_caPath;
    const TestCertificates *certificates = TestCertificates::instance();
    return certificates ? certificates->caCertificatePath() : QString();
}

QString IrcTestServer::configPath() const
{
    // Empty until the first start has made a folder.
    return m_dir ? m_dir->path() + QLatin1Char('/') + kindName(m_kind) + QStringLiteral(".conf") : QString();
}

int IrcTestServer::loopbackDnsQueries() const
{
    // The count lives in the resolver, so it falls back to 0 on stop() or kill() and begins anew
    // with each launch. Read it while the server is running.
    return m_resolver ? m_resolver->queriesAnswered() : 0;
}

QString IrcTestServer::logText() const
{
    // Console output comes first, then each *.log file in the folder and its subfolders under a
    // heading with its path. The files are read afresh on each call, so this also works after the
    // server has died, as long as the folder exists.
    QString text = QString::fromLocal8Bit(m_output);
    if (!m_dir)
        return text;
    QDirIterator it(m_dir->path(), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile log(it.next());
        if (log.open(QIODevice::ReadOnly))
            text += QStringLiteral("\n--- %1 ---\n").arg(log.fileName()) + QString::fromLocal8Bit(log.readAll().right(MaxOutputBytes));
    }
    return text;
}
