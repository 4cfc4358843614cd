/*
 * Turns a received line into an IrcMessage and builds lines to send, both under the limits in
 * IrcLimits. Parsing moves one position through the line, past tags, prefix, command and
 * parameters in that order, and stops at the first part that breaks the grammar with a status
 * naming it. The message may then be partly filled, so the status has to be checked first.
 * Composing refuses whatever would read back as a different line.
 */
#include "room/irc/ircmessage.h"

#include <algorithm>

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Tag values escape ';', ' ', '\', CR and LF (IRCv3 message-tags, "Escaping values").
QString unescapeTagValue(const QByteArray &raw)
{
    QByteArray out;
    out.reserve(raw.size());
    // One pass, so that a character made by an escape is not read again: an escaped backslash
    // followed by "s" stays a backslash and an "s", and does not become a space.
    for (int i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c != '\\') {
            out.append(c);
            continue;
        }
        if (++i == raw.size())
            break; // a lone trailing backslash is dropped
        switch (raw.at(i)) {
        case ':': out.append(';'); break;
        case 's': out.append(' '); break;
        case 'r': out.append('\r'); break;
        case 'n': out.append('\n'); break;
        default: out.append(raw.at(i)); break; // "\\" and any other escaped character
        }
    }
    return QString::fromUtf8(out);
}

// tags = tag *( ";" tag ); tag = key [ "=" value ]; key holds no '=', ';' or space.
// Empty tags (";;") are skipped.
bool parseTags(const QByteArray &section, QHash<QString, QString> &tags)
{
    if (section.isEmpty())
        return false;
    for (const QByteArray &tag : section.split(';')) {
        if (tag.isEmpty())
            continue;
        const int eq = tag.indexOf('=');
        const QByteArray key = eq < 0 ? tag : tag.left(eq);
        if (key.isEmpty() || key == "+")
            return false;
        // A later tag with the same key replaces the earlier one. A tag without "=" is kept, with
        // an empty value.
        tags.insert(QString::fromUtf8(key), eq < 0 ? QString() : unescapeTagValue(tag.mid(eq + 1)));
    }
    return true;
}

// prefix = name [ "!" user ] [ "@" host ]
bool splitPrefix(QByteArrayView prefix, IrcMessage &m)
{
    // The host is cut off first, so a "!" after the "@" stays part of the host. "ann!a@h" gives
    // ann, a and h; "ann@h" leaves the user empty. Nothing is stored in m until the name is known
    // not to be empty.
    const qsizetype at = prefix.indexOf('@');
    const QByteArrayView beforeHost = at < 0 ? prefix : prefix.first(at);
    const qsizetype bang = beforeHost.indexOf('!');
    const QByteArrayView name = bang < 0 ? beforeHost : beforeHost.first(bang);
    if (name.isEmpty())
        return false;
    m.prefix = QString::fromUtf8(prefix);
    m.nick = QString::fromUtf8(name);
    if (bang >= 0)
        m.user = QString::fromUtf8(beforeHost.sliced(bang + 1));
    if (at >= 0)
        m.host = QString::fromUtf8(prefix.sliced(at + 1));
    return true;
}

int skipSpaces(const QByteArray &line, int pos)
{
    while (pos < line.size() && line.at(pos) == ' ')
        ++pos;
    return pos;
}

int wordEnd(const QByteArray &line, int pos)
{
    const int space = line.indexOf(' ', pos);
    return space < 0 ? line.size() : space;
}

} // namespace

bool IrcMessage::isNumeric() const
{
    return command.size() == 3 && command.at(0).isDigit() && command.at(1).isDigit()
        && command.at(2).isDigit();
}

int IrcMessage::numeric() const
{
    // "001" gives 1; a word such as "PING" gives 0.
    return isNumeric() ? command.toInt() : 0;
}

bool IrcMessage::fromUser() const
{
    // A bare name, as a server's prefix has, gives false, and so does a nick sent without user and
    // host.
    return !user.isEmpty() || !host.isEmpty();
}

// message  = [ "@" tags SPACE ] [ ":" prefix SPACE ] command *( SPACE middle ) [ SPACE ":" trailing ]
// command  = 1*letter / 3digit
// middle   = nospcrlfcl *( ":" / nospcrlfcl )     (at most 14 of them; then the rest is trailing)
// trailing = *( ":" / " " / nospcrlfcl )
// Runs of spaces between parts count as one space; the line comes without CR LF.
IrcParseResult parseIrcLine(const QByteArray &line)
{
    IrcParseResult result;
    IrcMessage &m = result.message;

    // Checked before any part is read, since a CR that does not stand before the LF can still be
    // inside a line.
    if (line.contains('\0') || line.contains('\r') || line.contains('\n')) {
        result.status = IrcParseStatus::BadCharacter;
        return result;
    }

    int pos = skipSpaces(line, 0);
    if (pos == line.size()) {
        result.status = IrcParseStatus::Empty;
        return result;
    }

    if (line.at(pos) == '@') {
        const int end = line.indexOf(' ', pos);
        if (end < 0) {
            result.status = IrcParseStatus::MissingCommand;
            return result;
        }
        // The count takes in the "@" and the space that ends the tags: "@a=1 PING" counts 5.
        if (end + 1 - pos > IrcLimits::kMaxTagBytes) {
            result.status = IrcParseStatus::TagsTooLong;
            return result;
        }
        if (!parseTags(line.mid(pos + 1, end - pos - 1), m.tags)) {
            result.status = IrcParseStatus::BadTags;
            return result;
        }
        pos = skipSpaces(line, end);
    }

    // CR LF are not in the line but count towards the limit.
    if (line.size() - pos + 2 > IrcLimits::kMaxLineBytes) {
        result.status = IrcParseStatus::TooLong;
        return result;
    }

    if (pos < line.size() && line.at(pos) == ':') {
        const int end = wordEnd(line, pos);
        if (end == line.size()) {
            // A lone ":" has no name in it; ":abc" has one, but nothing comes after it.
            result.status = end == pos + 1 ? IrcParseStatus::BadPrefix : IrcParseStatus::MissingCommand;
            return result;
        }
        if (!splitPrefix(QByteArrayView(line).sliced(pos + 1, end - pos - 1), m)) {
            result.status = IrcParseStatus::BadPrefix;
            return result;
        }
        pos = skipSpaces(line, end);
    }

    if (pos == line.size()) {
        result.status = IrcParseStatus::MissingCommand;
        return result;
    }
    const int commandEnd = wordEnd(line, pos);
    const QByteArrayView command = QByteArrayView(line).sliced(pos, commandEnd - pos);
    // The command has at least one character here, because pos stands on a non-space; an empty one
    // would pass as letters. "PING" and "001" pass, "01" and "A01" do not.
    bool letters = true;
    bool digits = command.size() == 3;
    for (char c : command) {
        letters = letters && isLetter(c);
        digits = digits && isDigit(c);
    }
    if (!letters && !digits) {
        result.status = IrcParseStatus::BadCommand;
        return result;
    }
    // Upper case lets handlers compare with one spelling, whatever case the server used.
    m.command = QString::fromLatin1(command).toUpper();
    m.params.reserve(4);
    pos = commandEnd;

    while (pos < line.size()) {
        pos = skipSpaces(line, pos);
        if (pos == line.size())
            break;
        // A ":" counts only at the start of a parameter, so "a:b" stays a middle. "PRIVMSG #a :hi
        // there" gives "#a" and "hi there". The last parameter allowed takes the rest of the line,
        // spaces included, with or without the colon.
        if (line.at(pos) == ':' || m.params.size() == IrcLimits::kMaxParams - 1) {
            const int start = line.at(pos) == ':' ? pos + 1 : pos;
            m.params.append(QString::fromUtf8(QByteArrayView(line).sliced(start)));
            break;
        }
        const int end = wordEnd(line, pos);
        m.params.append(QString::fromUtf8(QByteArrayView(line).sliced(pos, end - pos)));
        pos = end;
    }

    result.status = IrcParseStatus::Ok;
    return result;
}

bool containsLineBreakOrNul(QStringView text)
{
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return true;
    }
    return false;
}

IrcComposeResult composeIrcLine(const QString &command, const QStringList &middle,
                                const std::optional<QString> &trailing)
{
    IrcComposeResult result;
    if (command.isEmpty()) {
        result.status = IrcComposeStatus::BadCommand;
        return result;
    }
    // Tested before the command's letters, so that a line break in the command is reported as
    // BadCharacter and not as BadCommand.
    if (containsLineBreakOrNul(command)
        || std::any_of(middle.begin(), middle.end(),
                       [](const QString &p) { return containsLineBreakOrNul(p); })
        || (trailing && containsLineBreakOrNul(*trailing))) {
        result.status = IrcComposeStatus::BadCharacter;
        return result;
    }
    for (QChar c : command) {
        if (!(c.isDigit() || (c.unicode() < 128 && c.isLetter()))) {
            result.status = IrcComposeStatus::BadCommand;
            return result;
        }
    }
    QByteArray line = command.toLatin1();
    for (const QString &p : middle) {
        // An empty middle would vanish between the spaces, one with a space would be read as two,
        // and one starting with ":" would swallow everything after it.
        if (p.isEmpty() || p.contains(u' ') || p.startsWith(u':')) {
            result.status = IrcComposeStatus::BadMiddle;
            return result;
        }
        line += ' ' + p.toUtf8();
    }
    // An empty trailing still writes " :", which reads back as an empty parameter; no trailing
    // writes nothing.
    if (trailing)
        line += " :" + trailing->toUtf8();
    line += "\r\n";
    // Measured in UTF-8 bytes with CR LF included, so "é" counts two. A line that is too long is
    // refused whole, never cut.
    if (line.size() > IrcLimits::kMaxLineBytes) {
        result.status = IrcComposeStatus::TooLong;
        return result;
    }
    result.status = IrcComposeStatus::Ok;
    result.line = line;
    return result;
}
