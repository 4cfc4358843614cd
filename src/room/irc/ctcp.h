#pragma once

#include <QString>

#include <optional>

// CTCP framing inside a PRIVMSG or NOTICE text: "\x01COMMAND[ params]\x01".
namespace Ctcp {
constexpr QChar kDelimiter = u'\x01';
constexpr QChar kLowQuote = u'\x10'; // M-QUOTE of CTCP's low-level quoting

struct Message
{
    QString command; // as sent; CTCP commands are upper case by convention
    QString params;  // everything after the first space; empty when there is none
};

// ctcp-text = %x01 command [ " " params ] [ %x01 ]
// A missing closing delimiter is accepted, as most clients do; the command must be non-empty.
std::optional<Message> parse(const QString &text);

// "\x01" command [ " " params ] "\x01"
QString compose(const QString &command, const QString &params = {});

// Low-level quoting: M-QUOTE, NUL, LF and CR become M-QUOTE followed by M-QUOTE, '0', 'n', 'r'.
QString lowQuote(QStringView text);
// The reverse; empty when an M-QUOTE is followed by anything else or ends the text.
std::optional<QString> lowDequote(QStringView text);
}
