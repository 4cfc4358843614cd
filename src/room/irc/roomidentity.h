#pragma once

#include "room/irc/roompath.h"

#include <QString>
#include <QStringView>

#include <optional>

// How a server compares names (its CASEMAPPING): which letters besides A-Z are the upper case of
// others. rfc1459 holds where a server says nothing.
enum class CaseMapping {
    Rfc1459,       // A-Z, and [ ] \ ^ as { } | ~
    StrictRfc1459, // A-Z, and [ ] \ as { } |
    Ascii          // A-Z only
};

// Lower case under a case mapping: the one folding of nicknames and channel names.
QString foldName(QStringView name, CaseMapping mapping);

// Which room a path names, as every keeper of files and every comparison sees it: the network
// (the host, in lower case: the port and TLS are ways to reach it) and the channel folded by the
// server's case mapping. "//IRC.Example.NET/#Checkers" and "irc://irc.example.net:6667/%23checkers"
// are one room, with one saved game, one account and one line in the recent rooms.
//
// @code
//   const std::optional<RoomIdentity> room = RoomIdentity::ofAddress(text);
//   if (room && *room == RoomIdentity::ofAddress(other)) ...;   // the same room
//   store.load(room->key());                                    // "irc.example.net/#checkers"
// @endcode
struct RoomIdentity
{
    QString network; // the host in lower case
    QString channel; // folded, prefix included

    static RoomIdentity of(const RoomPath &path, CaseMapping mapping = CaseMapping::Rfc1459);
    // Empty when the text is no room path or link (parseRoomAddress).
    static std::optional<RoomIdentity> ofAddress(const QString &text,
                                                 CaseMapping mapping = CaseMapping::Rfc1459);
    // The network of a host, as accounts and logins are kept for it: in lower case, without the
    // root's final dot.
    static QString networkOf(const QString &host);

    // "network/channel": the network holds no "/", so the key names one room.
    QString key() const { return network + u'/' + channel; }

    friend bool operator==(const RoomIdentity &a, const RoomIdentity &b)
    {
        return a.network == b.network && a.channel == b.channel;
    }
};
