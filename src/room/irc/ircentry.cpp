/*
 * Walks one connection attempt from link-up to being in the room by reacting to server lines.
 * Messages come in through handle() and, for refused joins, handleRefusal(); lines go out through
 * the link, and the phase decides which messages count. Three single-shot timers cover a server
 * that stays silent. setRoom() has to come before startAttempt(), which copies the channel and
 * alias into the roster, and setConnecting() before linkUp(). A failure is only announced: the
 * phase stays as it is until stop() is called.
 */
#include "room/irc/ircentry.h"

#include "room/irc/ircformatting.h"
#include "room/irc/irclink.h"
#include "room/irc/ircmessage.h"
#include "room/irc/ircnumeric.h"
#include "room/irc/ircroster.h"
#include "room/irc/ircserverfeatures.h"
#include "room/irc/nickname.h"

namespace {

constexpr auto kUserName = "tessarin";
// A server that sends no end of MOTD after its welcome is sent the JOIN after this long.
constexpr int kJoinFallbackMs = 3000;
// From AUTHENTICATE PLAIN to the server's verdict.
constexpr int kLoginMs = 30000;
// A server offers many capabilities; more than this many are not kept.
constexpr int kMaxOfferedCaps = 200;

// "sasl=PLAIN,EXTERNAL" gives "sasl"; a capability without a value comes back whole.
QString capName(const QString &cap)
{
    return cap.section(u'=', 0, 0);
}

} // namespace

IrcEntry::IrcEntry(IrcLink &link, IrcRoster &roster, const IrcServerFeatures &features, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_roster(roster)
    , m_features(features)
{
    m_entryTimer.setSingleShot(true);
    m_joinTimer.setSingleShot(true);
    connect(&m_joinTimer, &QTimer::timeout, this, &IrcEntry::sendJoin);
    connect(&m_entryTimer, &QTimer::timeout, this, [this] { fail(Irc::EndReason::EntryTooLong, false); });
    m_loginTimer.setSingleShot(true);
    connect(&m_loginTimer, &QTimer::timeout, this, [this] { fail(Irc::EndReason::LoginTimedOut, true); });
}

bool IrcEntry::isRegistered() const
{
    // True from the welcome on. sendComposed() passes this on as sayQuit when a line cannot be
    // sent.
    return m_phase == Phase::Joining || m_phase == Phase::Listing || m_phase == Phase::InRoom;
}

void IrcEntry::setPhase(Phase phase)
{
    // Setting the phase it already has emits nothing. Otherwise the field is written before the
    // signal, so handlers read the new phase, and one of them may change it again before emit
    // returns.
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
}

void IrcEntry::setConnecting()
{
    setPhase(Phase::Connecting);
}

void IrcEntry::setRoom(const RoomPath &path, const QString &alias, const QString &key)
{
    m_path = path;
    m_alias = alias;
    m_key = key;
}

void IrcEntry::startAttempt(int entryMs)
{
    // 0 stands for the alias itself; the alternatives count from 1.
    m_nickAttempt = 0;
    m_ownUser.clear();
    m_ownHost.clear();
    m_loggedInAccount.clear();
    m_offeredCaps.clear();
    m_capOpen = false;
    m_roster.setChannel(m_path.channel);
    m_roster.setOwnNick(m_alias);
    m_roster.clear();
    m_entryTimer.start(entryMs);
}

void IrcEntry::stop()
{
    // The room, alias, key and login are left alone, so that startAttempt() can run again without
    // setRoom().
    m_entryTimer.stop();
    m_joinTimer.stop();
    m_loginTimer.stop();
    m_capOpen = false;
    setPhase(Phase::Idle);
}

void IrcEntry::fail(Irc::EndReason reason, bool sayQuit, const QString &text)
{
    IrcEnd end;
    end.reason = reason;
    end.host = m_path.host;
    end.port = m_path.port;
    end.channel = m_path.channel;
    // The alias the user chose, even when an alternative was being tried.
    end.nick = m_alias;
    end.text = text;
    // A login that has already failed must not be reported a second time by its time-out.
    m_loginTimer.stop();
    emit failed(end, sayQuit);
}

bool IrcEntry::setRealName(const QString &realName)
{
    // Composes a trial USER line to find out whether the name fits. An empty name needs no trial,
    // because the alias takes its place.
    if (!realName.isEmpty() && userLine(realName).status != IrcComposeStatus::Ok)
        return false;
    m_realName = realName;
    return true;
}

IrcComposeResult IrcEntry::userLine(const QString &realName)
{
    return composeIrcLine(QStringLiteral("USER"), {QString::fromLatin1(kUserName), QStringLiteral("0"), QStringLiteral("*")},
                          realName);
}

IrcComposeResult IrcEntry::joinLine(const QString &channel, const QString &key)
{
    // An empty key is left out altogether, so JOIN then carries the channel alone.
    return composeIrcLine(QStringLiteral("JOIN"), key.isEmpty() ? QStringList{channel} : QStringList{channel, key});
}

std::optional<Irc::EndReason> IrcEntry::lineProblem(const QString &channel, const QString &alias,
                                                    const QString &key) const
{
    // Composes the same lines as linkUp() and sendJoin(), with the same fallback from real name to
    // alias, so a length problem shows before connecting.
    if (joinLine(channel, key).status != IrcComposeStatus::Ok)
        return Irc::EndReason::KeyTooLong;
    if (userLine(m_realName.isEmpty() ? alias : m_realName).status != IrcComposeStatus::Ok)
        return Irc::EndReason::RealNameTooLong;
    return std::nullopt;
}

std::optional<IrcEnd> IrcEntry::refusalOf(const RoomPathResult &path, const QString &alias, const QString &key,
                                          const IrcLogin &login) const
{
    IrcEnd refusal;
    refusal.channel = path.path.channel;
    // The first failing check decides the reason. The path comes first because the later checks
    // use its host and channel.
    if (path.status != RoomPathStatus::Ok) {
        refusal.reason = Irc::EndReason::RoomPathInvalid;
        refusal.pathStatus = path.status;
    } else if (containsLineBreakOrNul(alias)) {
        refusal.reason = Irc::EndReason::AliasHasLineBreak;
    } else if (!Nickname::isValid(alias)) {
        refusal.reason = Irc::EndReason::AliasInvalid;
        // Only this branch repeats the alias in the report; one with a line break or NUL was
        // caught above and is reported without its text.
        refusal.nick = alias;
    } else if (containsLineBreakOrNul(key) || key.contains(u' ') || key.contains(u',')
               || key.startsWith(u':')) {
        // In a JOIN a space ends the parameter, a comma separates keys and a leading colon starts
        // the trailing parameter, so a key with one of these would be read as something else.
        refusal.reason = Irc::EndReason::KeyInvalid;
    } else if (!login.isEmpty() && !IrcLogin::maySendPassword(path.path.host, path.path.tls)) {
        refusal.reason = Irc::EndReason::LoginNeedsSecureLink;
        refusal.host = path.path.host;
    } else if (const std::optional<Irc::EndReason> problem = lineProblem(path.path.channel, alias, key)) {
        refusal.reason = *problem;
    } else {
        return std::nullopt;
    }
    return refusal;
}

// A line of the entry that cannot leave ends the entry at once rather than by its time-out.
bool IrcEntry::sendComposed(const IrcComposeResult &line, const QString &command)
{
    // The link sees the line only if it was composed successfully; a refusal by the link ends the
    // entry in the same way.
    if (line.status == IrcComposeStatus::Ok && m_link.sendComposed(line.line))
        return true;
    fail(Irc::EndReason::LineRefused, isRegistered(), command);
    return false;
}

void IrcEntry::linkUp()
{
    // A link that comes up after stop() finds the phase Idle and sends nothing.
    if (m_phase != Phase::Connecting)
        return;
    setPhase(Phase::Registering);
    // Negotiated only for a login: every line before the JOIN delays the first moves.
    if (!m_login.isEmpty()) {
        // handleCap() ignores the server's LS lines unless this is set.
        m_capOpen = true;
        m_link.send(QStringLiteral("CAP"), {QStringLiteral("LS"), QStringLiteral("302")});
    }
    // USER goes only if NICK went; otherwise failed() has already been emitted and a second
    // failing line would emit it again.
    if (sendComposed(composeIrcLine(QStringLiteral("NICK"), {m_roster.ownNick()}), QStringLiteral("NICK")))
        sendComposed(userLine(m_realName.isEmpty() ? m_alias : m_realName), QStringLiteral("USER"));
}

bool IrcEntry::handle(const IrcMessage &m)
{
    using namespace IrcNumeric;
    if (m.command == u"JOIN") {
        // Joins by others, or to other channels, are left to the caller. Our nick is the roster's,
        // which may be an alternative rather than the alias.
        if (!m_roster.isOurChannel(m.param(0)) || !m_roster.isOwnNick(m.nick))
            return false;
        handleOwnJoin(m);
        return true;
    }
    const int n = m.numeric();
    // Login messages are tried first; what they do not claim, such as the welcome or a refused
    // nickname, goes on to the switch below.
    if (m_phase == Phase::Registering && handleRegistration(m))
        return true;
    if (m_phase == Phase::Registering) {
        switch (n) {
        case RplWelcome:
            if (!m_login.isEmpty() && m_loggedInAccount.isEmpty()) {
                // Welcomed without the login: the server took no part in it.
                fail(Irc::EndReason::LoginNotOffered, true);
                return true;
            }
            handleWelcome(m);
            return true;
        case ErrErroneousNickname:
        case ErrNicknameInUse:
        case ErrNickCollision:
        case ErrUnavailResource:
            handleNickRefused(n);
            return true;
        case ErrPasswdMismatch:
            fail(Irc::EndReason::PasswordNeeded, false);
            return true;
        case ErrYoureBannedCreep:
            fail(Irc::EndReason::BannedFromServer, false);
            return true;
        default:
            break;
        }
    }
    switch (n) {
    case RplEndOfMotd:
    case ErrNoMotd:
        // A running join timer means the welcome is still in progress. An end of MOTD at another
        // time, say one asked for later in the room, is consumed without sending a second JOIN.
        if (m_joinTimer.isActive())
            sendJoin();
        return true;
    case RplNamReply:
        // Outside Listing the names are consumed but leave the roster unchanged.
        if (m_phase == Phase::Listing)
            m_roster.handle(m);
        return true;
    case RplEndOfNames:
        // The end of another channel's list does not complete the entry.
        if (m_phase == Phase::Listing && m_roster.isOurChannel(m.param(1)))
            enterInRoom();
        return true;
    default:
        return false;
    }
}

// CAP, AUTHENTICATE and the SASL numerics; true when m was one of them.
bool IrcEntry::handleRegistration(const IrcMessage &m)
{
    using namespace IrcNumeric;
    using R = Irc::EndReason;
    if (m.command == u"CAP") {
        handleCap(m);
        return true;
    }
    if (m.command == u"AUTHENTICATE") {
        // The running login timer shows that we asked for PLAIN and have no verdict yet, so an
        // unprompted "+" gets no password. The host is compared once more right before the
        // password leaves.
        if (m.param(0) == u"+" && m_loginTimer.isActive() && m_login.belongsTo(m_path.host)) {
            for (const QByteArray &chunk : m_login.plainChunks())
                m_link.send(QStringLiteral("AUTHENTICATE"), {QString::fromLatin1(chunk)}, std::nullopt,
                            IrcSendQueue::Priority::Urgent);
        }
        return true;
    }
    switch (m.numeric()) {
    case ErrUnknownCommand:
        // A server without capability negotiation; it welcomes us without it.
        if (m.param(1) != u"CAP")
            return false;
        // Cleared without a CAP END, which this server would not know either.
        m_capOpen = false;
        if (!m_login.isEmpty())
            fail(R::LoginNotOffered, true);
        return true;
    case RplLoggedIn:
        // The parameters are our nick, our full mask, then the account.
        m_loggedInAccount = m.param(2);
        return true;
    case RplSaslSuccess: {
        m_loginTimer.stop();
        // Some servers may confirm the login without naming the account. The one we asked for is
        // filled in, since an empty account at the welcome counts as a login that never took
        // place.
        if (m_loggedInAccount.isEmpty())
            m_loggedInAccount = m_login.account;
        emit paneLine(IrcPaneLine::info(tr("You are logged in to the account %1.").arg(m_loggedInAccount)));
        endCapabilities();
        return true;
    }
    case RplSaslMechs:
        // The mechanisms the server knows, after a failure or before it: without PLAIN no
        // password can work.
        if (!m.param(1).split(u',').contains(QStringLiteral("PLAIN"), Qt::CaseInsensitive))
            fail(R::LoginNotOffered, true);
        return true;
    case ErrNickLocked:
    case ErrSaslFail:
    case ErrSaslTooLong:
        fail(R::LoginFailed, true, m_login.account);
        return true;
    case ErrSaslAborted:
        fail(R::LoginNotOffered, true);
        return true;
    case ErrSaslAlready:
        endCapabilities();
        return true;
    default:
        return false;
    }
}

// :server CAP <nick> <subcommand> [*] :<capabilities>
void IrcEntry::handleCap(const IrcMessage &m)
{
    const QString sub = m.param(1).toUpper();
    // The list is the last parameter, and only when there are more than two; "CAP * LS" alone
    // gives an empty list instead of taking "LS" for a capability.
    const QStringList caps = m.params.size() > 2 ? m.params.last().split(u' ', Qt::SkipEmptyParts) : QStringList();
    if (sub == u"LS") {
        if (!m_capOpen)
            return;
        for (const QString &cap : caps) {
            // Surplus capabilities are dropped silently and the negotiation goes on.
            if (m_offeredCaps.size() < kMaxOfferedCaps)
                m_offeredCaps.append(cap);
        }
        // "CAP * LS * :..." says that more lines follow.
        if (m.params.size() > 3 && m.param(2) == u"*")
            return;
        requestCapabilities();
    } else if (sub == u"ACK") {
        bool sasl = false;
        for (const QString &cap : caps)
            sasl = sasl || capName(cap) == u"sasl";
        if (sasl && !m_login.isEmpty()) {
            // The timer starts before the request because the server's "+" is answered only while
            // it runs. CAP END is held back until the verdict, and with it the welcome.
            m_loginTimer.start(kLoginMs);
            m_link.send(QStringLiteral("AUTHENTICATE"), {QStringLiteral("PLAIN")});
            return;
        }
        endCapabilities();
    } else if (sub == u"NAK") {
        // A NAK turns down the whole request, so with a login sasl was refused too.
        if (!m_login.isEmpty())
            fail(Irc::EndReason::LoginNotOffered, true);
        else
            endCapabilities();
    }
}

void IrcEntry::requestCapabilities()
{
    QStringList wanted;
    bool sasl = false;
    bool plain = false;
    for (const QString &cap : m_offeredCaps) {
        const QString name = capName(cap);
        if (name == u"multi-prefix" && !wanted.contains(name))
            wanted.append(name);
        if (name == u"sasl") {
            sasl = true;
            // "sasl=PLAIN,EXTERNAL" names the mechanisms; a bare "sasl" leaves them open.
            const QString mechanisms = cap.section(u'=', 1);
            // "sasl=EXTERNAL" leaves plain false and ends a login below; "sasl=external,plain"
            // passes, as case is ignored.
            plain = mechanisms.isEmpty() || mechanisms.split(u',').contains(QStringLiteral("PLAIN"), Qt::CaseInsensitive);
        }
    }
    if (!m_login.isEmpty()) {
        if (!sasl || !plain) {
            fail(Irc::EndReason::LoginNotOffered, true);
            return;
        }
        // Requested by bare name, without the mechanism list it was offered with.
        wanted.append(QStringLiteral("sasl"));
    }
    if (wanted.isEmpty()) {
        endCapabilities();
        return;
    }
    m_link.send(QStringLiteral("CAP"), {QStringLiteral("REQ")}, wanted.join(u' '));
}

void IrcEntry::endCapabilities()
{
    // CAP END goes out at most once for each negotiation opened, whichever path gets here first.
    if (!m_capOpen)
        return;
    m_capOpen = false;
    m_link.send(QStringLiteral("CAP"), {QStringLiteral("END")});
}

void IrcEntry::handleWelcome(const IrcMessage &m)
{
    // The first parameter is the nick we now have.
    if (!m.param(0).isEmpty())
        m_roster.setOwnNick(m.param(0));
    // The roster has the server's version of our nick by now, so handlers of the phase change see
    // it, and our own JOIN will be recognised by it.
    setPhase(Phase::Joining);
    if (m_roster.ownNick() != m_alias) {
        emit paneLine(IrcPaneLine::info(tr("The server knows you as %1.").arg(m_roster.ownNick())));
    }
    // The JOIN waits for the end of the welcome, so that the server's ISUPPORT is known.
    m_joinTimer.start(kJoinFallbackMs);
}

void IrcEntry::handleNickRefused(int numeric)
{
    // A malformed nickname on the first try means the alias itself is unacceptable, so
    // alternatives built from it are not tried. Later on, the same numeric just moves to the next
    // alternative.
    if (numeric == IrcNumeric::ErrErroneousNickname && m_nickAttempt == 0) {
        fail(Irc::EndReason::NickRefused, false);
        return;
    }
    // If kAlternatives were 3, the alternatives 1, 2 and 3 would be tried, and the refusal of the
    // third would make the count 4 and end the entry.
    if (++m_nickAttempt > Nickname::kAlternatives) {
        fail(Irc::EndReason::NicksTaken, false);
        return;
    }
    // Built from the alias each time, not from the alternative just refused.
    m_roster.setOwnNick(Nickname::alternative(m_alias, m_nickAttempt));
    m_link.send(QStringLiteral("NICK"), {m_roster.ownNick()});
}

void IrcEntry::sendJoin()
{
    // Called by the timer or by the end of the MOTD, whichever comes first; stopping the timer
    // keeps the other from sending JOIN again.
    m_joinTimer.stop();
    if (m_phase != Phase::Joining)
        return;
    // "#room" needs '#' among the channel types the server announced. The channel must not be
    // empty here, as its first character is read.
    if (!m_features.channelTypes().contains(m_path.channel.at(0))) {
        fail(Irc::EndReason::NoSuchRoomPrefix, true);
        return;
    }
    sendComposed(joinLine(m_path.channel, m_key), QStringLiteral("JOIN"));
}

void IrcEntry::handleOwnJoin(const IrcMessage &m)
{
    // A repeated JOIN of ours must not empty a roster that is already filling or filled.
    if (m_phase != Phase::Joining)
        return;
    m_ownUser = m.user;
    m_ownHost = m.host;
    setPhase(Phase::Listing);
    // The name list that follows is gathered into an empty roster.
    m_roster.clear();
    emit joined();
}

void IrcEntry::enterInRoom()
{
    // Done before the phase change, so that handlers of InRoom find us in the roster even if the
    // name list left us out.
    m_roster.addSelfIfMissing();
    m_entryTimer.stop();
    setPhase(Phase::InRoom);
    if (m_phase != Phase::InRoom)
        return; // a handler of the phase change left the room again
    emit paneLine(IrcPaneLine::info(tr("You are in %1 as %2.").arg(m_path.channel, m_roster.ownNick())));
    emit entered();
}

bool IrcEntry::handleRefusal(const IrcMessage &m)
{
    using namespace IrcNumeric;
    using R = Irc::EndReason;
    const int n = m.numeric();
    // A refusal normally names the channel in its second parameter. Two numerics count without
    // that match; ErrUnavailResource is among them and ends up in the default branch, while during
    // registration handle() takes it as a refused nickname.
    if ((m_phase != Phase::Joining && m_phase != Phase::Listing) || !isError(n)
        || !(m_roster.isOurChannel(m.param(1)) || n == ErrTooManyChannels || n == ErrUnavailResource))
        return false;
    switch (n) {
    case ErrChannelIsFull: fail(R::RoomFull, true); break;
    case ErrInviteOnlyChan: fail(R::InviteOnly, true); break;
    case ErrBannedFromChan: fail(R::BannedFromRoom, true); break;
    case ErrBadChannelKey: fail(R::RoomKeyWrong, true); break;
    case ErrNeedReggedNick: fail(R::RegisteredNickNeeded, true); break;
    case ErrNoSuchChannel: fail(R::NoSuchRoom, true); break;
    case ErrTooManyChannels: fail(R::TooManyRooms, true); break;
    case ErrBadChanMask:
    case ErrBadChanName: fail(R::RoomNameRefused, true); break;
    default:
        // The server's own words are passed on, without their formatting codes.
        fail(R::JoinRefused, true, IrcFormatting::strip(m.params.isEmpty() ? QString() : m.params.last()));
        break;
    }
    return true;
}
