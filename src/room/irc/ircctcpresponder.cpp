/*
 * Composes the reply first and applies the ration last, so an unknown command or a refused PING
 * token does not use up the one answer a second that all askers share.
 */
#include "room/irc/ircctcpresponder.h"

#include "room/irc/nickname.h"

namespace {

constexpr auto kVersionReply = "Tessarin checkers (Qt " QT_VERSION_STR ")";
constexpr auto kClientInfoReply = "ACTION CLIENTINFO DATA PING VERSION";

bool isPlainToken(const QString &token)
{
    if (token.size() > IrcCtcpResponder::kMaxPingTokenLength)
        return false;
    for (QChar c : token) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> IrcCtcpResponder::answer(const QString &nick, const Ctcp::Message &request,
                                                 int queuedLines, qint64 nowMs)
{
    const QString &command = request.command;
    QString reply;
    if (command == u"VERSION") {
        reply = QString::fromLatin1(kVersionReply);
    } else if (command == u"PING") {
        if (!isPlainToken(request.params))
            return std::nullopt;
        reply = request.params;
    } else if (command == u"CLIENTINFO") {
        reply = QString::fromLatin1(kClientInfoReply);
    } else {
        return std::nullopt;
    }
    // After an answer at 5000 ms, one at 5999 is withheld and one at 6000 goes out. The initial -1
    // means no answer yet, so the first one need not wait.
    if ((m_lastAnswerMs >= 0 && nowMs - m_lastAnswerMs < kGapMs) || queuedLines > kMaxQueued
        || !Nickname::isValid(nick))
        return std::nullopt;
    m_lastAnswerMs = nowMs;
    return Ctcp::compose(command, reply);
}
