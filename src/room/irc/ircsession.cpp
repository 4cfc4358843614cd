#include "room/irc/ircsession.h"

#include "room/irc/ctcp.h"
#include "room/irc/ctcpdata.h"
#include "room/irc/ircformatting.h"
#include "room/irc/ircmessage.h"
#include "room/irc/ircnumeric.h"
#include "room/irc/ircsendrefusal.h"
#include "room/irc/nickname.h"

#include <QRegularExpression>

namespace {

constexpr auto kQuitMessage = "Leaving";
// An entry that held this long was no tight loop: the next lost link waits the shortest time.
constexpr int kHeldMs = 60000;
// After the first member comes back from a netsplit, the others get this long to follow.
constexpr int kHealSettleMs = 1500;

// The QUIT message servers give the members cut off by a netsplit: the names of the two servers.
bool isNetsplitQuit(const QString &message)
{
    static const QRegularExpression pattern(QStringLiteral("^[\\w-]+(\\.[\\w-]+)+ [\\w-]+(\\.[\\w-]+)+$"));
    return pattern.match(message).hasMatch();
}

// Lines worth sending again after a lost link: what the user and the game said, not the
// protocol's own chatter.
bool isWorthResending(const QByteArray &line)
{
    return line.startsWith("PRIVMSG ");
}

// Why an entry cannot even start, checked before anything is sent.
std::optional<IrcEnd> entryRefusal(const RoomPathResult &path, const QString &alias, const QString &key,
                                   const IrcLogin &login, const IrcEntry &entry)
{
    IrcEnd refusal;
    refusal.channel = path.path.channel;
    if (path.status != RoomPathStatus::Ok) {
        refusal.reason = Irc::EndReason::RoomPathInvalid;
        refusal.pathStatus = path.status;
    } else if (containsLineBreakOrNul(alias)) {
        refusal.reason = Irc::EndReason::AliasHasLineBreak;
    } else if (!Nickname::isValid(alias)) {
        refusal.reason = Irc::EndReason::AliasInvalid;
        refusal.nick = alias;
    } else if (containsLineBreakOrNul(key) || key.contains(u' ') || key.contains(u',')
               || key.startsWith(u':')) {
        refusal.reason = Irc::EndReason::KeyInvalid;
    } else if (!login.isEmpty() && !IrcLogin::maySendPassword(path.path.host, path.path.tls)) {
        refusal.reason = Irc::EndReason::LoginNeedsSecureLink;
        refusal.host = path.path.host;
    } else if (const std::optional<Irc::EndReason> problem = entry.lineProblem(path.path.channel, alias, key)) {
        refusal.reason = *problem;
    } else {
        return std::nullopt;
    }
    return refusal;
}

QString refusalSentence(const QString &command, IrcLink::Refusal why)
{
    using R = IrcLink::Refusal;
    switch (why) {
    case R::BadCharacter:
        return IrcSession::tr("A %1 line held a line break or NUL character and was not sent.").arg(command);
    case R::Malformed:
        return IrcSession::tr("A %1 line could not be written for the server and was not sent.").arg(command);
    case R::TooLong:
        return IrcSession::tr("A %1 line would pass the %2 bytes a server takes in one line and was not sent.")
            .arg(command)
            .arg(IrcLimits::kMaxLineBytes);
    case R::QueueFull:
        return IrcSession::tr("Too many lines wait to leave, so a %1 line was not sent.").arg(command);
    }
    return {};
}

} // namespace

IrcSession::IrcSession(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<IrcPaneLine>();
    qRegisterMetaType<DataValue>();

    m_retryTimer.setSingleShot(true);
    m_heldTimer.setSingleShot(true);
    m_healTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &IrcSession::retry);
    connect(&m_heldTimer, &QTimer::timeout, this, [this] { m_policy.reset(); });
    connect(&m_healTimer, &QTimer::timeout, this, &IrcSession::netsplitHealed);

    m_link.setDrainedHook([this] {
        const std::optional<QString> token = m_delivery.markerToken();
        return token ? composeIrcLine(QStringLiteral("PING"), {}, *token).line : QByteArray();
    });
    connect(&m_link, &IrcLink::connected, &m_entry, &IrcEntry::linkUp);
    connect(&m_link, &IrcLink::connected, this, [this] { m_rejoin = true; });
    connect(&m_link, &IrcLink::refused, this, [this](const QString &command, IrcLink::Refusal why) {
        say(IrcPaneLine::Kind::Error, refusalSentence(command, why));
    });
    connect(&m_link, &IrcLink::lineReceived, this, &IrcSession::handleLine);
    connect(&m_link, &IrcLink::dropped, this, [this](Irc::EndReason reason, const QString &detail) {
        if (reason == Irc::EndReason::ServerClosed && m_entry.phase() != Phase::InRoom)
            reason = Irc::EndReason::ServerClosedBeforeEntry;
        for (const QByteArray &line : m_link.takeUnsent()) {
            if (isWorthResending(line))
                m_unsent.append(line);
        }
        lose(endOf(reason, detail));
    });

    connect(&m_entry, &IrcEntry::phaseChanged, this, &IrcSession::onPhaseChanged);
    connect(&m_entry, &IrcEntry::paneLine, this, &IrcSession::paneLine);
    connect(&m_entry, &IrcEntry::joined, this, &IrcSession::entryReset);
    connect(&m_entry, &IrcEntry::entered, this, &IrcSession::onEntered);
    connect(&m_entry, &IrcEntry::failed, this, [this](const IrcEnd &failure, bool sayQuit) {
        if (failure.reason == Irc::EndReason::EntryTooLong) {
            end(failure, sayQuit ? quitLine() : QByteArray());
            if (m_rejoin)
                lose(failure);
            return;
        }
        end(failure, sayQuit ? quitLine() : QByteArray());
        stopRetrying();
    });

    connect(&m_roster, &IrcRoster::participantAdded, this, &IrcSession::participantAdded);
    connect(&m_roster, &IrcRoster::participantRemoved, this, &IrcSession::participantRemoved);
    connect(&m_roster, &IrcRoster::participantChanged, this, &IrcSession::participantChanged);
    // Made an operator while the room blocks game data: now the block can be lifted.
    connect(&m_roster, &IrcRoster::participantChanged, this, [this](qint32 id) {
        if (id == m_roster.ownId() && m_entry.phase() == Phase::InRoom)
            followRoomModes();
    });
    connect(&m_roster, &IrcRoster::participantsCleared, this, &IrcSession::participantsCleared);

    connect(&m_commands, &IrcCommands::paneLine, this, &IrcSession::paneLine);
    connect(&m_commands, &IrcCommands::realNameReceived, this, &IrcSession::realNameReceived);
}

IrcSession::~IrcSession()
{
    m_link.disconnect();
    // Say goodbye if the server can hear it; the program may be ending, so nothing waits.
    m_link.closeNow(quitLine());
}

bool IrcSession::setRealName(const QString &realName)
{
    return m_entry.setRealName(realName);
}

void IrcSession::onPhaseChanged(Phase phase)
{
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

QByteArray IrcSession::quitLine() const
{
    return composeIrcLine(QStringLiteral("QUIT"), {}, QString::fromLatin1(kQuitMessage)).line;
}

IrcEnd IrcSession::endOf(Irc::EndReason reason, const QString &text) const
{
    IrcEnd e;
    e.reason = reason;
    e.host = m_path.host;
    e.port = m_path.port;
    e.channel = m_path.channel;
    e.text = text;
    return e;
}

void IrcSession::end(const IrcEnd &end, const QByteArray &farewell)
{
    m_link.close(farewell);
    const bool asked = end.wasAsked();
    if (!asked) {
        say(IrcPaneLine::Kind::Error, end.sentence());
        emit ended(end.reason);
    }
    m_heldTimer.stop();
    m_healTimer.stop();
    m_splitNicks.clear();
    m_roster.clear();
    m_roomModes.clear();
    m_delivery.clear();
    m_liftSent = false;
    const bool wasBlocked = std::exchange(m_gameDataBlocked, false);
    m_entry.stop();
    if (wasBlocked)
        emit gameDataBlockedChanged(false);
    if (asked) {
        say(IrcPaneLine::Kind::Info, end.sentence());
        emit ended(end.reason);
    }
}

// Entering and leaving

bool IrcSession::enterRoom(const QString &roomPath, const QString &alias, const QString &key)
{
    if (m_entry.phase() != Phase::Idle) {
        say(IrcPaneLine::Kind::Error, tr("Leave the current room before entering another."));
        return false;
    }
    stopRetrying();
    m_policy.reset();
    m_rejoin = false;
    m_caseMappingSaid.clear();
    m_entry.start();
    const RoomPathResult parsed = parseRoomPath(roomPath);
    if (const std::optional<IrcEnd> refusal = entryRefusal(parsed, alias, key, m_login, m_entry)) {
        end(*refusal);
        return false;
    }

    m_path = parsed.path;
    m_roomPath = roomPath.trimmed();
    m_alias = alias;
    m_key = key;
    openLink();
    return true;
}

void IrcSession::openLink()
{
    m_topic.clear();
    m_features.reset();
    m_entry.setLogin(m_login);
    m_entry.begin(m_path, m_alias, m_key, m_timeouts.entryMs);
    say(IrcPaneLine::Kind::Info,
        tr("Connecting to %1 on port %2%3...")
            .arg(m_path.host)
            .arg(m_path.port)
            .arg(m_path.tls ? tr(" (secure)") : QString()));
    m_link.open(m_path.host, m_path.port, m_path.tls,
                {m_timeouts.connectMs, m_timeouts.pingAfterMs, m_timeouts.giveUpAfterMs});
}

void IrcSession::lose(const IrcEnd &lost)
{
    if (m_entry.phase() != Phase::Idle)
        end(lost);
    if (!m_rejoin || !lost.isLostLink()) {
        stopRetrying();
        return;
    }
    const int ms = m_policy.nextDelayMs();
    m_retryTimer.start(ms);
    say(IrcPaneLine::Kind::Info, tr("Link lost; trying again in %1 s.").arg((ms + 500) / 1000));
    emit reconnectScheduled(ms);
}

void IrcSession::retry()
{
    if (m_entry.phase() != Phase::Idle)
        return;
    m_entry.start();
    openLink();
}

bool IrcSession::stopRetrying()
{
    const bool waiting = m_retryTimer.isActive();
    m_retryTimer.stop();
    if (!m_unsent.isEmpty()) {
        say(IrcPaneLine::Kind::Error,
            tr("%n line(s) that had not left when the link was lost will not be sent.", nullptr,
               int(m_unsent.size())));
        m_unsent.clear();
    }
    return waiting;
}

void IrcSession::onEntered()
{
    m_heldTimer.start(kHeldMs);
    if (!m_unsent.isEmpty()) {
        const QList<QByteArray> lines = std::exchange(m_unsent, {});
        int sent = 0;
        for (const QByteArray &line : lines)
            sent += m_link.sendComposed(line) ? 1 : 0;
        say(IrcPaneLine::Kind::Info,
            tr("%n line(s) that had not left when the link was lost were sent again.", nullptr, sent));
    }
    emit roomEntered();
    // The room's modes (324) tell whether game data can pass. The query goes after what entering
    // sends (the request for the board): a server that charges each command some time before it
    // reads the next would otherwise hold the request back behind it. A handler may have left.
    if (m_entry.phase() == Phase::InRoom)
        m_link.sendOutsidePace(QStringLiteral("MODE"), {m_path.channel});
}

bool IrcSession::cancelEntering()
{
    if (stopRetrying()) {
        say(IrcPaneLine::Kind::Info, tr("You stopped trying to enter %1 again.").arg(m_path.channel));
        return true;
    }
    const Phase phase = m_entry.phase();
    if (phase == Phase::Idle || phase == Phase::InRoom)
        return false;
    end(endOf(Irc::EndReason::Cancelled),
        isRegistered() || phase == Phase::Registering ? quitLine() : QByteArray());
    return true;
}

bool IrcSession::exitRoom()
{
    if (m_entry.phase() == Phase::Idle)
        return cancelEntering();
    if (m_entry.phase() != Phase::InRoom)
        return cancelEntering();
    QByteArray farewell;
    for (const QByteArray &line : m_link.takeQueued())
        farewell += line;
    farewell += composeIrcLine(QStringLiteral("PART"), {m_path.channel}).line;
    farewell += quitLine();
    end(endOf(Irc::EndReason::Left), farewell);
    return true;
}

// Received lines

void IrcSession::handleLine(const QByteArray &line)
{
    const IrcParseResult parsed = parseIrcLine(line);
    if (parsed.status != IrcParseStatus::Ok)
        return;
    const IrcMessage &m = parsed.message;
    // The entry's own lines first: while it runs, a numeric may mean a step of it.
    if (m_entry.handle(m))
        return;

    const QString &command = m.command;
    if (m.isNumeric()) {
        handleNumeric(m);
    } else if (command == u"PING") {
        m_link.send(QStringLiteral("PONG"), {}, m.params.isEmpty() ? QString() : m.params.last(),
                    IrcSendQueue::Priority::Urgent);
    } else if (command == u"PRIVMSG") {
        handlePrivmsg(m, false);
    } else if (command == u"NOTICE") {
        handlePrivmsg(m, true);
    } else if (command == u"JOIN" || command == u"PART" || command == u"QUIT" || command == u"KICK"
               || command == u"NICK" || command == u"MODE") {
        handleMemberLine(m);
    } else if (command == u"PONG") {
        m_delivery.confirmed(m.params.isEmpty() ? QString() : m.params.last());
    } else if (command == u"TOPIC") {
        handleTopic(m);
    } else if (command == u"ERROR") {
        lose(endOf(Irc::EndReason::ServerError, IrcFormatting::strip(m.param(0))));
    }
}

void IrcSession::handleNumeric(const IrcMessage &m)
{
    using namespace IrcNumeric;
    switch (m.numeric()) {
    case RplIsupport: {
        QStringList tokens = m.params.mid(1);
        if (!tokens.isEmpty() && tokens.last().contains(u' '))
            tokens.removeLast();
        m_features.parse(tokens);
        m_roster.featuresChanged();
        refoldSplitNicks();
        const QString unknown = m_features.unknownCaseMapping();
        if (!unknown.isEmpty() && unknown != m_caseMappingSaid) {
            m_caseMappingSaid = unknown;
            say(IrcPaneLine::Kind::Info,
                tr("The server compares nicknames by a rule this program does not know (%1); "
                   "only the letters A to Z are taken as equal in either case.")
                    .arg(IrcFormatting::strip(unknown).left(40)));
        }
        return;
    }
    case RplNoTopic:
        if (m_roster.isOurChannel(m.param(1)))
            m_topic.clear();
        return;
    case RplChannelModeIs:
        if (m_roster.isOurChannel(m.param(1))) {
            m_roomModes.setModes(m.params.mid(2));
            if (m_entry.phase() == Phase::InRoom)
                followRoomModes();
        }
        return;
    case RplTopic:
        if (m_roster.isOurChannel(m.param(1))) {
            m_topic = m.param(2);
            IrcPaneLine line;
            line.kind = IrcPaneLine::Kind::Topic;
            line.text = m_topic;
            emit paneLine(line);
        }
        return;
    default:
        break;
    }
    if (handleSendRefusal(m))
        return;
    // Answers to our commands and errors in the room, or a refusal to let us in: the phases
    // keep the two apart.
    if (!m_commands.handleReply(m))
        m_entry.handleRefusal(m);
}

void IrcSession::handleMemberLine(const IrcMessage &m)
{
    const Phase phase = m_entry.phase();
    if (m.command == u"JOIN" && phase != Phase::Listing && phase != Phase::InRoom)
        return;
    if (m.command == u"KICK" && m_roster.isOurChannel(m.param(0)) && m.params.size() >= 2
        && m_roster.isOwnNick(m.param(1))) {
        IrcEnd kicked = endOf(Irc::EndReason::Kicked, IrcFormatting::strip(m.param(2)));
        kicked.nick = m.nick;
        end(kicked, quitLine());
        return;
    }
    // A PART of our own that we did not send (exitRoom ends the stay before any echo comes):
    // an operator's REMOVE or SAPART, which servers tell as a PART from us, often with a reason.
    if (m.command == u"PART" && m_roster.isOurChannel(m.param(0)) && m_roster.isOwnNick(m.nick)) {
        end(endOf(Irc::EndReason::Parted, IrcFormatting::strip(m.param(1))), quitLine());
        return;
    }
    watchMembers(m);
    const std::optional<IrcPaneLine> line = m_roster.handle(m);
    // Status changes during the name list are part of the entry, not news.
    if (line && (m.command != u"MODE" || phase == Phase::InRoom))
        emit paneLine(*line);
    if (m.command == u"MODE" && m_roster.isOurChannel(m.param(0)) && m_roomModes.change(m.params.mid(1))
        && phase == Phase::InRoom)
        followRoomModes();
}

bool IrcSession::isOperator() const
{
    const std::optional<Participant> own = m_roster.participant(m_roster.ownId());
    if (!own)
        return false;
    // Operators and every rank PREFIX lists before them.
    const QString symbols = m_features.prefixSymbols();
    const qsizetype op = m_features.prefixModes().indexOf(u'o');
    if (op < 0)
        return own->prefixes.contains(u'@');
    for (QChar symbol : own->prefixes) {
        const qsizetype rank = symbols.indexOf(symbol);
        if (rank >= 0 && rank <= op)
            return true;
    }
    return false;
}

// Called in the room whenever the modes or our status changed.
void IrcSession::followRoomModes()
{
    const bool blocks = m_roomModes.blocksCtcp();
    if (blocks && !m_liftSent && isOperator()) {
        // Once per stay: an operator who sets +C again means it, and two copies would fight.
        m_liftSent = true;
        m_link.send(QStringLiteral("MODE"), {m_path.channel, QStringLiteral("-C")});
        say(IrcPaneLine::Kind::Info,
            tr("%1 blocked game data (mode +C), so no move could pass. As an operator of the room you "
               "lifted the block (mode -C).")
                .arg(m_path.channel));
        return;
    }
    if (blocks == m_gameDataBlocked)
        return;
    m_gameDataBlocked = blocks;
    if (blocks)
        say(IrcPaneLine::Kind::Error, gameDataBlockedReason());
    else
        say(IrcPaneLine::Kind::Info, tr("Moves can pass in %1 again.").arg(m_path.channel));
    emit gameDataBlockedChanged(blocks);
}

QString IrcSession::gameDataBlockedReason() const
{
    if (!m_gameDataBlocked)
        return {};
    return tr("Moves cannot pass: %1 blocks game data (mode +C). An operator of the room can allow "
              "them with /mode %1 -C; or choose another room.")
        .arg(m_path.channel);
}

bool IrcSession::sendData(std::optional<qint32> recipient, const DataValue &value)
{
    if (!recipient && m_gameDataBlocked)
        return false;
    QString target = m_path.channel;
    if (recipient) {
        if (const std::optional<Participant> p = m_roster.participant(*recipient))
            target = p->nick;
    }
    // Known before the line can leave: the PING that checks it follows once the queue has drained.
    m_delivery.sent(m_features.fold(target), recipient, value);
    if (!m_commands.sendData(recipient, value)) {
        m_delivery.withdrawLast();
        return false;
    }
    return true;
}

// A refusal of game data: said in the pane and reported. Other refusals are left to the commands.
bool IrcSession::handleSendRefusal(const IrcMessage &m)
{
    std::optional<IrcSendRefusal> refusal = IrcSendRefusal::fromNumeric(m);
    if (!refusal)
        return false;
    const std::optional<IrcDataDelivery::Pending> lost = m_delivery.refused(m_features.fold(refusal->target));
    if (!lost)
        return false;
    if (refusal->reason == Irc::SendRefusal::RoomRefuses && m_roster.isOurChannel(refusal->target)
        && m_roomModes.blocksCtcp())
        refusal->reason = Irc::SendRefusal::RoomRefusesCtcp;
    const QString reason = refusal->sentence();
    say(IrcPaneLine::Kind::Error, tr("The server did not pass game data on: %1.").arg(reason));
    emit dataRefused(lost->recipient.value_or(0), lost->value, reason);
    return true;
}

void IrcSession::watchMembers(const IrcMessage &m)
{
    const bool inRoom = m_entry.phase() == Phase::InRoom;
    const QString folded = m_features.fold(m.nick);
    if (m.command == u"QUIT" && inRoom && m_roster.idOf(m.nick) && !m_roster.isOwnNick(m.nick)
        && isNetsplitQuit(m.param(0))) {
        const bool first = m_splitNicks.isEmpty();
        m_splitNicks.insert(folded, m.nick);
        if (first)
            emit netsplitBegan();
    } else if (m.command == u"JOIN" && inRoom && m_splitNicks.remove(folded)) {
        m_healTimer.start(kHealSettleMs);
    }
    // Our own nickname came back to us with the old link: take it back once its holder is gone.
    if ((m.command == u"QUIT" || m.command == u"NICK") && isRegistered()
        && m_features.sameNick(m.nick, m_alias) && !m_roster.isOwnNick(m_alias))
        m_link.send(QStringLiteral("NICK"), {m_alias});
}

// A late CASEMAPPING folds nicknames anew: the members still gone with a netsplit are found by
// the new folding when they come back.
void IrcSession::refoldSplitNicks()
{
    QHash<QString, QString> refolded;
    refolded.reserve(m_splitNicks.size());
    for (const QString &nick : std::as_const(m_splitNicks))
        refolded.insert(m_features.fold(nick), nick);
    m_splitNicks.swap(refolded);
}

void IrcSession::handleTopic(const IrcMessage &m)
{
    if (!m_roster.isOurChannel(m.param(0)))
        return;
    m_topic = m.param(1);
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::Topic;
    line.nick = m.nick;
    line.text = m_topic;
    line.own = m_roster.isOwnNick(m.nick);
    emit paneLine(line);
    if (m_entry.phase() == Phase::InRoom)
        emit topicChanged(m_topic);
}

void IrcSession::handlePrivmsg(const IrcMessage &m, bool notice)
{
    if (m.params.size() < 2)
        return;
    const QString target = m.param(0);
    const QString &text = m.params.at(1);
    const bool toChannel = m_roster.isOurChannel(target);
    const bool toUs = m_roster.isOwnNick(target);
    if (!m.fromUser()) {
        // Server notices; before registration they are chatter about lookups.
        if (notice && isRegistered() && toUs)
            say(IrcPaneLine::Kind::Info, IrcFormatting::strip(text));
        return;
    }
    if ((!toChannel && !toUs) || m_roster.isOwnNick(m.nick) || m_roster.isIgnoredNick(m.nick))
        return;

    if (text.startsWith(Ctcp::kDelimiter)) {
        handleCtcp(m, text, toChannel, notice);
        return;
    }
    const Phase phase = m_entry.phase();
    if (!toChannel && m_refuseWhispers)
        return;
    if (toChannel && phase != Phase::InRoom && phase != Phase::Listing)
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
    const Phase phase = m_entry.phase();

    if (ctcp->command == QLatin1String(CtcpData::kCommand)) {
        // A value cut short by a server would still parse; only whole messages count.
        if (phase != Phase::InRoom || text.size() < 2 || !text.endsWith(Ctcp::kDelimiter))
            return;
        const std::optional<qint32> sender = m_roster.idOf(m.nick);
        if (!sender)
            return;
        const CtcpData::DecodeResult decoded = CtcpData::decode(QStringView(text).mid(1, text.size() - 2));
        if (decoded.status != CtcpData::Status::Ok)
            return;
        emit dataReceived(*sender, decoded.value, toChannel ? DataScope::Room : DataScope::Participant);
        return;
    }
    if (ctcp->command == u"ACTION") {
        if (!toChannel && m_refuseWhispers)
            return;
        if (toChannel && phase != Phase::InRoom && phase != Phase::Listing)
            return;
        IrcPaneLine line;
        line.kind = toChannel ? IrcPaneLine::Kind::Action : IrcPaneLine::Kind::ActionIn;
        line.nick = m.nick;
        line.text = ctcp->params;
        emit paneLine(line);
        return;
    }
    if (const std::optional<QString> answer = m_ctcp.answer(m.nick, *ctcp, m_link.queuedLines(), m_link.elapsedMs()))
        m_link.send(QStringLiteral("NOTICE"), {m.nick}, *answer);
}

bool IrcSession::setIgnored(qint32 participantId, bool ignored)
{
    const std::optional<Participant> p = m_roster.participant(participantId);
    if (!p || participantId == m_roster.ownId())
        return false;
    if (p->ignored != ignored)
        say(IrcPaneLine::Kind::Info, ignored ? tr("You now ignore %1.").arg(p->nick)
                                             : tr("You no longer ignore %1.").arg(p->nick));
    return m_roster.setIgnored(participantId, ignored);
}
