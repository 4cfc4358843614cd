/*
 * Turns a server numeric that refuses a message into a reason, a target and the server's words,
 * and these into a translated clause. fromNumeric() searches a fixed table in which several
 * numerics may share a reason; sentence() picks the wording by reason. A new numeric needs a table
 * row, a new reason also a case in sentence().
 */
#include "room/irc/ircsendrefusal.h"

#include "room/irc/ircformatting.h"
#include "room/irc/ircmessage.h"
#include "room/irc/ircnumeric.h"

namespace {

struct Row
{
    int numeric;
    Irc::SendRefusal reason;
};

// Each of these numerics answers a PRIVMSG: "<numeric> <me> <target> :<text>".
constexpr Row kRefusals[] = {
    {IrcNumeric::ErrNoSuchNick, Irc::SendRefusal::NoSuchMember},
    {IrcNumeric::ErrCannotSendToChan, Irc::SendRefusal::RoomRefuses},
    {IrcNumeric::ErrNeedReggedNick, Irc::SendRefusal::LoggedInOnly},
    {IrcNumeric::ErrNoNonReg, Irc::SendRefusal::LoggedInOnly},
    {IrcNumeric::ErrSecureOnlyChan, Irc::SendRefusal::RoomRefuses},
    {IrcNumeric::ErrNoCtcp, Irc::SendRefusal::RoomRefusesCtcp},
    {IrcNumeric::ErrCantSendToUser, Irc::SendRefusal::MemberRefuses},
    {IrcNumeric::ErrTargUmodeG, Irc::SendRefusal::CallerId},
};

} // namespace

std::optional<IrcSendRefusal> IrcSendRefusal::fromNumeric(const IrcMessage &m)
{
    const int numeric = m.numeric();
    for (const Row &row : kRefusals) {
        // A listed numeric that names no target counts as no refusal.
        if (row.numeric != numeric || m.params.size() < 2)
            continue;
        IrcSendRefusal refusal;
        refusal.reason = row.reason;
        refusal.target = m.param(1);
        // With just two parameters the last one is the target itself, not a text.
        refusal.serverText = m.params.size() > 2 ? IrcFormatting::strip(m.params.last()) : QString();
        return refusal;
    }
    return std::nullopt;
}

QString IrcSendRefusal::sentence() const
{
    using R = Irc::SendRefusal;
    switch (reason) {
    case R::RoomRefusesCtcp:
        return tr("%1 blocks game data (mode +C)").arg(target);
    case R::RoomRefuses:
        // Both values go into one arg() call, so a "%2" within the target stays plain text;
        // chained calls would replace it.
        return serverText.isEmpty() ? tr("%1 did not let it through").arg(target)
                                    : tr("%1 did not let it through (%2)").arg(target, serverText);
    case R::LoggedInOnly:
        return tr("%1 takes messages only from people logged in to an account").arg(target);
    case R::CallerId:
        return tr("%1 takes private messages only from people they have accepted (caller-ID, mode +g)")
            .arg(target);
    case R::MemberRefuses:
        return serverText.isEmpty() ? tr("%1 refuses private messages").arg(target)
                                    : tr("%1 refuses private messages (%2)").arg(target, serverText);
    case R::NoSuchMember:
        return tr("%1 is no longer on the server").arg(target);
    }
    // Reached only by a value outside the cases above.
    return {};
}
