#include "record/pdnwriter.h"

#include "record/pdnreplay.h"

#include <QStringList>

namespace PdnWriter {

namespace {

constexpr int LineLength = 79;

QString escaped(QString value)
{
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'"', QStringLiteral("\\\""));
    value.replace(u'\n', u' ');
    return value;
}

QString comment(QString text)
{
    text.replace(u'}', u')');
    text.replace(u'{', u'(');
    return u'{' + text.simplified() + u'}';
}

// Words joined by spaces into lines no longer than LineLength, where the words allow.
class Lines
{
public:
    void add(const QString &word)
    {
        // A line that begins with '%' is an escape, which readers skip: such a word stays on the
        // line before.
        if (!m_line.isEmpty() && m_line.size() + 1 + word.size() > LineLength
            && !word.startsWith(u'%')) {
            m_text += m_line + u'\n';
            m_line.clear();
        }
        if (!m_line.isEmpty())
            m_line += u' ';
        m_line += word;
    }
    // A comment may be broken between its words.
    void addComment(const QString &text)
    {
        const QStringList words = comment(text).split(u' ');
        for (const QString &w : words)
            add(w);
    }
    QString text() const { return m_line.isEmpty() ? m_text : m_text + m_line + u'\n'; }

private:
    QString m_text;
    QString m_line;
};

} // namespace

QString write(const PdnGame &game)
{
    QString text;
    for (const auto &[name, value] : game.tags)
        text += QStringLiteral("[%1 \"%2\"]\n").arg(name, escaped(value));
    text += u'\n';

    const std::optional<DraughtsPosition> start = PdnReplay::startOf(game);
    bool black = !start || start->sideToMove() == Pieces::Black;
    int number = 1;
    bool numberDue = true; // the next turn of the second side is numbered
    Lines lines;
    if (!game.openingComment.isEmpty())
        lines.addComment(game.openingComment);
    for (const PdnMove &move : game.moves) {
        if (black)
            lines.add(QStringLiteral("%1.").arg(number));
        else if (numberDue)
            lines.add(QStringLiteral("%1...").arg(number));
        lines.add(move.text());
        numberDue = !move.comment.isEmpty();
        if (numberDue)
            lines.addComment(move.comment);
        if (!black)
            ++number;
        black = !black;
    }
    lines.add(game.result.isEmpty() ? QStringLiteral("*") : game.result);
    return text + lines.text();
}

} // namespace PdnWriter
