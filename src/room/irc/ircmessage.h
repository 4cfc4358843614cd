#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// Limits of one IRC line (RFC 1459 section 2.3, IRCv3 message-tags).
namespace IrcLimits {
// A message without its tags, CR LF included.
constexpr int kMaxLineBytes = 512;
// The tags section: '@', the tags and the space after them.
constexpr int kMaxTagBytes = 8191;
// Everything a server may send as one line, tags included, CR LF excluded.
constexpr int kMaxReceivedLineBytes = kMaxTagBytes + kMaxLineBytes;
// RFC 2812 allows 15 parameters; the 15th takes the rest of the line.
constexpr int kMaxParams = 15;
}

// One line from an IRC server, split into its parts. Texts are decoded as UTF-8; bytes that are
// not UTF-8 become U+FFFD.
struct IrcMessage
{
    QHash<QString, QString> tags; // IRCv3 tags, values unescaped
    QString prefix;               // the whole prefix without ':'; empty when the line has none
    QString nick;                 // prefix split as nick!user@host (a server name lands in nick)
    QString user;
    QString host;
    QString command;              // upper case letters, or three digits
    QStringList params;           // middle parameters, then the trailing one

    bool isNumeric() const;
    int numeric() const;           // 0 unless isNumeric()
    // The prefix names a user (nick!user@host) rather than a server.
    bool fromUser() const;
    QString param(int index) const { return params.value(index); }
};

enum class IrcParseStatus {
    Ok,
    Empty,          // nothing but spaces
    TooLong,        // the message part passes 510 bytes
    TagsTooLong,    // the tags section passes 8191 bytes
    BadCharacter,   // NUL, CR or LF inside the line
    BadTags,        // '@' not followed by well-formed tags and a space
    BadPrefix,      // ':' not followed by a prefix and a space
    MissingCommand,
    BadCommand,     // neither letters nor three digits
};

struct IrcParseResult
{
    IrcParseStatus status = IrcParseStatus::Empty;
    IrcMessage message;
};

// Parses one received line, given without its CR LF.
IrcParseResult parseIrcLine(const QByteArray &line);

enum class IrcComposeStatus {
    Ok,
    BadCharacter,   // CR, LF or NUL in the command or a parameter
    BadCommand,     // empty, or not letters/digits
    BadMiddle,      // a middle parameter that is empty, holds a space or starts with ':'
    TooLong,        // the line with CR LF passes 512 bytes
};

struct IrcComposeResult
{
    IrcComposeStatus status = IrcComposeStatus::BadCommand;
    QByteArray line; // with CR LF, only when status is Ok
};

// Builds one line to send. Every line the client writes comes from here, so a text that holds
// CR, LF or NUL is refused here and can never add a command of its own.
IrcComposeResult composeIrcLine(const QString &command, const QStringList &middle = {},
                                const std::optional<QString> &trailing = std::nullopt);

// True when the text holds CR, LF or NUL, which IRC cannot carry inside a line.
bool containsLineBreakOrNul(QStringView text);
