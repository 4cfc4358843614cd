/*
 * Answers three questions about an end from the fields of the struct alone: did the user ask for
 * it, is it worth another try, and what should the user read. The reason decides which other
 * fields count, so whoever fills the struct must set those its sentence names; one left empty
 * leaves a gap in the text. isBan() serves both isLostLink() and sentence(), so the decision to
 * retry and the words shown cannot disagree about a ban.
 */
#include "room/irc/ircend.h"

#include "room/irc/ircpaneline.h"
#include "room/irc/nickname.h"

#include <QRegularExpression>

bool IrcEnd::wasAsked() const
{
    return reason == Irc::EndReason::Left || reason == Irc::EndReason::Cancelled;
}

// Reasons not listed fall to false, so a new one is not retried until it is added here. Failed TLS
// and rejected certificates are among those left out, as is a login that timed out.
bool IrcEnd::isLostLink() const
{
    using R = Irc::EndReason;
    switch (reason) {
    case R::ConnectionRefused:
    case R::HostNotFound:
    case R::ServerClosed:
    case R::ServerClosedBeforeEntry:
    case R::TimedOut:
    case R::ConnectionFailed:
    case R::NoAnswer:
    case R::StoppedAnswering:
    case R::EntryTooLong:
        return true;
    // An ERROR line can mean a passing trouble or a ban, and only its words tell which: "Ping
    // timeout" gives true, "K-Lined" gives false.
    case R::ServerError:
        return !isBan();
    default:
        return false;
    }
}

// The words servers close a banned client's link with: "Closing Link: anna[h] (K-Lined)",
// "[G-lined: spam]", "Z-Lined", "AKILLed", "You are banned from this server".
bool IrcEnd::isBan() const
{
    // The word boundaries keep the match to whole words: "G-lined", "kline" and "AKILL" match,
    // while "online" and "unbanned" do not. Being static, the pattern is built once and shared by
    // all calls.
    static const QRegularExpression ban(QStringLiteral(R"(\b([kgzd]-?line[sd]?|akill(ed)?|banned)\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
    // The reason is tested as well because text holds other things for other ends: a kick with the
    // reason "banned" is not a ban from the server.
    return reason == Irc::EndReason::ServerError && ban.match(text).hasMatch();
}

// The switch has no default, so a compiler that warns about unhandled enum values points out a new
// reason without a sentence. The empty string at the end is reached only by a value outside the
// enum.
QString IrcEnd::sentence() const
{
    using R = Irc::EndReason;
    switch (reason) {
    case R::Left:
        return tr("You left %1.").arg(channel);
    case R::Cancelled:
        return tr("Entering the room was cancelled.");

    case R::RoomPathInvalid:
        return roomPathProblem(pathStatus);
    case R::AliasHasLineBreak:
        return tr("The alias holds a line break or NUL character.");
    case R::AliasInvalid:
        // Both values go into one arg() call, which fills the places in a single pass; with
        // chained calls a "%2" inside the alias would be replaced too. That form takes strings
        // only, hence the number is converted first.
        return tr("The alias %1 is not a valid IRC nickname: use up to %2 letters, "
                  "digits and _-[]\\`^{|}, not starting with a digit or -.")
            .arg(IrcPaneLine::quoted(nick), QString::number(Nickname::kMaxLength));
    case R::KeyInvalid:
        return tr("The room password may not hold spaces, commas, line breaks or NUL characters.");
    case R::KeyTooLong:
        return tr("The room password is too long to send to the server.");
    case R::RealNameTooLong:
        return tr("The real name is too long to send to the server.");

    case R::ConnectionRefused:
        return tr("The server %1 refused the connection on port %2.").arg(host, QString::number(port));
    case R::HostNotFound:
        return tr("The server name %1 could not be found.").arg(host);
    case R::ServerClosed:
        return tr("The connection to %1 was closed by the server.").arg(host);
    case R::ServerClosedBeforeEntry:
        return tr("The server %1 closed the connection before the room was entered.").arg(host);
    case R::TimedOut:
        return tr("The connection to %1 timed out.").arg(host);
    case R::TlsFailed:
        return tr("A secure connection to %1 could not be set up (%2).").arg(host, text);
    case R::CertificateRejected:
        return tr("The certificate of %1 could not be verified, so the connection was refused (%2).")
            .arg(host, text.isEmpty() ? tr("unknown error") : text);
    case R::ConnectionFailed:
        return tr("The connection to %1 failed (%2).").arg(host, text);
    case R::NoAnswer:
        return tr("The server %1 did not answer in time.").arg(host);
    case R::StoppedAnswering:
        return tr("The server %1 stopped answering, so the connection was given up.").arg(host);
    case R::ServerError:
        // The ban is tested first because its sentence also tells the user why no new attempt
        // follows. Its text cannot be empty, since isBan() found a word in it; the plain case
        // below has to allow for an ERROR without words.
        if (isBan())
            return tr("The server %1 has banned you, so the room is not tried again: %2").arg(host, text);
        return text.isEmpty() ? tr("The server %1 closed the connection.").arg(host)
                              : tr("The server %1 closed the connection: %2").arg(host, text);

    case R::NickRefused:
        return tr("The server does not accept %1 as a nickname.").arg(IrcPaneLine::quoted(nick));
    case R::NicksTaken:
        return tr("The nickname %1 and its alternatives are all taken on this server.").arg(IrcPaneLine::quoted(nick));
    case R::PasswordNeeded:
        return tr("The server %1 wants a password, which this program cannot give.").arg(host);
    case R::BannedFromServer:
        return tr("You are banned from the server %1.").arg(host);
    case R::LoginNeedsSecureLink:
        // %1 stands twice, and the one arg() fills both, so the suggested path names the same
        // server.
        return tr("Your password was not sent: the link to %1 is not encrypted. Enter through a secure "
                  "port (//%1:+6697/...) to log in, or enter without an account.")
            .arg(host);
    case R::LoginNotOffered:
        return tr("The server %1 offers no login to an account (SASL), so you could not log in. Enter "
                  "without an account, or choose another server.")
            .arg(host);
    case R::LoginFailed:
        // Here text is the account name rather than the server's words, so it is quoted like a
        // nick.
        return tr("The server %1 refused the login to %2: the account name or the password is wrong.")
            .arg(host, IrcPaneLine::quoted(text));
    case R::LoginTimedOut:
        return tr("The server %1 did not answer the login in time.").arg(host);

    case R::EntryTooLong:
        return tr("Entering the room took too long, so the attempt was given up.");
    case R::NoSuchRoomPrefix:
        // Only the first character is named, since that is what the server objects to: "#room"
        // gives "#".
        return tr("The server has no rooms whose names start with %1.").arg(channel.left(1));
    case R::RoomFull:
        return tr("The room %1 is full.").arg(channel);
    case R::InviteOnly:
        return tr("The room %1 is invite-only.").arg(channel);
    case R::BannedFromRoom:
        return tr("You are banned from the room %1.").arg(channel);
    case R::RoomKeyWrong:
        return tr("The room %1 needs a password, and the one given is missing or wrong.").arg(channel);
    case R::RegisteredNickNeeded:
        return tr("The room %1 lets in only people logged in to an account.").arg(channel);
    case R::NoSuchRoom:
        return tr("The server has no room called %1.").arg(channel);
    case R::TooManyRooms:
        return tr("The server allows no more rooms for you, so %1 could not be entered.").arg(channel);
    case R::RoomNameRefused:
        return tr("The server does not accept %1 as a room name.").arg(channel);
    case R::JoinRefused:
        return tr("The server did not let you into %1: %2").arg(channel, text);
    case R::LineRefused:
        // Here text is the command of the line that failed, for example JOIN.
        return tr("The %1 line needed to enter %2 could not be sent, so the attempt was given up.")
            .arg(text, channel);

    case R::Kicked:
        // Here nick is whoever did the removing, not the user's own alias as in the nickname
        // errors above. The reason is optional, and without one the brackets are left out too.
        return text.isEmpty() ? tr("%1 removed you from %2.").arg(nick, channel)
                              : tr("%1 removed you from %2 (%3).").arg(nick, channel, text);
    case R::Parted:
        return text.isEmpty() ? tr("You were removed from %1.").arg(channel)
                              : tr("You were removed from %1 (%2).").arg(channel, text);
    }
    return {};
}
