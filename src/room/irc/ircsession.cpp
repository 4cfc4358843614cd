#include "room/irc/ircsession.h"

#include "room/irc/ctcp.h"
#include "room/irc/ctcpdata.h"
#include "room/irc/ircformatting.h"
#include "room/irc/ircmessage.h"
#include "room/irc/nickname.h"

#include <QSslConfiguration>
#include <QSslSocket>

#include <limits>

namespace {

constexpr auto kVersionReply = "Tessarin checkers (Qt " QT_VERSION_STR ")";
constexpr auto kUserName = "tessarin";
constexpr auto kQuitMessage = "Leaving";
// Worst-case user and host parts of our own prefix before the server has shown it to us.
constexpr int kWorstUserLength = 10;
constexpr int kWorstHostLength = 63;
// Replies to others' CTCP requests: at most one a second, and none while our own lines wait.
constexpr qint64 kAutoReplyGapMs = 1000;
constexpr int kAutoReplyMaxQueued = 5;
// Longest CTCP PING token we echo.
constexpr int kMaxPingTokenLength = 64;
constexpr int kReadChunkBytes = 4096;
// A server that sends no end of MOTD after its welcome is sent the JOIN after this long.
constexpr int kJoinFallbackMs = 3000;

QString quoted(const QString &text)
{
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

} // namespace

IrcSession::IrcSession(QObject *parent)
    : QObject(parent)
    , m_ownId(allocateId())
    , m_buffer(IrcLimits::kMaxReceivedLineBytes)
{
    qRegisterMetaType<IrcPaneLine>();
    qRegisterMetaType<DataValue>();
    m_clock.start();
    m_sendTimer.setSingleShot(true);
    m_silenceTimer.setSingleShot(true);
    m_entryTimer.setSingleShot(true);
    m_joinTimer.setSingleShot(true);
    connect(&m_joinTimer, &QTimer::timeout, this, &IrcSession::sendJoin);
    connect(&m_sendTimer, &QTimer::timeout, this, &IrcSession::pumpQueue);
    connect(&m_silenceTimer, &QTimer::timeout, this, &IrcSession::onSilence);
    connect(&m_entryTimer, &QTimer::timeout, this, [this] {
        endConnection(QStringLiteral("Entering the room took too long, so the attempt was given up."));
    });
}

IrcSession::~IrcSession()
{
    if (m_socket) {
        m_socket->disconnect(this);
        // Say goodbye if the server can hear it; the program may be ending, so nothing waits.
        if (m_socket->state() == QAbstractSocket::ConnectedState && m_phase != Phase::Connecting) {
            m_socket->write(composeIrcLine(QStringLiteral("QUIT"), {}, QString::fromLatin1(kQuitMessage)).line);
            m_socket->flush();
        }
        m_socket->abort();
        delete m_socket;
    }
}

bool IrcSession::setRealName(const QString &realName)
{
    if (containsLineBreakOrNul(realName))
        return false;
    m_realName = realName;
    return true;
}

void IrcSession::addCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_extraCaCertificates += certificates;
}

qint16 IrcSession::state() const
{
    return m_reportedState;
}

bool IrcSession::isRegistered() const
{
    return m_phase == Phase::Joining || m_phase == Phase::Listing || m_phase == Phase::InRoom;
}

std::optional<IrcSession::Participant> IrcSession::participant(qint32 id) const
{
    const int index = indexOfParticipant(id);
    if (index < 0)
        return std::nullopt;
    return m_participants.at(index);
}

std::optional<qint32> IrcSession::participantIdByNick(const QString &nick) const
{
    const auto it = m_idByNick.constFind(m_features.fold(nick));
    if (it == m_idByNick.constEnd())
        return std::nullopt;
    return *it;
}

int IrcSession::indexOfParticipant(qint32 id) const
{
    for (int i = 0; i < m_participants.size(); ++i) {
        if (m_participants.at(i).id == id)
            return i;
    }
    return -1;
}

qint32 IrcSession::allocateId()
{
    // Identifiers are never reused while the session lives; 2^31 participants will not come.
    if (m_nextId == std::numeric_limits<qint32>::max())
        return m_nextId;
    return m_nextId++;
}

void IrcSession::setPhase(Phase phase)
{
    m_phase = phase;
    qint16 state = ChatState::Connecting;
    if (phase == Phase::Idle)
        state = ChatState::Disconnected;
    else if (phase == Phase::InRoom)
        state = ChatState::Connected;
    if (state != m_reportedState) {
        m_reportedState = state;
        emit stateChanged(state);
    }
}

void IrcSession::say(IrcPaneLine::Kind kind, const QString &text)
{
    IrcPaneLine line;
    line.kind = kind;
    line.text = text;
    emit paneLine(line);
}

bool IrcSession::fail(const QString &sentence)
{
    endConnection(sentence);
    return false;
}

// Entry

bool IrcSession::enterRoom(const QString &roomPath, const QString &alias, const QString &key)
{
    if (m_phase != Phase::Idle) {
        say(IrcPaneLine::Kind::Error, QStringLiteral("Leave the current room before entering another."));
        return false;
    }
    setPhase(Phase::Connecting);

    const RoomPathResult parsed = parseRoomPath(roomPath);
    if (parsed.status != RoomPathStatus::Ok)
        return fail(roomPathProblem(parsed.status));
    if (containsLineBreakOrNul(alias))
        return fail(QStringLiteral("The alias holds a line break or NUL character."));
    if (!Nickname::isValid(alias))
        return fail(QStringLiteral("The alias %1 is not a valid IRC nickname: use up to %2 letters, "
                                   "digits and _-[]\\`^{|}, not starting with a digit or -.")
                        .arg(quoted(alias), QString::number(Nickname::kMaxLength)));
    if (containsLineBreakOrNul(key) || key.contains(u' ') || key.contains(u',')
        || key.startsWith(u':'))
        return fail(QStringLiteral("The room password may not hold spaces, commas, line breaks or NUL characters."));

    m_path = parsed.path;
    m_roomPath = roomPath.trimmed();
    m_alias = alias;
    m_nick = alias;
    m_key = key;
    m_nickAttempt = 0;
    m_ownUser.clear();
    m_ownHost.clear();
    m_topic.clear();
    m_features.reset();
    m_buffer.clear();
    m_queue = IrcSendQueue(m_pacing);
    m_pingOutstanding = false;
    clearParticipants();

    // A plain room needs no TLS at all: OpenSSL is loaded only for the rooms that use it.
    QTcpSocket *socket = nullptr;
    if (m_path.tls) {
        auto *tls = new QSslSocket(this);
        tls->setPeerVerifyName(m_path.host);
        if (!m_extraCaCertificates.isEmpty()) {
            QSslConfiguration config = tls->sslConfiguration();
            config.addCaCertificates(m_extraCaCertificates);
            tls->setSslConfiguration(config);
        }
        connect(tls, &QSslSocket::sslErrors, this, &IrcSession::onSslErrors);
        connect(tls, &QSslSocket::encrypted, this, &IrcSession::onConnected);
        socket = tls;
    } else {
        socket = new QTcpSocket(this);
        connect(socket, &QAbstractSocket::connected, this, &IrcSession::onConnected);
    }
    m_socket = socket;
    connect(socket, &QAbstractSocket::readyRead, this, &IrcSession::onReadyRead);
    connect(socket, &QAbstractSocket::errorOccurred, this, &IrcSession::onSocketError);

    m_silenceTimer.start(m_timeouts.connectMs);
    m_entryTimer.start(m_timeouts.entryMs);
    say(IrcPaneLine::Kind::Info,
        QStringLiteral("Connecting to %1 on port %2%3...")
            .arg(m_path.host)
            .arg(m_path.port)
            .arg(m_path.tls ? QStringLiteral(" (secure)") : QString()));
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        tls->connectToHostEncrypted(m_path.host, m_path.port);
    else
        socket->connectToHost(m_path.host, m_path.port);
    return true;
}

bool IrcSession::cancelEntering()
{
    if (m_phase == Phase::Idle || m_phase == Phase::InRoom)
        return false;
    endConnection(QString(), isRegistered() || m_phase == Phase::Registering
                                 ? composeIrcLine(QStringLiteral("QUIT"), {},
                                                  QString::fromLatin1(kQuitMessage)).line
                                 : QByteArray());
    say(IrcPaneLine::Kind::Info, QStringLiteral("Entering the room was cancelled."));
    return true;
}

bool IrcSession::exitRoom()
{
    if (m_phase == Phase::Idle)
        return false;
    if (m_phase != Phase::InRoom)
        return cancelEntering();
    QByteArray farewell;
    for (const QByteArray &line : m_queue.takeAll())
        farewell += line;
    farewell += composeIrcLine(QStringLiteral("PART"), {m_path.channel}).line;
    farewell += composeIrcLine(QStringLiteral("QUIT"), {}, QString::fromLatin1(kQuitMessage)).line;
    const QString channel = m_path.channel;
    endConnection(QString(), farewell);
    say(IrcPaneLine::Kind::Info, QStringLiteral("You left %1.").arg(channel));
    return true;
}

void IrcSession::endConnection(const QString &sentence, const QByteArray &farewell)
{
    m_sendTimer.stop();
    m_silenceTimer.stop();
    m_entryTimer.stop();
    m_joinTimer.stop();
    m_queue.clear();
    m_buffer.clear();
    if (QTcpSocket *socket = m_socket) {
        m_socket = nullptr;
        socket->disconnect(this);
        if (!farewell.isEmpty() && socket->state() == QAbstractSocket::ConnectedState
            && (!m_path.tls || qobject_cast<QSslSocket *>(socket)->isEncrypted())) {
            socket->write(farewell);
            // Let the farewell leave, but never wait on the server for long.
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(5000, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
            socket->disconnectFromHost();
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
    const bool hadParticipants = !m_participants.isEmpty();
    m_participants.clear();
    m_idByNick.clear();
    if (!sentence.isEmpty())
        say(IrcPaneLine::Kind::Error, sentence);
    if (hadParticipants)
        emit participantsCleared();
    setPhase(Phase::Idle);
}

// Socket

void IrcSession::onConnected()
{
    if (m_phase != Phase::Connecting)
        return;
    setPhase(Phase::Registering);
    // Lines are small and each one matters at once: no waiting to fill a segment.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_silenceTimer.start(m_timeouts.pingAfterMs);
    startRegistration();
}

void IrcSession::startRegistration()
{
    queueLine(QStringLiteral("NICK"), {m_nick}, std::nullopt);
    const QString realName = m_realName.isEmpty() ? m_alias : m_realName;
    queueLine(QStringLiteral("USER"),
              {QString::fromLatin1(kUserName), QStringLiteral("0"), QStringLiteral("*")}, realName);
}

void IrcSession::onReadyRead()
{
    QTcpSocket *const socket = m_socket;
    while (socket && m_socket == socket && socket->bytesAvailable() > 0) {
        m_buffer.append(socket->read(kReadChunkBytes));
        m_pingOutstanding = false;
        if (m_phase != Phase::Connecting)
            m_silenceTimer.start(m_timeouts.pingAfterMs);
        while (m_socket == socket) {
            const std::optional<QByteArray> line = m_buffer.takeLine();
            if (!line)
                break;
            handleLine(*line);
        }
    }
}

void IrcSession::onSocketError()
{
    QTcpSocket *const socket = m_socket;
    if (!socket)
        return;
    const QString where = m_path.host;
    QString sentence;
    switch (socket->error()) {
    case QAbstractSocket::ConnectionRefusedError:
        sentence = QStringLiteral("The server %1 refused the connection on port %2.").arg(where, QString::number(m_path.port));
        break;
    case QAbstractSocket::HostNotFoundError:
        sentence = QStringLiteral("The server name %1 could not be found.").arg(where);
        break;
    case QAbstractSocket::RemoteHostClosedError:
        sentence = m_phase == Phase::InRoom
            ? QStringLiteral("The connection to %1 was closed by the server.").arg(where)
            : QStringLiteral("The server %1 closed the connection before the room was entered.").arg(where);
        break;
    case QAbstractSocket::SocketTimeoutError:
        sentence = QStringLiteral("The connection to %1 timed out.").arg(where);
        break;
    case QAbstractSocket::SslHandshakeFailedError:
        sentence = QStringLiteral("A secure connection to %1 could not be set up (%2).")
                       .arg(where, socket->errorString());
        break;
    default:
        sentence = QStringLiteral("The connection to %1 failed (%2).").arg(where, socket->errorString());
        break;
    }
    endConnection(sentence);
}

void IrcSession::onSslErrors(const QList<QSslError> &errors)
{
    // Verification stays on: any error ends the attempt, and the first one is named.
    const QString reason = errors.isEmpty() ? QStringLiteral("unknown error") : errors.first().errorString();
    endConnection(QStringLiteral("The certificate of %1 could not be verified, so the connection was refused (%2).")
                      .arg(m_path.host, reason));
}

void IrcSession::onSilence()
{
    if (!m_socket)
        return;
    if (m_phase == Phase::Connecting) {
        endConnection(QStringLiteral("The server %1 did not answer in time.").arg(m_path.host));
        return;
    }
    if (m_pingOutstanding) {
        endConnection(QStringLiteral("The server %1 stopped answering, so the connection was given up.")
                          .arg(m_path.host));
        return;
    }
    m_pingOutstanding = true;
    queueLine(QStringLiteral("PING"), {}, QStringLiteral("tessarin-%1").arg(m_clock.elapsed()),
              IrcSendQueue::Priority::Urgent);
    m_silenceTimer.start(m_timeouts.giveUpAfterMs);
}

bool IrcSession::queueLine(const QString &command, const QStringList &middle,
                           const std::optional<QString> &trailing, IrcSendQueue::Priority priority)
{
    if (!m_socket)
        return false;
    const IrcComposeResult composed = composeIrcLine(command, middle, trailing);
    if (composed.status != IrcComposeStatus::Ok)
        return false;
    if (!m_queue.enqueue(composed.line, priority))
        return false;
    pumpQueue();
    return true;
}

void IrcSession::pumpQueue()
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    bool wrote = false;
    while (const std::optional<QByteArray> line = m_queue.take(m_clock.elapsed())) {
        m_socket->write(*line);
        wrote = true;
    }
    // Out now, not when the event loop next polls the socket: a move would otherwise wait for the
    // repaint that the drop posted.
    if (wrote)
        m_socket->flush();
    const qint64 wait = m_queue.msUntilNext(m_clock.elapsed());
    if (wait >= 0)
        m_sendTimer.start(static_cast<int>(wait));
}

// Received lines

void IrcSession::handleLine(const QByteArray &line)
{
    const IrcParseResult parsed = parseIrcLine(line);
    if (parsed.status != IrcParseStatus::Ok)
        return;
    const IrcMessage &m = parsed.message;
    const QString &command = m.command;

    if (m.isNumeric()) {
        handleNumeric(m);
    } else if (command == u"PING") {
        queueLine(QStringLiteral("PONG"), {}, m.params.isEmpty() ? QString() : m.params.last(),
                  IrcSendQueue::Priority::Urgent);
    } else if (command == u"PRIVMSG") {
        handlePrivmsg(m, false);
    } else if (command == u"NOTICE") {
        handlePrivmsg(m, true);
    } else if (command == u"JOIN") {
        handleJoin(m);
    } else if (command == u"PART") {
        handlePart(m);
    } else if (command == u"QUIT") {
        handleQuit(m);
    } else if (command == u"KICK") {
        handleKick(m);
    } else if (command == u"NICK") {
        handleNick(m);
    } else if (command == u"MODE") {
        handleMode(m);
    } else if (command == u"TOPIC") {
        handleTopic(m);
    } else if (command == u"ERROR") {
        const QString text = IrcFormatting::strip(m.param(0));
        endConnection(text.isEmpty()
                          ? QStringLiteral("The server %1 closed the connection.").arg(m_path.host)
                          : QStringLiteral("The server %1 closed the connection: %2").arg(m_path.host, text));
    }
}

void IrcSession::handleNumeric(const IrcMessage &m)
{
    const int n = m.numeric();
    const QString serverText = IrcFormatting::strip(m.params.isEmpty() ? QString() : m.params.last());

    if (m_phase == Phase::Registering) {
        switch (n) {
        case 1: // RPL_WELCOME: the first parameter is the nick we now have
            if (!m.param(0).isEmpty())
                m_nick = m.param(0);
            setPhase(Phase::Joining);
            if (m_nick != m_alias)
                say(IrcPaneLine::Kind::Info, QStringLiteral("The server knows you as %1.").arg(m_nick));
            // The JOIN waits for the end of the welcome, so that the server's ISUPPORT is known.
            m_joinTimer.start(kJoinFallbackMs);
            return;
        case 432: // ERR_ERRONEUSNICKNAME
        case 433: // ERR_NICKNAMEINUSE
        case 436: // ERR_NICKCOLLISION
        case 437: // ERR_UNAVAILRESOURCE
            if (n == 432 && m_nickAttempt == 0) {
                endConnection(QStringLiteral("The server does not accept %1 as a nickname.").arg(quoted(m_alias)));
                return;
            }
            if (++m_nickAttempt > Nickname::kAlternatives) {
                endConnection(QStringLiteral("The nickname %1 and its alternatives are all taken on this server.")
                                  .arg(quoted(m_alias)));
                return;
            }
            m_nick = Nickname::alternative(m_alias, m_nickAttempt);
            queueLine(QStringLiteral("NICK"), {m_nick}, std::nullopt);
            return;
        case 464: // ERR_PASSWDMISMATCH
            endConnection(QStringLiteral("The server %1 wants a password, which this program cannot give.").arg(m_path.host));
            return;
        case 465: // ERR_YOUREBANNEDCREEP
            endConnection(QStringLiteral("You are banned from the server %1.").arg(m_path.host));
            return;
        default:
            break;
        }
    }

    switch (n) {
    case 376: // RPL_ENDOFMOTD
    case 422: // ERR_NOMOTD
        if (m_joinTimer.isActive())
            sendJoin();
        return;
    case 5: { // RPL_ISUPPORT
        QStringList tokens = m.params.mid(1);
        if (!tokens.isEmpty() && tokens.last().contains(u' '))
            tokens.removeLast();
        m_features.parse(tokens);
        return;
    }
    case 331: // RPL_NOTOPIC
        if (isOurChannel(m.param(1)))
            m_topic.clear();
        return;
    case 332: // RPL_TOPIC
        if (isOurChannel(m.param(1))) {
            m_topic = m.param(2);
            IrcPaneLine line;
            line.kind = IrcPaneLine::Kind::Topic;
            line.text = m_topic;
            emit paneLine(line);
        }
        return;
    case 353: // RPL_NAMREPLY
        handleNames(m);
        return;
    case 366: // RPL_ENDOFNAMES
        handleEndOfNames(m);
        return;
    case 311: // RPL_WHOISUSER: nick user host * :real name
        if (m.params.size() >= 6) {
            say(IrcPaneLine::Kind::Info,
                QStringLiteral("The real name of %1 is %2.").arg(m.param(1), quoted(IrcFormatting::strip(m.param(5)))));
            emit realNameReceived(m.param(1), m.param(5));
        }
        return;
    case 401: // ERR_NOSUCHNICK
        say(IrcPaneLine::Kind::Error, QStringLiteral("There is no one named %1 on the server.").arg(m.param(1)));
        return;
    case 404: // ERR_CANNOTSENDTOCHAN
        say(IrcPaneLine::Kind::Error, QStringLiteral("The server did not pass your message on to %1: %2")
                                          .arg(m.param(1), serverText));
        return;
    case 482: // ERR_CHANOPRIVSNEEDED
        say(IrcPaneLine::Kind::Error,
            QStringLiteral("The server refused: only an operator of %1 may do that.").arg(m.param(1)));
        return;
    default:
        break;
    }

    if ((m_phase == Phase::Joining || m_phase == Phase::Listing) && n >= 400 && n < 600
        && (isOurChannel(m.param(1)) || n == 405 || n == 437)) {
        handleJoinRefused(m);
        return;
    }
    if (m_phase == Phase::InRoom && n >= 400 && n < 600 && n != 421)
        say(IrcPaneLine::Kind::Error, QStringLiteral("The server said: %1").arg(serverText));
}

void IrcSession::sendJoin()
{
    m_joinTimer.stop();
    if (m_phase != Phase::Joining)
        return;
    const QChar prefix = m_path.channel.at(0);
    if (!m_features.channelTypes().contains(prefix)) {
        endConnection(QStringLiteral("The server has no rooms whose names start with %1.").arg(prefix),
                      composeIrcLine(QStringLiteral("QUIT"), {}, QString::fromLatin1(kQuitMessage)).line);
        return;
    }
    queueLine(QStringLiteral("JOIN"),
              m_key.isEmpty() ? QStringList{m_path.channel} : QStringList{m_path.channel, m_key}, std::nullopt);
}

void IrcSession::handleJoinRefused(const IrcMessage &m)
{
    const QString room = m_path.channel;
    QString sentence;
    switch (m.numeric()) {
    case 471: sentence = QStringLiteral("The room %1 is full.").arg(room); break;
    case 473: sentence = QStringLiteral("The room %1 is invite-only.").arg(room); break;
    case 474: sentence = QStringLiteral("You are banned from the room %1.").arg(room); break;
    case 475: sentence = QStringLiteral("The room %1 needs a password, and the one given is missing or wrong.").arg(room); break;
    case 477: sentence = QStringLiteral("The room %1 needs a registered nickname.").arg(room); break;
    case 403: sentence = QStringLiteral("The server has no room called %1.").arg(room); break;
    case 405: sentence = QStringLiteral("The server allows no more rooms for you, so %1 could not be entered.").arg(room); break;
    case 476:
    case 479: sentence = QStringLiteral("The server does not accept %1 as a room name.").arg(room); break;
    default:
        sentence = QStringLiteral("The server did not let you into %1: %2")
                       .arg(room, IrcFormatting::strip(m.params.isEmpty() ? QString() : m.params.last()));
        break;
    }
    endConnection(sentence, composeIrcLine(QStringLiteral("QUIT"), {}, QString::fromLatin1(kQuitMessage)).line);
}

void IrcSession::handleNames(const IrcMessage &m)
{
    // :server 353 me symbol #channel :names...
    if (m_phase != Phase::Listing || m.params.size() < 4 || !isOurChannel(m.param(2)))
        return;
    const QStringList entries = m.params.last().split(u' ', Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        const IrcServerFeatures::NameEntry name = m_features.splitNameEntry(entry);
        if (name.nick.isEmpty() || participantIdByNick(name.nick))
            continue;
        addParticipant(name.nick, name.prefixes);
    }
}

void IrcSession::handleEndOfNames(const IrcMessage &m)
{
    if (m_phase != Phase::Listing || !isOurChannel(m.param(1)))
        return;
    enterInRoom();
}

void IrcSession::enterInRoom()
{
    if (!participantIdByNick(m_nick))
        addParticipant(m_nick, QString());
    m_entryTimer.stop();
    setPhase(Phase::InRoom);
    if (m_phase != Phase::InRoom)
        return; // a handler of stateChanged left the room again
    say(IrcPaneLine::Kind::Info, QStringLiteral("You are in %1 as %2.").arg(m_path.channel, m_nick));
    emit roomEntered();
}

qint32 IrcSession::addParticipant(const QString &nick, const QString &prefixes)
{
    const QString folded = m_features.fold(nick);
    const qint32 id = isOwnNick(nick) ? m_ownId : allocateId();
    Participant p;
    p.id = id;
    p.nick = nick;
    p.prefixes = prefixes;
    p.ignored = id != m_ownId && m_ignoredNicks.contains(folded);
    m_participants.append(p);
    m_idByNick.insert(folded, id);
    emit participantAdded(id, nick, prefixes);
    return id;
}

void IrcSession::removeParticipant(const QString &nick)
{
    const std::optional<qint32> id = participantIdByNick(nick);
    if (!id)
        return;
    m_idByNick.remove(m_features.fold(nick));
    m_participants.remove(indexOfParticipant(*id));
    emit participantRemoved(*id);
}

void IrcSession::clearParticipants()
{
    const bool had = !m_participants.isEmpty();
    m_participants.clear();
    m_idByNick.clear();
    if (had)
        emit participantsCleared();
}

bool IrcSession::isOwnNick(const QString &nick) const
{
    return m_features.sameNick(nick, m_nick);
}

bool IrcSession::isOurChannel(const QString &name) const
{
    return !m_path.channel.isEmpty() && m_features.sameNick(name, m_path.channel);
}

bool IrcSession::isIgnoredNick(const QString &nick) const
{
    return !isOwnNick(nick) && m_ignoredNicks.contains(m_features.fold(nick));
}

void IrcSession::handleJoin(const IrcMessage &m)
{
    if (!isOurChannel(m.param(0)))
        return;
    if (isOwnNick(m.nick)) {
        if (m_phase != Phase::Joining)
            return;
        m_ownUser = m.user;
        m_ownHost = m.host;
        setPhase(Phase::Listing);
        clearParticipants();
        emit entryReset();
        return;
    }
    if (m_phase != Phase::Listing && m_phase != Phase::InRoom)
        return;
    if (!participantIdByNick(m.nick))
        addParticipant(m.nick, QString());
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::Join;
    line.nick = m.nick;
    emit paneLine(line);
}

void IrcSession::handlePart(const IrcMessage &m)
{
    if (!isOurChannel(m.param(0)) || isOwnNick(m.nick) || !participantIdByNick(m.nick))
        return;
    removeParticipant(m.nick);
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::Part;
    line.nick = m.nick;
    line.text = IrcFormatting::strip(m.param(1));
    emit paneLine(line);
}

void IrcSession::handleQuit(const IrcMessage &m)
{
    if (isOwnNick(m.nick) || !participantIdByNick(m.nick))
        return;
    removeParticipant(m.nick);
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::Quit;
    line.nick = m.nick;
    line.text = IrcFormatting::strip(m.param(0));
    emit paneLine(line);
}

void IrcSession::handleKick(const IrcMessage &m)
{
    // :op!u@h KICK #channel victim :reason
    if (!isOurChannel(m.param(0)) || m.params.size() < 2)
        return;
    const QString victim = m.param(1);
    const QString reason = IrcFormatting::strip(m.param(2));
    if (isOwnNick(victim)) {
        const QString sentence = reason.isEmpty()
            ? QStringLiteral("%1 removed you from %2.").arg(m.nick, m_path.channel)
            : QStringLiteral("%1 removed you from %2 (%3).").arg(m.nick, m_path.channel, reason);
        endConnection(sentence, composeIrcLine(QStringLiteral("QUIT"), {}, QString::fromLatin1(kQuitMessage)).line);
        return;
    }
    if (!participantIdByNick(victim))
        return;
    removeParticipant(victim);
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::Kick;
    line.nick = m.nick;
    line.other = victim;
    line.text = reason;
    emit paneLine(line);
}

void IrcSession::handleNick(const IrcMessage &m)
{
    const QString newNick = m.param(0);
    if (newNick.isEmpty())
        return;
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::NickChange;
    line.nick = m.nick;
    line.other = newNick;

    const bool own = isOwnNick(m.nick);
    const std::optional<qint32> id = participantIdByNick(m.nick);
    if (own)
        m_nick = newNick;
    if (id) {
        const QString oldFolded = m_features.fold(m.nick);
        const QString newFolded = m_features.fold(newNick);
        m_idByNick.remove(oldFolded);
        m_idByNick.insert(newFolded, *id);
        if (m_ignoredNicks.remove(oldFolded))
            m_ignoredNicks.insert(newFolded);
        m_participants[indexOfParticipant(*id)].nick = newNick;
        emit participantChanged(*id);
    }
    if (own || id) {
        line.own = own;
        emit paneLine(line);
    }
}

void IrcSession::handleMode(const IrcMessage &m)
{
    // :op!u@h MODE #channel +ov-v nick1 nick2 nick3
    if (!isOurChannel(m.param(0)) || m.params.size() < 2)
        return;
    const QString modes = m.param(1);
    int next = 2;
    bool adding = true;
    for (QChar c : modes) {
        if (c == u'+' || c == u'-') {
            adding = c == u'+';
            continue;
        }
        if (!m_features.modeTakesParameter(c, adding))
            continue;
        const QString argument = m.param(next++);
        const QChar symbol = m_features.prefixSymbol(c);
        if (symbol.isNull() || argument.isEmpty())
            continue;
        const std::optional<qint32> id = participantIdByNick(argument);
        if (!id)
            continue;
        Participant &p = m_participants[indexOfParticipant(*id)];
        p.prefixes = m_features.withPrefix(p.prefixes, symbol, adding);
        emit participantChanged(*id);
    }
    if (m_phase == Phase::InRoom) {
        IrcPaneLine line;
        line.kind = IrcPaneLine::Kind::Mode;
        line.nick = m.nick;
        line.text = m.params.mid(1).join(u' ');
        emit paneLine(line);
    }
}

void IrcSession::handleTopic(const IrcMessage &m)
{
    if (!isOurChannel(m.param(0)))
        return;
    m_topic = m.param(1);
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::Topic;
    line.nick = m.nick;
    line.text = m_topic;
    line.own = isOwnNick(m.nick);
    emit paneLine(line);
    if (m_phase == Phase::InRoom)
        emit topicChanged(m_topic);
}

void IrcSession::handlePrivmsg(const IrcMessage &m, bool notice)
{
    if (m.params.size() < 2)
        return;
    const QString target = m.param(0);
    const QString &text = m.params.at(1);
    const bool toChannel = isOurChannel(target);
    const bool toUs = isOwnNick(target);
    if (!m.fromUser()) {
        // Server notices; before registration they are chatter about lookups.
        if (notice && isRegistered() && toUs)
            say(IrcPaneLine::Kind::Info, IrcFormatting::strip(text));
        return;
    }
    if ((!toChannel && !toUs) || isOwnNick(m.nick) || isIgnoredNick(m.nick))
        return;

    if (text.startsWith(Ctcp::kDelimiter)) {
        handleCtcp(m, text, toChannel, notice);
        return;
    }
    if (!toChannel && m_refuseWhispers)
        return;
    if (toChannel && m_phase != Phase::InRoom && m_phase != Phase::Listing)
        return;
    IrcPaneLine line;
    line.nick = m.nick;
    line.text = text;
    line.kind = notice ? IrcPaneLine::Kind::Notice
                       : (toChannel ? IrcPaneLine::Kind::Message : IrcPaneLine::Kind::WhisperIn);
    emit paneLine(line);
}

void IrcSession::handleCtcp(const IrcMessage &m, const QString &text, bool toChannel, bool notice)
{
    const std::optional<Ctcp::Message> ctcp = Ctcp::parse(text);
    if (!ctcp || notice)
        return; // replies to requests we never send
    const QString &command = ctcp->command;

    if (command == QLatin1String(CtcpData::kCommand)) {
        // A value cut short by a server would still parse; only whole messages count.
        if (m_phase != Phase::InRoom || text.size() < 2 || !text.endsWith(Ctcp::kDelimiter))
            return;
        const std::optional<qint32> sender = participantIdByNick(m.nick);
        if (!sender)
            return;
        const CtcpData::DecodeResult decoded = CtcpData::decode(QStringView(text).mid(1, text.size() - 2));
        if (decoded.status != CtcpData::Status::Ok)
            return;
        emit dataReceived(*sender, decoded.value, toChannel ? DataScope::Room : DataScope::Participant);
        return;
    }
    if (command == u"ACTION") {
        if (!toChannel && m_refuseWhispers)
            return;
        if (toChannel && m_phase != Phase::InRoom && m_phase != Phase::Listing)
            return;
        IrcPaneLine line;
        line.kind = toChannel ? IrcPaneLine::Kind::Action : IrcPaneLine::Kind::ActionIn;
        line.nick = m.nick;
        line.text = ctcp->params;
        emit paneLine(line);
        return;
    }

    QString reply;
    if (command == u"VERSION") {
        reply = QString::fromLatin1(kVersionReply);
    } else if (command == u"PING") {
        bool plain = ctcp->params.size() <= kMaxPingTokenLength;
        for (QChar c : ctcp->params)
            plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F;
        if (!plain)
            return;
        reply = ctcp->params;
    } else if (command == u"CLIENTINFO") {
        reply = QStringLiteral("ACTION CLIENTINFO DATA PING VERSION");
    } else {
        return;
    }
    const qint64 now = m_clock.elapsed();
    if ((m_lastAutoReplyMs >= 0 && now - m_lastAutoReplyMs < kAutoReplyGapMs)
        || m_queue.size() > kAutoReplyMaxQueued || !Nickname::isValid(m.nick))
        return;
    m_lastAutoReplyMs = now;
    queueLine(QStringLiteral("NOTICE"), {m.nick}, Ctcp::compose(command, reply));
}

// Commands

int IrcSession::textBudget(const QString &target) const
{
    const int nick = m_nick.toUtf8().size();
    const int user = m_ownUser.isEmpty() ? kWorstUserLength : m_ownUser.toUtf8().size();
    const int host = m_ownHost.isEmpty() ? kWorstHostLength : m_ownHost.toUtf8().size();
    // ":nick!user@host PRIVMSG target :text\r\n"
    const int prefix = 1 + nick + 1 + user + 1 + host + 1;
    const int command = QByteArrayLiteral("PRIVMSG ").size() + target.toUtf8().size() + 2;
    return IrcLimits::kMaxLineBytes - 2 - prefix - command;
}

bool IrcSession::setTopic(const QString &topic)
{
    if (m_phase != Phase::InRoom)
        return false;
    if (containsLineBreakOrNul(topic)) {
        say(IrcPaneLine::Kind::Error, QStringLiteral("The topic holds a line break or NUL character and was not set."));
        return false;
    }
    if (composeIrcLine(QStringLiteral("TOPIC"), {m_path.channel}, topic).status == IrcComposeStatus::TooLong) {
        say(IrcPaneLine::Kind::Error, QStringLiteral("The topic is too long for the server and was not set."));
        return false;
    }
    return queueLine(QStringLiteral("TOPIC"), {m_path.channel}, topic);
}

bool IrcSession::requestRealName(const QString &nick)
{
    if (!isRegistered())
        return false;
    if (!Nickname::isValid(nick)) {
        say(IrcPaneLine::Kind::Error, QStringLiteral("%1 is not a valid nickname.").arg(quoted(nick)));
        return false;
    }
    return queueLine(QStringLiteral("WHOIS"), {nick}, std::nullopt);
}

bool IrcSession::setIgnored(qint32 participantId, bool ignored)
{
    const int index = indexOfParticipant(participantId);
    if (index < 0 || participantId == m_ownId)
        return false;
    Participant &p = m_participants[index];
    const QString folded = m_features.fold(p.nick);
    if (ignored)
        m_ignoredNicks.insert(folded);
    else
        m_ignoredNicks.remove(folded);
    if (p.ignored != ignored) {
        p.ignored = ignored;
        say(IrcPaneLine::Kind::Info, ignored ? QStringLiteral("You now ignore %1.").arg(p.nick)
                                             : QStringLiteral("You no longer ignore %1.").arg(p.nick));
        emit participantChanged(participantId);
    }
    return true;
}

bool IrcSession::sendData(std::optional<qint32> recipient, const DataValue &value)
{
    if (m_phase != Phase::InRoom)
        return false;
    QString target = m_path.channel;
    if (recipient) {
        const std::optional<Participant> p = participant(*recipient);
        if (!p || p->id == m_ownId)
            return false;
        target = p->nick;
    }
    const CtcpData::EncodeResult encoded = CtcpData::encode(value);
    if (encoded.status != CtcpData::Status::Ok)
        return false;
    const QString text = Ctcp::compose(encoded.body);
    if (text.toUtf8().size() > textBudget(target))
        return false;
    return queueLine(QStringLiteral("PRIVMSG"), {target}, text);
}

bool IrcSession::sendMessage(const QString &text)
{
    return sendText(m_path.channel, text, false);
}

bool IrcSession::sendAction(const QString &text)
{
    return sendText(m_path.channel, text, true);
}

bool IrcSession::sendWhisper(const QString &nick, const QString &text)
{
    if (m_phase != Phase::InRoom)
        return false;
    if (containsLineBreakOrNul(nick) || !Nickname::isValid(nick)) {
        say(IrcPaneLine::Kind::Error, QStringLiteral("%1 is not a valid nickname.").arg(quoted(nick)));
        return false;
    }
    return sendText(nick, text, false);
}

bool IrcSession::sendText(const QString &target, const QString &text, bool action)
{
    if (m_phase != Phase::InRoom)
        return false;
    if (containsLineBreakOrNul(text)) {
        say(IrcPaneLine::Kind::Error, QStringLiteral("The message holds a line break or NUL character and was not sent."));
        return false;
    }
    if (text.isEmpty() || text.contains(Ctcp::kDelimiter))
        return false;
    const int overhead = action ? Ctcp::compose(QStringLiteral("ACTION"), QStringLiteral("x")).size() - 1 : 0;
    const QStringList pieces = IrcFormatting::split(text, textBudget(target) - overhead);
    if (pieces.isEmpty() || m_queue.size() + pieces.size() > IrcSendQueue::kMaxLines)
        return false;
    const bool toChannel = isOurChannel(target);
    for (const QString &piece : pieces) {
        if (!queueLine(QStringLiteral("PRIVMSG"), {target},
                       action ? Ctcp::compose(QStringLiteral("ACTION"), piece) : piece))
            return false;
        IrcPaneLine line;
        line.kind = toChannel ? (action ? IrcPaneLine::Kind::Action : IrcPaneLine::Kind::Message)
                              : IrcPaneLine::Kind::WhisperOut;
        line.nick = m_nick;
        line.other = target;
        line.text = piece;
        line.own = true;
        emit paneLine(line);
    }
    return true;
}
