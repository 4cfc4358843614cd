/*
 * Turns what a user types for a room into host, port, TLS flag and channel, and writes such a path
 * back as a link. An IRC link is first rewritten as a room path, so parseRoomPath checks host,
 * port and channel for both forms. Parsing eats the text from the front and stops at the first
 * fault, whose status roomPathProblem puts into words. Nothing is kept between calls.
 */
#include "room/irc/roompath.h"

#include "room/irc/ircmessage.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

// The ASCII test matters because isLetterOrNumber also accepts letters and digits of other
// scripts.
bool isHostnameChar(QChar c)
{
    return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'_');
}

bool isValidHostname(QStringView host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    qsizetype labelLength = 0;
    for (QChar c : host) {
        if (c == u'.') {
            // No label stands before this dot, as in ".example" or "a..b".
            if (labelLength == 0)
                return false;
            labelLength = 0;
        } else if (isHostnameChar(c)) {
            if (++labelLength > 63)
                return false;
        } else {
            return false;
        }
    }
    // The count is 0 here after a final dot, as in "example."; a lone "." was already refused in
    // the loop.
    return labelLength > 0 || host.size() > 1; // a single trailing dot is allowed
}

RoomPathStatus checkChannel(QStringView channel)
{
    // A prefix alone names no channel, so two characters are the least.
    if (channel.size() < 2 || !QLatin1String(kChannelPrefixes).contains(channel.at(0)))
        return RoomPathStatus::BadRoom;
    for (QChar c : channel) {
        if (c == u'\a' || c == u' ' || c == u',' || c == u':' || c.isSpace())
            return RoomPathStatus::BadRoom;
    }
    // Bytes, not characters: a name of 50 characters from another script can take 200 bytes.
    if (channel.size() > kMaxChannelBytes || channel.toUtf8().size() > kMaxChannelBytes)
        return RoomPathStatus::RoomTooLong;
    return RoomPathStatus::Ok;
}

constexpr quint16 kDefaultPlainPort = 6667;

// "irc://" or "ircs://" in any case: the length of the scheme with "://", or 0.
qsizetype linkSchemeLength(QStringView text, bool *tls)
{
    for (const bool secure : {false, true}) {
        const QLatin1String scheme(secure ? "ircs://" : "irc://");
        if (text.startsWith(scheme, Qt::CaseInsensitive)) {
            *tls = secure;
            return scheme.size();
        }
    }
    return 0;
}

// A link written again as the room path it names; nothing when its port or room cannot be.
std::optional<QString> linkAsRoomPath(QStringView rest, bool tls, RoomPathStatus *status)
{
    const qsizetype slash = rest.indexOf(u'/');
    const QStringView hostPort = slash < 0 ? rest : rest.left(slash);
    // The port's colon comes after an IPv6 address's closing bracket.
    const qsizetype hostEnd = hostPort.startsWith(u'[') ? hostPort.indexOf(u']') + 1 : 0;
    // Searching from the bracket on keeps "[::1]:7000" from being split at a colon inside the
    // address.
    const qsizetype colon = hostPort.indexOf(u':', hostEnd);
    const QStringView host = colon < 0 ? hostPort : hostPort.left(colon);
    QString port;
    if (colon >= 0) {
        const QStringView digits = hostPort.mid(colon + 1);
        // Copied into the room path, this plus would be read as a request for TLS.
        if (digits.startsWith(u'+')) {
            *status = RoomPathStatus::BadPort;
            return std::nullopt;
        }
        // With port 7000, ircs gives ":+7000" and irc gives ":7000".
        port = (tls ? QStringLiteral(":+") : QStringLiteral(":")) + digits.toString();
    } else if (!tls) {
        // A room path without a port means TLS on 6697, so a plain link must spell its port out;
        // an ircs link can rely on that default.
        port = QStringLiteral(":%1").arg(kDefaultPlainPort);
    }
    QString channel;
    if (slash >= 0) {
        channel = QUrl::fromPercentEncoding(rest.mid(slash + 1).toUtf8());
        // The caller checked the text before decoding, when a line break could still be written as
        // "%0A", so the decoded name is checked again.
        if (containsLineBreakOrNul(channel)) {
            *status = RoomPathStatus::BadCharacter;
            return std::nullopt;
        }
        // An encoded space belongs to the name, where no channel holds one; the room path would
        // take one at its end for space around it and name another room.
        if (std::any_of(channel.cbegin(), channel.cend(), [](QChar c) { return c.isSpace(); })) {
            *status = RoomPathStatus::BadRoom;
            return std::nullopt;
        }
        if (!channel.isEmpty() && !QLatin1String(kChannelPrefixes).contains(channel.at(0)))
            channel.prepend(u'#');
    }
    // Without a slash none is added, so that parseRoomPath reports MissingRoom instead of a bad
    // name.
    return QStringLiteral("//") + host.toString() + port + (slash < 0 ? QString() : u'/' + channel);
}

} // namespace

RoomPathResult parseRoomAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool tls = false;
    RoomPathResult result;
    // The untrimmed text is tested, since trimming has already removed any line break at either
    // end.
    if (containsLineBreakOrNul(text)) {
        result.status = RoomPathStatus::BadCharacter;
        return result;
    }
    // A length of 0 means no link scheme, and the text is then read as a room path.
    if (const qsizetype schemeLength = linkSchemeLength(trimmed, &tls)) {
        const std::optional<QString> path = linkAsRoomPath(QStringView(trimmed).mid(schemeLength), tls, &result.status);
        if (!path)
            return result;
        result = parseRoomPath(*path);
    } else {
        result = parseRoomPath(text);
    }
    // "//h:6697/#a" parses as plain because its port has no plus; this turns it into TLS and
    // records that the user did not ask for it.
    if (result.status == RoomPathStatus::Ok && !result.path.tls && result.path.port == RoomPath::kDefaultTlsPort) {
        result.path.tls = true;
        result.tlsByPort = true;
    }
    return result;
}

QString roomLink(const RoomPath &path)
{
    const bool ownPort = path.port == (path.tls ? RoomPath::kDefaultTlsPort : kDefaultPlainPort);
    // The host is stored without brackets, and a colon in it marks an IPv6 address, which needs
    // them back to stay apart from the port.
    const QString host = path.host.contains(u':') ? u'[' + path.host + u']' : path.host;
    // Encoding turns "##checkers" into "%23%23checkers"; a bare # would start a fragment in a URL.
    return (path.tls ? QStringLiteral("ircs://") : QStringLiteral("irc://")) + host
        + (ownPort ? QString() : u':' + QString::number(path.port)) + u'/'
        + QString::fromLatin1(QUrl::toPercentEncoding(path.channel));
}

RoomPathResult parseRoomPath(const QString &text)
{
    RoomPathResult result;
    if (containsLineBreakOrNul(text)) {
        result.status = RoomPathStatus::BadCharacter;
        return result;
    }
    QStringView rest = QStringView(text);
    while (!rest.isEmpty() && (rest.front() == u' ' || rest.front() == u'\t'))
        rest = rest.mid(1);
    while (!rest.isEmpty() && (rest.back() == u' ' || rest.back() == u'\t'))
        rest.chop(1);
    if (rest.isEmpty()) {
        result.status = RoomPathStatus::Empty;
        return result;
    }
    if (!rest.startsWith(u"//")) {
        result.status = RoomPathStatus::MissingSlashes;
        return result;
    }
    rest = rest.mid(2);

    // Fields are filled in as parsing goes on, so a failed result may already hold a host or port;
    // check the status before using the path.
    RoomPath &path = result.path;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0) {
            result.status = RoomPathStatus::BadHost;
            return result;
        }
        const QString address = rest.mid(1, close - 1).toString();
        QHostAddress parsed;
        // A zone suffix such as "%eth0" is refused, and so is an IPv4 address in brackets, which
        // setAddress alone would accept.
        if (address.contains(u'%') || !parsed.setAddress(address)
            || parsed.protocol() != QAbstractSocket::IPv6Protocol) {
            result.status = RoomPathStatus::BadHost;
            return result;
        }
        path.host = address;
        rest = rest.mid(close + 1);
    } else {
        qsizetype end = 0;
        while (end < rest.size() && rest.at(end) != u':' && rest.at(end) != u'/')
            ++end;
        const QStringView host = rest.left(end);
        if (!isValidHostname(host)) {
            result.status = RoomPathStatus::BadHost;
            return result;
        }
        path.host = host.toString();
        rest = rest.mid(end);
    }

    if (rest.startsWith(u':')) {
        rest = rest.mid(1);
        // Naming a port replaces the default of TLS: ":7000" clears the flag and ":+7000" keeps
        // it.
        path.tls = rest.startsWith(u'+');
        if (path.tls)
            rest = rest.mid(1);
        qsizetype end = 0;
        while (end < rest.size() && rest.at(end) != u'/')
            ++end;
        const QStringView digits = rest.left(end);
        // Five digits at most keep toInt well within range. Anything malformed becomes 0, so one
        // range check refuses it along with 0 itself and 65536 to 99999.
        bool allDigits = !digits.isEmpty() && digits.size() <= 5;
        for (QChar c : digits)
            allDigits = allDigits && c >= u'0' && c <= u'9';
        const int port = allDigits ? digits.toInt() : 0;
        if (port < 1 || port > 65535) {
            result.status = RoomPathStatus::BadPort;
            return result;
        }
        path.port = static_cast<quint16>(port);
        rest = rest.mid(end);
    }

    // Stray text after a closing bracket, as in "//[::1]x/#a", also ends up here.
    if (!rest.startsWith(u'/') || rest.size() == 1) {
        result.status = RoomPathStatus::MissingRoom;
        return result;
    }
    rest = rest.mid(1);
    // The whole remainder is the channel, so a further slash belongs to the name: "#a/b" is one
    // channel.
    result.status = checkChannel(rest);
    if (result.status != RoomPathStatus::Ok)
        return result;
    path.channel = rest.toString();
    return result;
}

QString roomPathProblem(RoomPathStatus status)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new status without a sentence.
    switch (status) {
    case RoomPathStatus::Ok:
        return {};
    case RoomPathStatus::Empty:
        return QCoreApplication::translate("RoomPath", "No room path was given.");
    case RoomPathStatus::BadCharacter:
        return QCoreApplication::translate("RoomPath", "The room path holds a line break or NUL character.");
    case RoomPathStatus::MissingSlashes:
        return QCoreApplication::translate("RoomPath", "A room path starts with // followed by the server, as in //irc.example.net/#room.");
    case RoomPathStatus::BadHost:
        return QCoreApplication::translate("RoomPath", "The server in the room path is not a valid host name or address.");
    case RoomPathStatus::BadPort:
        return QCoreApplication::translate("RoomPath", "The port in the room path must be a number from 1 to 65535.");
    case RoomPathStatus::MissingRoom:
        return QCoreApplication::translate("RoomPath", "The room path names no room after the server, as in //irc.example.net/#room.");
    case RoomPathStatus::BadRoom:
        return QCoreApplication::translate("RoomPath", "The room name must start with # (or &, +, !) and hold no spaces, commas or colons.");
    case RoomPathStatus::RoomTooLong:
        return QCoreApplication::translate("RoomPath", "The room name is too long: it may take up to %1 bytes, and each character beyond plain ASCII takes two to four of them.")
            .arg(kMaxChannelBytes);
    }
    return {};
}
