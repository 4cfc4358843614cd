/*
 * Wraps a command and its parameters in delimiters, takes such a text apart again, and converts
 * characters that a line cannot carry to and from two-character quotes. Framing and quoting are
 * separate steps: neither parse nor compose quotes anything, so callers do that themselves.
 */
#include "room/irc/ctcp.h"

namespace Ctcp {

std::optional<Message> parse(const QString &text)
{
    if (!text.startsWith(kDelimiter))
        return std::nullopt;
    QStringView body = QStringView(text).mid(1);
    if (body.endsWith(kDelimiter))
        body.chop(1);
    // Only the first space splits: "DATA 8 a b" gives command "DATA" and params "8 a b".
    const qsizetype space = body.indexOf(u' ');
    Message m;
    m.command = (space < 0 ? body : body.left(space)).toString();
    if (space >= 0)
        m.params = body.mid(space + 1).toString();
    // A lone delimiter or a pair with nothing between ends here with an empty command; a delimiter
    // left inside also rejects the text.
    if (m.command.isEmpty() || m.command.contains(kDelimiter) || m.params.contains(kDelimiter))
        return std::nullopt;
    return m;
}

QString compose(const QString &command, const QString &params)
{
    QString text = kDelimiter + command;
    if (!params.isEmpty())
        text += u' ' + params;
    return text + kDelimiter;
}

QString lowQuote(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        // The quote character is doubled, or a literal one followed by 'n' would come back as a
        // line feed.
        case 0x10: out += kLowQuote; out += kLowQuote; break;
        case 0x00: out += kLowQuote; out += u'0'; break;
        case 0x0A: out += kLowQuote; out += u'n'; break;
        case 0x0D: out += kLowQuote; out += u'r'; break;
        default: out += c; break;
        }
    }
    return out;
}

std::optional<QString> lowDequote(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != kLowQuote) {
            out += c;
            continue;
        }
        // Steps on to the quoted character; a quote at the very end has none.
        if (++i == text.size())
            return std::nullopt;
        switch (text.at(i).unicode()) {
        case 0x10: out += kLowQuote; break;
        case u'0': out += QChar(u'\0'); break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

} // namespace Ctcp
