/*
 * Turns one typed line into a command value and carries out nothing itself: parse either picks an
 * action or returns a note saying why not. Plain text becomes a message, and a word after a single
 * slash is matched in lower case, falling through to a refusal when nothing fits.
 */
#include "room/irc/ircslashcommand.h"

#include "room/irc/ircroommodes.h"

namespace {

IrcSlashCommand refuse(const QString &note)
{
    // The action keeps its default; only the note is filled.
    IrcSlashCommand command;
    command.note = note;
    return command;
}

IrcSlashCommand act(IrcSlashCommand::Action action, const QString &text = {}, const QString &nick = {})
{
    IrcSlashCommand command;
    command.action = action;
    command.text = text;
    command.nick = nick;
    return command;
}

} // namespace

IrcSlashCommand IrcSlashCommand::parse(const QString &input, bool inRoom, const QString &channel)
{
    const QString notInRoom = tr("You are not in a room.");
    if (!input.startsWith(u'/') || input.startsWith(QStringLiteral("//"))) {
        if (!inRoom)
            return refuse(tr("You are not in a room, so the message was not sent."));
        // A doubled slash loses one: "//shrug" is sent as "/shrug".
        return act(Action::SendMessage, input.startsWith(QStringLiteral("//")) ? input.mid(1) : input);
    }
    const qsizetype space = input.indexOf(u' ');
    // For "/me waves" the space is at 3, so two characters from index 1 give "me". Without a
    // space, -1 takes everything after the slash.
    const QString command = input.mid(1, space < 0 ? -1 : space - 1).toLower();
    const QString rest = space < 0 ? QString() : input.mid(space + 1);
    if (command == u"me") {
        // Checked before the room, so usage is explained outside one too.
        if (rest.trimmed().isEmpty())
            return refuse(tr("Type /me followed by what you do."));
        return inRoom ? act(Action::SendAction, rest) : refuse(notInRoom);
    }
    if (command == u"msg") {
        const qsizetype gap = rest.indexOf(u' ');
        // Without a gap, left(-1) returns the whole rest, and the empty text is refused below. A
        // second space after "/msg" puts the gap at 0, which leaves the nickname empty and is
        // refused as well.
        const QString nick = rest.left(gap);
        const QString text = gap < 0 ? QString() : rest.mid(gap + 1);
        if (nick.isEmpty() || text.trimmed().isEmpty())
            return refuse(tr("Type /msg, a nickname and the text to whisper."));
        return inRoom ? act(Action::SendWhisper, text, nick) : refuse(notInRoom);
    }
    if (command == u"mode") {
        if (!inRoom)
            return refuse(notInRoom);
        IrcSlashCommand modes = act(Action::SetRoomModes);
        // Extra spaces yield no empty arguments; a bare "/mode" gives an empty list.
        modes.modes = rest.split(u' ', Qt::SkipEmptyParts);
        return modes;
    }
    if (command == u"login")
        return act(Action::AskForLogin);
    if (command == u"logout") {
        IrcSlashCommand logout = act(Action::Logout);
        logout.note = tr("No account will be logged in to from the next entry on.");
        return logout;
    }
    if (command == u"help") {
        IrcSlashCommand help = act(Action::Tell);
        help.note = tr("Enter sends to the room. /me text: an action. /msg nick text: a whisper. "
                       "/mode %1 %2: lets game data through, for an operator of the room. /login: log in to an "
                       "account from the next entry on. "
                       "//text: a message that starts with a slash.")
                        .arg(channel.isEmpty() ? QStringLiteral("#room") : channel,
                             IrcRoomModes::lifting(IrcRoomModes::NoCtcp));
        return help;
    }
    if (command == u"join" || command == u"part" || command == u"leave" || command == u"quit"
        || command == u"connect" || command == u"server" || command == u"nick")
        return refuse(tr("Use the room buttons to enter or leave a room and to choose your alias."));
    return refuse(tr("/%1 is not available here; type /help for what is.").arg(command));
}
