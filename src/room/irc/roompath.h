#pragma once

#include <QString>

// Where a room is: the server, how to reach it, and the channel.
//
// @code
//   const RoomPathResult r = parseRoomPath("//irc.example.net:+7000/#Checkers");
//   if (r.status == RoomPathStatus::Ok)
//       connectTo(r.path.host, r.path.port, r.path.tls); // irc.example.net, 7000, true
// @endcode
struct RoomPath
{
    static constexpr quint16 kDefaultTlsPort = 6697;

    QString host;   // a name, an IPv4 address, or an IPv6 address without brackets
    quint16 port = kDefaultTlsPort;
    bool tls = true;
    QString channel; // with its prefix, e.g. "#Checkers"
};

enum class RoomPathStatus {
    Ok,
    Empty,
    BadCharacter,   // CR, LF or NUL anywhere
    MissingSlashes, // does not start with "//"
    BadHost,
    BadPort,
    MissingRoom,    // no "/" after the server, or nothing after it
    BadRoom,        // no channel prefix, or characters a channel name cannot hold
    RoomTooLong,    // the channel passes kMaxChannelBytes as it travels (UTF-8)
};

struct RoomPathResult
{
    RoomPathStatus status = RoomPathStatus::Empty;
    RoomPath path;
    // parseRoomAddress only: the address named the TLS port without asking for TLS, and path.tls
    // was set, so that a room on that port is not entered in clear by a slip.
    bool tlsByPort = false;
};

// Channel prefixes accepted before the server has said which ones it knows.
constexpr auto kChannelPrefixes = "#&+!";
// Longer channel names, counted in the UTF-8 bytes they take on the wire, are refused before
// anything is sent. Servers allow 50 to 64 characters; a longer name would leave a PRIVMSG to the
// room too little of its 512 bytes for a board's positions.
constexpr int kMaxChannelBytes = 100;

// room-path = "//" host [ ":" port / ":+" port ] "/" channel
// host      = hostname / IPv4address / "[" IPv6address "]"
// hostname  = label *( "." label ), label = 1*( ALPHA / DIGIT / "-" / "_" )
// port      = 1*5DIGIT in 1..65535; without a port: TLS on 6697; ":port": plain; ":+port": TLS
// channel   = ( "#" / "&" / "+" / "!" ) 1*chanchar
// chanchar  = any character but NUL, BEL, CR, LF, space, "," and ":"
// The channel, prefix included, takes at most kMaxChannelBytes bytes in UTF-8.
// Spaces and tabs around the whole path are ignored.
RoomPathResult parseRoomPath(const QString &text);

// One plain sentence saying what is wrong with a path of that status.
QString roomPathProblem(RoomPathStatus status);

// What a user may give for a room (the join dialog's room box, the program's command line): a room
// path as above, or an IRC link as other clients write them.
//
// link    = ( "irc" / "ircs" ) "://" host [ ":" port ] "/" channel     (scheme in any case)
// channel = the channel, percent-encoded or not; "#" may be written "%23" or left out
//           ("irc://h/checkers" is #checkers), and "##name" is kept as it is
// irc is plain TCP on 6667 by default, ircs TLS on 6697; a link's port has no "+".
// A room path or link that names port 6697 without TLS is taken as TLS (tlsByPort).
//
// @code
//   parseRoomAddress("ircs://irc.example.net/%23%23checkers").path; // irc.example.net, 6697, TLS, ##checkers
// @endcode
RoomPathResult parseRoomAddress(const QString &text);

// The link of a room that parseRoomAddress reads back to the same room: "ircs://host/%23room",
// "irc://host:7000/%23room"; the port only where it is not the scheme's own.
QString roomLink(const RoomPath &path);
