/*
 * Checks each request against the room state and the line format, hands what passes to the link,
 * and reports most refusals through paneLine. Messages, actions and whispers meet in sendText(),
 * which cuts the text to fit textBudget() and echoes each piece once the link has taken it;
 * sendData() uses the same budget but does not split. A true result means the link took the lines,
 * not that the server accepted them: a later refusal arrives as a numeric in handleReply(). No
 * record of sent commands is kept here, so replies are worded from the numeric alone.
 */
#include "room/irc/irccommands.h"

#include "room/data/chatcodes.h"
#include "room/irc/ctcp.h"
#include "room/irc/ctcpdata.h"
#include "room/irc/ircentry.h"
#include "room/irc/ircformatting.h"
#include "room/irc/irclink.h"
#include "room/irc/ircmessage.h"
#include "room/irc/ircnumeric.h"
#include "room/irc/ircroster.h"
#include "room/irc/nickname.h"

namespace {

// Worst-case user and host parts of our own prefix before the server has shown it to us.
constexpr int kWorstUserLength = 10;
constexpr int kWorstHostLength = 63;

} // namespace

IrcCommands::IrcCommands(IrcLink &link, const IrcRoster &roster, const IrcEntry &entry, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_roster(roster)
    , m_entry(entry)
{
}

bool IrcCommands::inRoom() const
{
    return m_entry.isInRoom();
}

void IrcCommands::sayError(const QString &text)
{
    emit paneLine(IrcPaneLine::error(text));
}

// Bytes left for the text after the prefix the server puts in front when it passes the line on,
// which counts towards the limit for the receivers. Sizes are taken in UTF-8 because the limit is
// in bytes. With nick "anna", target "#room", user and host still unknown and a limit of 512, the
// prefix takes 81 and the command 15, so 512 - 2 - 81 - 15 = 414 remain. A very long target can
// make the result negative.
int IrcCommands::textBudget(const QString &target) const
{
    const int nick = m_roster.ownNick().toUtf8().size();
    const int user = m_entry.ownUser().isEmpty() ? kWorstUserLength : m_entry.ownUser().toUtf8().size();
    const int host = m_entry.ownHost().isEmpty() ? kWorstHostLength : m_entry.ownHost().toUtf8().size();
    // ":nick!user@host PRIVMSG target :text\r\n"
    const int prefix = 1 + nick + 1 + user + 1 + host + 1;
    const int command = QByteArrayLiteral("PRIVMSG ").size() + target.toUtf8().size() + 2;
    return IrcLimits::kMaxLineBytes - 2 - prefix - command;
}

bool IrcCommands::setTopic(const QString &topic)
{
    if (!inRoom()) {
        sayError(tr("You are not in a room, so the topic was not set."));
        return false;
    }
    const QString channel = m_roster.channel();
    if (containsLineBreakOrNul(topic)) {
        sayError(tr("The topic holds a line break or NUL character and was not set."));
        return false;
    }
    // The line is composed once just to learn whether it fits, so that the user hears the reason;
    // a topic is not split as messages are.
    if (composeIrcLine(QStringLiteral("TOPIC"), {channel}, topic).status == IrcComposeStatus::TooLong) {
        sayError(tr("The topic is too long for the server and was not set."));
        return false;
    }
    return m_link.send(QStringLiteral("TOPIC"), {channel}, topic);
}

bool IrcCommands::setRoomModes(const QStringList &arguments)
{
    if (!inRoom())
        return false;
    QStringList modes = arguments;
    // A first argument without a sign is taken as the target: "#room -C" loses its first word,
    // "-C" stays whole, and another room's name is refused. The room's own name is put back when
    // the line is sent.
    if (!modes.isEmpty() && !modes.first().startsWith(u'+') && !modes.first().startsWith(u'-')) {
        if (!m_roster.isOurChannel(modes.first())) {
            sayError(tr("Only the modes of %1 can be changed here.").arg(m_roster.channel()));
            return false;
        }
        modes.removeFirst();
    }
    if (modes.isEmpty()) {
        sayError(tr("Type /mode %1 followed by the modes, e.g. -C.").arg(m_roster.channel()));
        return false;
    }
    // A leading colon starts the last parameter of an IRC line, so ":x" followed by "y" would
    // reach the server as the single argument "x y".
    for (const QString &argument : modes) {
        if (containsLineBreakOrNul(argument) || argument.startsWith(u':'))
            return false;
    }
    return m_link.send(QStringLiteral("MODE"), QStringList{m_roster.channel()} + modes);
}

// Needs a registered connection but no room, unlike the other commands. The name comes later,
// through handleReply().
bool IrcCommands::requestRealName(const QString &nick)
{
    if (!m_entry.isRegistered()) {
        sayError(tr("You are not connected to a server, so the real name of %1 was not asked for.").arg(IrcPaneLine::quoted(nick)));
        return false;
    }
    if (!Nickname::isValid(nick)) {
        sayError(tr("%1 is not a valid nickname.").arg(IrcPaneLine::quoted(nick)));
        return false;
    }
    return m_link.send(QStringLiteral("WHOIS"), {nick});
}

bool IrcCommands::sendData(qint32 recipient, const DataValue &value)
{
    if (!inRoom()) {
        sayError(tr("You are not in a room, so game data was not sent."));
        return false;
    }
    const bool toRoom = recipient == ParticipantRef::WholeRoom;
    QString target = m_roster.channel();
    if (!toRoom) {
        const std::optional<IrcRoster::Participant> p = m_roster.participant(recipient);
        // The recipient may have left since the caller picked the id, and our own id is no target
        // either.
        if (!p || p->id == m_roster.ownId()) {
            sayError(tr("Game data for a participant who is not in the room was not sent."));
            return false;
        }
        target = p->nick;
    }
    const CtcpData::EncodeResult encoded = CtcpData::encode(value);
    if (encoded.status != CtcpData::Status::Ok) {
        sayError(tr("Game data that cannot be written for the server was not sent."));
        return false;
    }
    const QString text = Ctcp::compose(encoded.body);
    // A value cut in two could not be decoded, so it goes in one line or not at all. The CTCP
    // delimiters are already part of the measured text.
    if (text.toUtf8().size() > textBudget(target)) {
        sayError(tr("Game data too long for one line to %1 was not sent.").arg(target));
        return false;
    }
    // Data for the whole room (our moves) goes before what waits for one member (answers to a
    // flood of requests) and before chat text.
    return m_link.send(QStringLiteral("PRIVMSG"), {target}, text,
                       toRoom ? IrcSendQueue::Priority::High : IrcSendQueue::Priority::Normal);
}

// The channel is read before the room check, but sendText() refuses before using it when we are in
// no room.
bool IrcCommands::sendMessage(const QString &text)
{
    return sendText(m_roster.channel(), text, false);
}

bool IrcCommands::sendAction(const QString &text)
{
    return sendText(m_roster.channel(), text, true);
}

bool IrcCommands::sendWhisper(const QString &nick, const QString &text)
{
    // sendText() checks this again; testing here first lets the error speak of a whisper. The nick
    // need not be in the roster: if nobody has it, the server's answer is shown by handleReply().
    if (!inRoom()) {
        sayError(tr("You are not in a room, so the whisper was not sent."));
        return false;
    }
    if (containsLineBreakOrNul(nick) || !Nickname::isValid(nick)) {
        sayError(tr("%1 is not a valid nickname.").arg(IrcPaneLine::quoted(nick)));
        return false;
    }
    return sendText(nick, text, false);
}

bool IrcCommands::sendText(const QString &target, const QString &text, bool action)
{
    if (!inRoom()) {
        sayError(tr("You are not in a room, so the message was not sent."));
        return false;
    }
    if (containsLineBreakOrNul(text)) {
        sayError(tr("The message holds a line break or NUL character and was not sent."));
        return false;
    }
    if (text.isEmpty()) {
        sayError(tr("An empty message was not sent."));
        return false;
    }
    if (text.contains(Ctcp::kDelimiter)) {
        sayError(tr("The message holds the character U+0001, which marks client commands, and was not sent."));
        return false;
    }
    // Each piece of an action is wrapped on its own, so each pays for the wrapping: two
    // delimiters, "ACTION" and a space make 9. The sample letter makes compose() write the space
    // and is then subtracted.
    const int overhead = action ? Ctcp::compose(QStringLiteral("ACTION"), QStringLiteral("x")).size() - 1 : 0;
    const QStringList pieces = IrcFormatting::split(text, textBudget(target) - overhead);
    if (pieces.isEmpty()) {
        sayError(tr("The message could not be cut into lines for the server and was not sent."));
        return false;
    }
    // Room for all pieces is checked before the first is queued, so a full queue does not cut a
    // message short: with one place free, a message of two pieces is refused whole.
    if (m_link.queuedLines() + pieces.size() > IrcSendQueue::kMaxLines) {
        sayError(tr("Too many lines wait to leave, so the message was not sent."));
        return false;
    }
    const bool toChannel = m_roster.isOurChannel(target);
    for (const QString &piece : pieces) {
        if (!m_link.send(QStringLiteral("PRIVMSG"), {target},
                         action ? Ctcp::compose(QStringLiteral("ACTION"), piece) : piece))
            return false;
        // A server does not normally send our own PRIVMSG back, so the pane gets its copy here. If
        // a later piece fails, the earlier ones are already queued and shown although the result
        // is false.
        IrcPaneLine line;
        line.kind = toChannel ? (action ? IrcPaneLine::Kind::Action : IrcPaneLine::Kind::Message)
                              : IrcPaneLine::Kind::WhisperOut;
        line.nick = m_roster.ownNick();
        line.other = target;
        line.text = piece;
        line.own = true;
        emit paneLine(line);
    }
    return true;
}

bool IrcCommands::handleReply(const IrcMessage &m)
{
    using namespace IrcNumeric;
    const int n = m.numeric();
    const QString serverText = IrcFormatting::strip(m.params.isEmpty() ? QString() : m.params.last());
    switch (n) {
    case RplWhoisUser: // nick user host * :real name
        // Parameter 0 of a numeric is our own nick, so the person asked about is parameter 1 and
        // the real name parameter 5. A shorter reply is still claimed but shows nothing.
        if (m.params.size() >= 6) {
            emit paneLine(IrcPaneLine::info(
                tr("The real name of %1 is %2.").arg(m.param(1), IrcPaneLine::quoted(IrcFormatting::strip(m.param(5))))));
            // The signal carries the name as the server sent it; only the pane line has its
            // formatting stripped.
            emit realNameReceived(m.param(1), m.param(5));
        }
        return true;
    case ErrNoSuchNick:
        sayError(tr("There is no one named %1 on the server.").arg(m.param(1)));
        return true;
    case ErrCannotSendToChan:
        sayError(tr("The server did not pass your message on to %1: %2").arg(m.param(1), serverText));
        return true;
    case ErrChanOpPrivsNeeded:
        sayError(tr("The server refused: only an operator of %1 may do that.").arg(m.param(1)));
        return true;
    default:
        break;
    }
    // Outside a room, other errors are left to the caller, as is an unknown command at any time.
    if (inRoom() && isError(n) && n != ErrUnknownCommand) {
        sayError(tr("The server said: %1").arg(serverText));
        return true;
    }
    return false;
}
