#pragma once

#include <QString>

namespace Nickname {

// Longer aliases are refused before anything is sent; a server may still shorten a nick to its
// own NICKLEN and says so in its welcome.
constexpr int kMaxLength = 30;
// How many other nicknames are tried when the server says the alias is taken.
constexpr int kAlternatives = 5;

// nickname = ( letter / special ) *( letter / digit / special / "-" )     (RFC 2812, ASCII)
// special  = "[" / "]" / "\" / "`" / "_" / "^" / "{" / "|" / "}"
bool isValid(QStringView nick);

// The nickname to try after `attempt` refusals: 1 gives alias_, 2 gives alias2, 3 alias3, ...
// Beyond kAlternatives, and for attempt 0, the alias itself.
QString alternative(const QString &alias, int attempt);

}
