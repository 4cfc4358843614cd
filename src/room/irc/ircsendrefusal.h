#pragma once

#include "room/irc/ircend.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

struct IrcMessage;

// A refusal of one of our PRIVMSGs by the server. The numerics that mean one, and the sentences a
// user reads about them, are all here.
//
// @code
//   if (auto refusal = IrcSendRefusal::fromNumeric(m))   // :srv 716 me bob :is in +g mode
//       refusal->sentence();                              // "bob accepts private messages ..."
// @endcode
struct IrcSendRefusal
{
    Q_DECLARE_TR_FUNCTIONS(IrcSendRefusal)

public:
    Irc::SendRefusal reason = Irc::SendRefusal::RoomRefuses;
    QString target;     // the room or the member the message was for
    QString serverText; // the server's words, formatting stripped

    // The refusal a numeric reports; empty for numerics that report none.
    static std::optional<IrcSendRefusal> fromNumeric(const IrcMessage &m);
    // A clause about the target, e.g. "#Checkers blocks game data (mode +C)".
    QString sentence() const;
};
