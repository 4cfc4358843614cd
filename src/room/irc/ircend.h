#pragma once

#include "room/irc/roompath.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

namespace Irc {
Q_NAMESPACE

// Every way a stay in a room, or an attempt to enter one, can end.
enum class EndReason {
    // Asked for by the user
    Left,      // exitRoom
    Cancelled, // cancelEntering

    // Refused before anything was sent
    RoomPathInvalid, // IrcEnd::pathStatus says what is wrong
    AliasHasLineBreak,
    AliasInvalid,
    KeyInvalid,
    KeyTooLong,      // the JOIN with it would pass the 512 bytes of a line
    RealNameTooLong, // the USER line with it would pass the 512 bytes of a line

    // The link
    ConnectionRefused,
    HostNotFound,
    ServerClosed,            // while in the room
    ServerClosedBeforeEntry,
    TimedOut,                // the system's own socket time-out
    TlsFailed,
    CertificateRejected,
    ConnectionFailed,        // any other socket error
    NoAnswer,                // no connection within the connect time-out
    StoppedAnswering,        // silence, a PING, and more silence
    ServerError,             // the server's ERROR line

    // Registration
    NickRefused,
    NicksTaken,
    PasswordNeeded,
    BannedFromServer,
    LoginNeedsSecureLink, // a password would have gone over plain TCP to another computer
    LoginNotOffered,      // the server offers no login (SASL PLAIN)
    LoginFailed,          // account or password wrong; IrcEnd::text names the account
    LoginTimedOut,

    // Entry
    EntryTooLong,
    NoSuchRoomPrefix,
    RoomFull,
    InviteOnly,
    BannedFromRoom,
    RoomKeyWrong,
    RegisteredNickNeeded,
    NoSuchRoom,
    TooManyRooms,
    RoomNameRefused,
    JoinRefused, // any other refusal; IrcEnd::text holds the server's words
    LineRefused, // a line the entry needs could not be sent; IrcEnd::text holds its command

    // In the room
    Kicked,
    Parted, // a PART of our own we did not ask for: an operator's REMOVE or SAPART
};
Q_ENUM_NS(EndReason)

// Why the server did not pass on a message of ours (IrcSendRefusal).
enum class SendRefusal {
    RoomRefusesCtcp, // the room blocks CTCP, and with it game data (+C)
    RoomRefuses,     // moderated, banned, not logged in ... the server's words say which
    LoggedInOnly,    // the room or member takes messages only from logged-in users (+R, +M)
    CallerId,        // the member takes private messages only from people they chose (+g)
    MemberRefuses,   // the member refuses private messages for another reason
    NoSuchMember,    // the member has left the server
};
Q_ENUM_NS(SendRefusal)
}

// Why a session ended, with what the sentence about it names. The sentences a user reads about
// an end are all made here.
//
// @code
//   IrcEnd end{Irc::EndReason::Kicked};
//   end.nick = "op";
//   end.channel = "#Checkers";
//   end.sentence(); // "op removed you from #Checkers."
// @endcode
struct IrcEnd
{
    Q_DECLARE_TR_FUNCTIONS(IrcEnd)

public:
    Irc::EndReason reason = Irc::EndReason::Left;
    QString host;
    quint16 port = 0;
    QString channel;
    QString nick; // the alias that was refused, or whoever removed us from the room
    QString text; // the server's or the system's words, e.g. an ERROR text or a kick reason
    RoomPathStatus pathStatus = RoomPathStatus::Ok;

    // Ends the user asked for are told as information, all others as errors.
    bool wasAsked() const;
    // The link was lost or timed out, not refused: worth trying again after a while.
    bool isLostLink() const;
    // The server's ERROR tells of a ban of us (a K-line, G-line, "banned"): coming back would only
    // be refused again, and a network bans an address that keeps trying for longer.
    bool isBan() const;
    QString sentence() const;
};
