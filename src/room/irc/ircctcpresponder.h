#pragma once

#include "room/irc/ctcp.h"

#include <QString>

#include <optional>

// Decides the automatic answers to other clients' CTCP requests: VERSION, PING and CLIENTINFO.
// Answers are rationed so that a flood of requests can neither fill our send queue nor get us
// thrown off the server for flooding: at most one a second, and none while more than
// kMaxQueued of our own lines wait. The caller sends the answer as a NOTICE to the asker.
//
// @code
//   if (auto text = responder.answer(nick, *Ctcp::parse(request), link.queuedLines(), link.elapsedMs()))
//       send("NOTICE", {nick}, *text);
// @endcode
class IrcCtcpResponder
{
public:
    static constexpr qint64 kGapMs = 1000;
    static constexpr int kMaxQueued = 5;
    // Longer PING tokens are not echoed.
    static constexpr int kMaxPingTokenLength = 64;

    // The whole CTCP answer ("\x01PING 123\x01") to a request from nick at nowMs, or nothing:
    // for requests we do not answer, PING tokens that are not short printable ASCII, askers
    // whose nickname could not be the target of a NOTICE, and whenever the ration is used up.
    std::optional<QString> answer(const QString &nick, const Ctcp::Message &request, int queuedLines,
                                  qint64 nowMs);

private:
    qint64 m_lastAnswerMs = -1;
};
