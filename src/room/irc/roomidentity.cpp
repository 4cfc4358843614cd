/*
 * Reduces a room's address to a network and a channel that can be compared directly. Text is
 * parsed by parseRoomAddress first, then both halves are folded, while port and TLS are dropped.
 */
#include "room/irc/roomidentity.h"

QString foldName(QStringView name, CaseMapping mapping)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Upper and lower case lie 32 apart: A is 65 and a is 97, [ is 91 and { is 123. Letters
        // beyond ASCII pass unchanged.
        if (u >= u'A' && u <= u'Z')
            out += QChar(u + 32);
        else if (mapping != CaseMapping::Ascii && (u == u'[' || u == u']' || u == u'\\'))
            out += QChar(u + 32); // [ ] \ fold to { } |
        else if (mapping == CaseMapping::Rfc1459 && u == u'^')
            out += QChar(u'~');
        else
            out += c;
    }
    return out;
}

RoomIdentity RoomIdentity::of(const RoomPath &path, CaseMapping mapping)
{
    return {networkOf(path.host), foldName(path.channel, mapping)};
}

std::optional<RoomIdentity> RoomIdentity::ofAddress(const QString &text, CaseMapping mapping)
{
    const RoomPathResult parsed = parseRoomAddress(text);
    if (parsed.status != RoomPathStatus::Ok)
        return std::nullopt;
    return of(parsed.path, mapping);
}

QString RoomIdentity::networkOf(const QString &host)
{
    QString network = host.trimmed().toLower();
    if (network.endsWith(u'.'))
        network.chop(1); // the root's dot names the same host
    return network;
}
