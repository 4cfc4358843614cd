/*
 * Reads ISUPPORT tokens into fields and answers questions about modes, status symbols and name
 * list entries from them. parse() changes just the fields its tokens name, so what earlier 005
 * lines said stays in force. The queries rely on two invariants: the prefix modes and symbols have
 * equal length and pair up by position, and m_chanModes has four groups. A malformed value leaves
 * the old one standing, which keeps both.
 */
#include "room/irc/ircserverfeatures.h"

namespace {

// PREFIX = "(" modes ")" symbols, as many modes as symbols, none of either twice; an empty value
// means none.
bool parsePrefix(QStringView value, QString &modes, QString &symbols)
{
    if (value.isEmpty()) {
        modes.clear();
        symbols.clear();
        return true;
    }
    if (!value.startsWith(u'('))
        return false;
    const qsizetype close = value.indexOf(u')');
    if (close < 0)
        return false;
    // For "(ov)@+" close is 3, which gives "ov" and "@+". The outputs are written only after all
    // checks, so a failure leaves them untouched.
    const QStringView m = value.mid(1, close - 1);
    const QStringView s = value.mid(close + 1);
    if (m.size() != s.size())
        return false;
    // A letter as symbol would be cut off nicknames by splitNameEntry(): with 'a' as a symbol,
    // "alice" would become "lice".
    for (QChar c : s) {
        if (c.isLetterOrNumber() || c.isSpace() || c == u',')
            return false;
    }
    // A repeated symbol or mode would give one status two ranks.
    for (qsizetype i = 0; i < m.size(); ++i) {
        if (m.indexOf(m.at(i)) != i || s.indexOf(s.at(i)) != i)
            return false;
    }
    modes = m.toString();
    symbols = s.toString();
    return true;
}

} // namespace

void IrcServerFeatures::parse(const QStringList &tokens)
{
    for (const QString &token : tokens) {
        // A leading "-" withdraws a setting; the three names handled here go back to their
        // defaults.
        if (token.startsWith(u'-')) {
            const QStringView name = QStringView(token).mid(1);
            if (name == u"PREFIX") {
                m_prefixModes = IrcServerFeatures().m_prefixModes;
                m_prefixSymbols = IrcServerFeatures().m_prefixSymbols;
            } else if (name == u"CHANTYPES") {
                m_channelTypes = IrcServerFeatures().m_channelTypes;
            } else if (name == u"CASEMAPPING") {
                m_caseMapping = CaseMapping::Rfc1459;
                m_unknownCaseMapping.clear();
            }
            continue;
        }
        // A token without "=" has an empty value, so a bare "PREFIX" means no status modes.
        const qsizetype eq = token.indexOf(u'=');
        const QStringView name = eq < 0 ? QStringView(token) : QStringView(token).left(eq);
        const QStringView value = eq < 0 ? QStringView() : QStringView(token).mid(eq + 1);
        if (name == u"PREFIX") {
            parsePrefix(value, m_prefixModes, m_prefixSymbols);
        } else if (name == u"CHANTYPES") {
            bool ok = true;
            for (QChar c : value)
                ok = ok && !c.isLetterOrNumber() && !c.isSpace() && c != u',';
            if (ok)
                m_channelTypes = value.toString();
        } else if (name == u"CASEMAPPING") {
            m_unknownCaseMapping.clear();
            if (value == u"ascii") {
                m_caseMapping = CaseMapping::Ascii;
            } else if (value == u"strict-rfc1459") {
                m_caseMapping = CaseMapping::StrictRfc1459;
            } else if (value == u"rfc1459") {
                m_caseMapping = CaseMapping::Rfc1459;
            } else {
                m_caseMapping = CaseMapping::Ascii;
                m_unknownCaseMapping = value.isEmpty() ? QStringLiteral("(empty)") : value.toString();
            }
        } else if (name == u"CHANMODES") {
            const QStringList groups = value.toString().split(u',');
            // Groups past the fourth are dropped; with fewer than four, the lookups by index could
            // run out of range.
            if (groups.size() >= 4)
                m_chanModes = groups.mid(0, 4);
        } else if (name == u"NICKLEN") {
            bool ok = false;
            const int length = value.toInt(&ok);
            if (ok && length > 0 && length <= 1000)
                m_nickLength = length;
        }
    }
}

// "@+alice!a@host" gives start 2, then the cut at "!" leaves "alice".
IrcServerFeatures::NameEntry IrcServerFeatures::splitNameEntry(QStringView entry) const
{
    qsizetype start = 0;
    while (start < entry.size() && m_prefixSymbols.contains(entry.at(start)))
        ++start;
    NameEntry result;
    result.prefixes = entry.left(start).toString();
    QStringView nick = entry.mid(start);
    const qsizetype bang = nick.indexOf(u'!');
    if (bang >= 0)
        nick = nick.left(bang);
    const qsizetype at = nick.indexOf(u'@');
    // An "@" in first place is no host separator; cutting there would leave an empty nickname.
    if (at > 0)
        nick = nick.left(at);
    result.nick = nick.toString();
    return result;
}

bool IrcServerFeatures::modeTakesParameter(QChar mode, bool adding) const
{
    if (m_prefixModes.contains(mode) || m_chanModes.at(0).contains(mode)
        || m_chanModes.at(1).contains(mode))
        return true;
    // With the default groups "+l" takes an argument and "-l" does not.
    return adding && m_chanModes.at(2).contains(mode);
}

QChar IrcServerFeatures::prefixSymbol(QChar mode) const
{
    const qsizetype index = m_prefixModes.indexOf(mode);
    return index < 0 ? QChar() : m_prefixSymbols.at(index);
}

QString IrcServerFeatures::withPrefix(const QString &symbols, QChar symbol, bool add) const
{
    QString out;
    for (QChar s : m_prefixSymbols) {
        // Going through the server's symbols gives the rank order: "+" with "@" added becomes
        // "@+". The symbol in question depends on add alone, so setting it twice does not double
        // it.
        if (s == symbol ? add : symbols.contains(s))
            out += s;
    }
    return out;
}
