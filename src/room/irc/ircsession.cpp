/*
 * Runs one stay in an IRC channel: the constructor connects the parts' signals, and the methods
 * decide what a received line or an end means. A line enters at handleLine, is offered to the
 * entry first and then goes by command to a handler, which updates the shared roster, modes or
 * topic and emits pane lines. Attempts start in enterRoom or retry and both pass through openLink.
 * A stay is closed by end, which closes the link, reports, and clears the shared state; the
 * callers decide afterwards, through m_reconnect, whether another attempt follows.
 */
#include "room/irc/ircsession.h"

#include "room/irc/ctcp.h"
#include "room/irc/ctcpdata.h"
#include "room/irc/ircformatting.h"
#include "room/irc/ircmessage.h"
#include "room/irc/ircnumeric.h"

namespace {

constexpr auto kQuitMessage = "Leaving";

QByteArray quitLine()
{
    return composeIrcLine(QStringLiteral("QUIT"), {}, QString::fromLatin1(kQuitMessage)).line;
}

} // namespace

IrcSession::IrcSession(QObject *parent)
    : QObject(parent)
{
    // Signals carry these types, and a queued connection can copy an argument only when its type
    // is registered.
    qRegisterMetaType<IrcPaneLine>();
    qRegisterMetaType<DataValue>();

    // Hooks instead of signals, because the link needs a line back from the game data each time.
    m_link.setDrainedHook([this] { return m_gameData.deliveryCheckLine(); });
    m_link.setWritingHook([this](const QByteArray &line) { return m_gameData.lineBeforeWriting(line); });
    // Slots run in the order they were connected, so the entry hears of the new link before the
    // reconnecting does.
    connect(&m_link, &IrcLink::connected, &m_entry, &IrcEntry::linkUp);
    connect(&m_link, &IrcLink::connected, &m_reconnect, &IrcReconnect::serverAnswered);
    connect(&m_link, &IrcLink::refused, this, [this](const QString &command, IrcLink::Refusal why) {
        say(IrcPaneLine::error(IrcLink::refusalSentence(command, why)));
    });
    connect(&m_link, &IrcLink::lineReceived, this, &IrcSession::handleLine);
    // The reason is refined while the entry's phase still stands: ServerClosed during registration
    // becomes ServerClosedBeforeEntry, but in the room it stays ServerClosed. After end the phase
    // could no longer tell the two apart.
    connect(&m_link, &IrcLink::dropped, this, [this](Irc::EndReason reason, const QString &detail) {
        if (reason == Irc::EndReason::ServerClosed && !isInRoom())
            reason = Irc::EndReason::ServerClosedBeforeEntry;
        // Taken before endAndRetry, because end closes the link that holds these lines.
        m_reconnect.keepUnsent(m_link.takeUnsent());
        endAndRetry(endOf(reason, detail));
    });

    connect(&m_entry, &IrcEntry::phaseChanged, this, &IrcSession::onPhaseChanged);
    connect(&m_entry, &IrcEntry::paneLine, this, &IrcSession::paneLine);
    connect(&m_entry, &IrcEntry::joined, this, &IrcSession::entryReset);
    connect(&m_entry, &IrcEntry::entered, this, &IrcSession::onEntered);
    connect(&m_entry, &IrcEntry::failed, this, [this](const IrcEnd &failure, bool sayQuit) {
        // The end comes first because it calls m_reconnect.stayEnded; only then is the waiting
        // stopped or a new attempt scheduled.
        end(failure, sayQuit ? quitLine() : QByteArray());
        // An entry the server answered but never finished may go better the next time.
        if (failure.reason != Irc::EndReason::EntryTooLong)
            m_reconnect.stop();
        else if (m_reconnect.mayRetry())
            m_reconnect.scheduleAfter(failure);
    });

    connect(&m_roster, &IrcRoster::participantAdded, this, &IrcSession::participantAdded);
    connect(&m_roster, &IrcRoster::participantRemoved, this, &IrcSession::participantRemoved);
    connect(&m_roster, &IrcRoster::participantChanged, this, &IrcSession::participantChanged);
    // Made an operator while the room blocks game data: now the block can be lifted.
    connect(&m_roster, &IrcRoster::participantChanged, this, [this](qint32 id) {
        // Any change of our own entry gets here, a new nickname too, so followRoomModes may run
        // with our status unchanged.
        if (id == m_roster.ownId() && isInRoom())
            m_gameData.followRoomModes();
    });
    connect(&m_roster, &IrcRoster::participantsCleared, this, &IrcSession::participantsCleared);

    connect(&m_commands, &IrcCommands::paneLine, this, &IrcSession::paneLine);
    connect(&m_commands, &IrcCommands::realNameReceived, this, &IrcSession::realNameReceived);

    connect(&m_gameData, &IrcRoomGameData::paneLine, this, &IrcSession::paneLine);
    connect(&m_gameData, &IrcRoomGameData::blockedChanged, this, &IrcSession::gameDataBlockedChanged);
    connect(&m_gameData, &IrcRoomGameData::refused, this, &IrcSession::dataRefused);

    connect(&m_reconnect, &IrcReconnect::due, this, &IrcSession::retry);
    connect(&m_reconnect, &IrcReconnect::paneLine, this, &IrcSession::paneLine);
    connect(&m_reconnect, &IrcReconnect::scheduled, this, &IrcSession::reconnectScheduled);

    connect(&m_netsplits, &IrcNetsplitWatch::began, this, &IrcSession::netsplitBegan);
    connect(&m_netsplits, &IrcNetsplitWatch::healed, this, &IrcSession::netsplitHealed);
}

IrcSession::~IrcSession()
{
    // Cuts all the link's signals before closing it, so that nothing emitted by closeNow can run
    // the lambdas of the constructor and schedule a new attempt from a session being destroyed.
    m_link.disconnect();
    // Say goodbye if the server can hear it; the program may be ending, so nothing waits.
    m_link.closeNow(quitLine());
}

void IrcSession::onPhaseChanged(Phase phase)
{
    // Every phase other than Idle and InRoom counts as connecting, so going from Registering to
    // Listing emits nothing.
    qint16 state = ChatState::Connecting;
    if (phase == Phase::Idle)
        state = ChatState::Disconnected;
    else if (phase == Phase::InRoom)
        state = ChatState::Connected;
    if (state != m_reportedState) {
        // Stored before the signal, so a handler that calls state() reads the new value.
        m_reportedState = state;
        emit stateChanged(state);
    }
}

// Host, port and channel come from the entry's current path, so this fits only once setRoom has
// been called for the room meant. A refusal in enterRoom comes earlier and brings its own IrcEnd.
IrcEnd IrcSession::endOf(Irc::EndReason reason, const QString &text) const
{
    const RoomPath &path = m_entry.path();
    IrcEnd e;
    e.reason = reason;
    e.host = path.host;
    e.port = path.port;
    e.channel = path.channel;
    e.text = text;
    return e;
}

// The order of the reports depends on who wanted the end. An unasked one is told while roster,
// modes and entry are still in place; an asked one only after everything is cleared and the entry
// stopped.
void IrcSession::end(const IrcEnd &end, const QByteArray &farewell)
{
    m_link.close(farewell);
    const bool asked = end.wasAsked();
    if (!asked) {
        say(IrcPaneLine::error(end.sentence()));
        emit ended(end.reason);
    }
    m_reconnect.stayEnded();
    m_netsplits.clear();
    m_roster.clear();
    m_roomModes.clear();
    // Only remembered here: the signal waits until the entry is stopped, so its handlers find the
    // stay over.
    const bool wasBlocked = m_gameData.clear();
    // Stopping the entry brings the phase to Idle, and onPhaseChanged then emits stateChanged.
    // That must happen before the asked end is reported below, as the comment on ended() promises.
    m_entry.stop();
    if (wasBlocked)
        emit gameDataBlockedChanged(false);
    if (asked) {
        say(IrcPaneLine::info(end.sentence()));
        emit ended(end.reason);
    }
}

// Ends the stay, if there is one, and tries again when the end allows it.
void IrcSession::endAndRetry(const IrcEnd &end)
{
    // With the phase already Idle there is no stay to end, so no second sentence or ended()
    // appears. The reason still goes to scheduleAfter, which must follow end because end calls
    // stayEnded.
    if (m_entry.phase() != Phase::Idle)
        this->end(end);
    m_reconnect.scheduleAfter(end);
}

// Entering and leaving

bool IrcSession::enterRoom(const QString &roomPath, const QString &alias, const QString &key)
{
    if (m_entry.phase() != Phase::Idle) {
        say(IrcPaneLine::error(tr("Leave the current room before entering another.")));
        return false;
    }
    m_reconnect.newEntry();
    // Cleared for an entry by the user but not in retry, so reconnecting to the same server does
    // not repeat the remark about its case mapping.
    m_caseMappingSaid.clear();
    // Set before the checks, so that a refusal runs through end like a later failure and the state
    // goes from connecting back to disconnected.
    m_entry.setConnecting();
    const RoomPathResult parsed = parseRoomAddress(roomPath);
    const bool loginHere = m_login.belongsTo(parsed.path.host);
    // The login takes part in the checks only when it belongs to this host; elsewhere an empty one
    // stands in, and the pane is told below that the entry goes on without it.
    if (const std::optional<IrcEnd> refusal = m_entry.refusalOf(parsed, alias, key, loginHere ? m_login : IrcLogin{})) {
        end(*refusal);
        return false;
    }
    if (!m_login.isEmpty() && !loginHere)
        say(IrcPaneLine::info(m_login.host.isEmpty()
                                  ? tr("You enter %1 without logging in: the account %2 was given for no server.")
                                        .arg(parsed.path.host, m_login.account)
                                  : tr("You enter %1 without logging in: the account %2 is for %3 only.")
                                        .arg(parsed.path.host, m_login.account, m_login.host)));
    if (parsed.tlsByPort)
        say(IrcPaneLine::info(tr("Port %1 is the port for secure links, so the link to %2 is made secure.")
                                  .arg(parsed.path.port)
                                  .arg(parsed.path.host)));

    // Replaced only after the checks have passed, together with the alias and key in setRoom. A
    // refused address therefore leaves enterAgain with the room, alias and key of the last
    // accepted entry.
    m_roomPath = roomPath.trimmed();
    m_entry.setRoom(parsed.path, alias, key);
    openLink();
    // True means that the attempt was accepted, not that the room was reached; roomEntered or
    // ended tells the outcome.
    return true;
}

bool IrcSession::enterAgain()
{
    if (m_roomPath.isEmpty())
        return false;
    return enterRoom(m_roomPath, m_entry.alias(), m_entry.key());
}

void IrcSession::openLink()
{
    const RoomPath &path = m_entry.path();
    // Checked at every connection, not only at the user's entry: an account given while in a
    // plain room would otherwise leave in clear with the first retry after a lost link.
    // And only to the server it was given for: a login is never offered to another.
    const bool loginHere = m_login.belongsTo(path.host);
    if (loginHere && !IrcLogin::maySendPassword(path.host, path.tls)) {
        end(endOf(Irc::EndReason::LoginNeedsSecureLink));
        m_reconnect.stop();
        return;
    }
    // Topic and features belong to one connection. Without the reset, a retry would begin with the
    // nickname rules and limits announced on the old link.
    m_topic.clear();
    m_features.reset();
    m_entry.setLogin(loginHere ? m_login : IrcLogin{});
    // Login and time limit are set before the link opens, so linkUp finds the attempt ready. The
    // limit covers connecting too: with the default 120000 ms, two minutes for everything up to
    // the end of the name list.
    m_entry.startAttempt(m_timeouts.entryMs);
    say(IrcPaneLine::info(tr("Connecting to %1 on port %2%3...")
                              .arg(path.host)
                              .arg(path.port)
                              .arg(path.tls ? tr(" (secure)") : QString())));
    m_link.open(path.host, path.port, path.tls, m_timeouts);
}

void IrcSession::retry()
{
    // An entry by the user may have begun since the attempt was scheduled; that one wins. Room,
    // alias and key are those the entry still keeps.
    if (m_entry.phase() != Phase::Idle)
        return;
    m_entry.setConnecting();
    openLink();
}

void IrcSession::onEntered()
{
    // Told before roomEntered, because a handler may leave at once, and the stayEnded of that end
    // has to come after this call.
    m_reconnect.entered(m_timeouts.heldMs);
    emit roomEntered();
    // A handler may have left.
    if (isInRoom())
        m_gameData.askRoomModes();
}

bool IrcSession::cancelEntering()
{
    // While a retry is pending the phase is Idle and no stay exists, so stopping the wait is
    // enough and end is not called.
    if (m_reconnect.stop()) {
        say(IrcPaneLine::info(tr("You stopped trying to enter %1 again.").arg(channel())));
        return true;
    }
    const Phase phase = m_entry.phase();
    if (phase == Phase::Idle || phase == Phase::InRoom)
        return false;
    // QUIT goes out only once registration has begun. While still connecting the farewell is
    // empty, and the link just closes.
    end(endOf(Irc::EndReason::Cancelled),
        isRegistered() || phase == Phase::Registering ? quitLine() : QByteArray());
    return true;
}

bool IrcSession::exitRoom()
{
    if (!isInRoom())
        return cancelEntering();
    QByteArray farewell;
    // Pacing may still hold back lines the user has sent. They go in front of PART, since the
    // server could refuse channel messages after it: two waiting messages give message, message,
    // PART, QUIT in one farewell.
    for (const QByteArray &line : m_link.takeQueued())
        farewell += line;
    farewell += composeIrcLine(QStringLiteral("PART"), {channel()}).line;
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
        // Returns the server's own token, so "PING :abc" is answered with "PONG :abc". The urgent
        // priority keeps a queue of paced lines from delaying the answer until the server gives up
        // on us.
        m_link.send(QStringLiteral("PONG"), {}, m.params.isEmpty() ? QString() : m.params.last(),
                    IrcSendQueue::Priority::Urgent);
    } else if (command == u"PRIVMSG") {
        handleMessageOrNotice(m, false);
    } else if (command == u"NOTICE") {
        handleMessageOrNotice(m, true);
    } else if (command == u"JOIN" || command == u"PART" || command == u"QUIT" || command == u"KICK"
               || command == u"NICK" || command == u"MODE") {
        handleMemberLine(m);
    } else if (command == u"PONG") {
        m_gameData.handlePong(m);
    } else if (command == u"TOPIC") {
        handleTopic(m);
    } else if (command == u"ERROR") {
        // Uses endAndRetry, not end, so that scheduleAfter can still choose another attempt.
        endAndRetry(endOf(Irc::EndReason::ServerError, IrcFormatting::strip(m.param(0))));
    }
}

void IrcSession::handleNumeric(const IrcMessage &m)
{
    using namespace IrcNumeric;
    switch (m.numeric()) {
    case RplIsupport: {
        // Drops our nickname in front and the sentence at the end. From "anna", "CHANTYPES=#",
        // "NICKLEN=30", "are supported by this server" the two middle ones remain. A token cannot
        // contain a space, so a last parameter without one is kept as a token.
        QStringList tokens = m.params.mid(1);
        if (!tokens.isEmpty() && tokens.last().contains(u' '))
            tokens.removeLast();
        // The features are parsed before the roster and the netsplit watch are told, since both
        // read the same object.
        m_features.parse(tokens);
        m_roster.featuresChanged();
        m_netsplits.featuresChanged();
        const QString unknown = m_features.unknownCaseMapping();
        if (!unknown.isEmpty() && unknown != m_caseMappingSaid) {
            // Servers usually send several of these numerics, and the unknown mapping stays set
            // through them; remembering it keeps the remark to one.
            m_caseMappingSaid = unknown;
            say(IrcPaneLine::info(tr("The server compares nicknames by a rule this program does not know (%1); "
                                     "only the letters A to Z are taken as equal in either case.")
                                      .arg(IrcFormatting::strip(unknown).left(40))));
        }
        return;
    }
    case RplNoTopic:
        if (m_roster.isOurChannel(m.param(1)))
            m_topic.clear();
        return;
    case RplChannelModeIs:
        if (m_roster.isOurChannel(m.param(1))) {
            // Numerics carry our nickname first and the channel second, so the modes start at
            // index 2. They are stored during the entry as well, but game data follows them only
            // in the room.
            m_roomModes.setModes(m.params.mid(2));
            if (isInRoom())
                m_gameData.followRoomModes();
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
    // Asked before the commands, so that a refusal of game data is tied to that data and not taken
    // for the answer to something typed.
    if (m_gameData.handleRefusal(m))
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
        // Ends without scheduling a retry, so a kick never leads to automatic re-entry. The link
        // is still up, hence the QUIT as farewell.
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
    // Netsplit watch and nickname check both run before the roster handles the line, while a
    // member who quits is still listed.
    if (phase == Phase::InRoom)
        m_netsplits.handle(m);
    reclaimNick(m);
    const std::optional<IrcPaneLine> line = m_roster.handle(m);
    // Status changes during the name list are part of the entry, not news.
    if (line && (m.command != u"MODE" || phase == Phase::InRoom))
        emit paneLine(*line);
    // The phase is tested last on purpose: change() must record the modes during the name list
    // too, even though game data follows them only in the room.
    if (m.command == u"MODE" && m_roster.isOurChannel(m.param(0)) && m_roomModes.change(m.params.mid(1))
        && phase == Phase::InRoom)
        m_gameData.followRoomModes();
}

// Our own nickname came back to us with the old link: take it back once its holder is gone.
void IrcSession::reclaimNick(const IrcMessage &m)
{
    // Example: we wanted "anna" but are "anna_". When "anna" quits or changes nickname, we ask for
    // "anna". The last test prevents a request when the alias is already ours.
    const QString alias = m_entry.alias();
    if ((m.command == u"QUIT" || m.command == u"NICK") && isRegistered() && m_features.sameNick(m.nick, alias)
        && !m_roster.isOwnNick(alias))
        m_link.send(QStringLiteral("NICK"), {alias});
}

void IrcSession::handleTopic(const IrcMessage &m)
{
    if (!m_roster.isOurChannel(m.param(0)))
        return;
    // TOPIC has no nickname in front, unlike the numeric, so the channel is parameter 0 and the
    // text parameter 1. An empty text means the topic was removed.
    m_topic = m.param(1);
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::Topic;
    line.nick = m.nick;
    line.text = m_topic;
    line.own = m_roster.isOwnNick(m.nick);
    emit paneLine(line);
    if (isInRoom())
        emit topicChanged(m_topic);
}

// Whether a message or action from someone else reaches the pane: whispers unless refused, and
// the room's from the name list on.
bool IrcSession::isShown(bool toChannel) const
{
    if (!toChannel)
        return !m_refuseWhispers;
    const Phase phase = m_entry.phase();
    return phase == Phase::InRoom || phase == Phase::Listing;
}

void IrcSession::handleMessageOrNotice(const IrcMessage &m, bool notice)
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
            say(IrcPaneLine::info(IrcFormatting::strip(text)));
        return;
    }
    // Ignored members are dropped before the CTCP branch, so their game data and requests go
    // unanswered along with their messages.
    if ((!toChannel && !toUs) || m_roster.isOwnNick(m.nick) || m_roster.isIgnoredNick(m.nick))
        return;

    // Comes before isShown, so refusing whispers hides private text and actions but does not stop
    // private game data or CTCP answers.
    if (text.startsWith(Ctcp::kDelimiter)) {
        handleCtcp(m, text, toChannel, notice);
        return;
    }
    if (!isShown(toChannel))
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
    // The length test matters because a lone delimiter is both the first and the last character.
    // With 20 characters, the decoder gets the 18 between the delimiters.
    if (ctcp->command == QLatin1String(CtcpData::kCommand)) {
        // A value cut short by a server would still parse; only whole messages count.
        if (!isInRoom() || text.size() < 2 || !text.endsWith(Ctcp::kDelimiter))
            return;
        // Receivers know senders by participant id, so data from someone outside the roster cannot
        // be reported and is dropped.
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
        if (!isShown(toChannel))
            return;
        IrcPaneLine line;
        line.kind = toChannel ? IrcPaneLine::Kind::Action : IrcPaneLine::Kind::ActionIn;
        line.nick = m.nick;
        line.text = ctcp->params;
        emit paneLine(line);
        return;
    }
    // The responder also gets the length of the queue and the link's clock, and returns nothing
    // when no answer should go out. The answer is a NOTICE, which by IRC custom is not answered
    // automatically, so two clients cannot keep replying to each other.
    if (const std::optional<QString> answer = m_ctcp.answer(m.nick, *ctcp, m_link.queuedLines(), m_link.elapsedMs()))
        m_link.send(QStringLiteral("NOTICE"), {m.nick}, *answer);
}

bool IrcSession::setIgnored(qint32 participantId, bool ignored)
{
    const std::optional<Participant> p = m_roster.participant(participantId);
    if (!p || participantId == m_roster.ownId())
        return false;
    // Only a real change is told in the pane; repeating the current setting is silent but still
    // reaches the roster. We cannot ignore ourselves.
    if (p->ignored != ignored)
        say(IrcPaneLine::info(ignored ? tr("You now ignore %1.").arg(p->nick)
                                      : tr("You no longer ignore %1.").arg(p->nick)));
    return m_roster.setIgnored(participantId, ignored);
}
