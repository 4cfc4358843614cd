// Formatting codes in texts from other members, as the pane shows them, and the cutting of our
// own texts into lines. The pane's HTML may hold no markup but its own spans, and shows exactly
// the text without its codes.

#include "room/irc/ircformatting.h"

#include <QRegularExpression>

#include "fuzzcheck.h"

namespace {

// The text a browser shows for the pane's HTML; empty optional when the HTML holds anything but
// balanced spans with a plain style, escaped text and the entities toHtml writes.
std::optional<QString> shownText(const QString &html)
{
    static const QRegularExpression open(QStringLiteral("<span style=\"[a-z0-9#:; -]*\">"));
    static const QRegularExpression entity(QStringLiteral("&(amp|lt|gt|quot|nbsp);"));
    QString shown;
    int depth = 0;
    qsizetype i = 0;
    while (i < html.size()) {
        const QStringView rest = QStringView(html).mid(i);
        if (rest.startsWith(u'<')) {
            if (rest.startsWith(u"</span>")) {
                if (--depth < 0)
                    return std::nullopt;
                i += 7;
                continue;
            }
            const QRegularExpressionMatch m = open.match(html, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch())
                return std::nullopt;
            ++depth;
            i += m.capturedLength();
        } else if (rest.startsWith(u'&')) {
            const QRegularExpressionMatch m = entity.match(html, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch())
                return std::nullopt;
            const QString name = m.captured(1);
            shown += name == u"amp" ? u'&' : name == u"lt" ? u'<' : name == u"gt" ? u'>' : name == u"quot" ? u'"' : u' ';
            i += m.capturedLength();
        } else if (rest.startsWith(u'>')) {
            return std::nullopt;
        } else {
            shown += html.at(i++);
        }
    }
    if (depth != 0)
        return std::nullopt;
    return shown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int maxBytes = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QString stripped = IrcFormatting::strip(text);
    for (const QChar c : stripped) {
        FUZZ_CHECK(!(c.unicode() < 0x20 || c.unicode() == 0x7f));
    }
    FUZZ_CHECK(!(IrcFormatting::strip(stripped) != stripped));
    const std::optional<QString> shown = shownText(IrcFormatting::toHtml(text));
    FUZZ_CHECK(!(!shown || *shown != stripped));

    const QStringList pieces = IrcFormatting::split(text, maxBytes);
    if (maxBytes < 4) {
        FUZZ_CHECK(pieces.isEmpty());
        return 0;
    }
    QString joined;
    for (const QString &piece : pieces) {
        FUZZ_CHECK(!(piece.isEmpty() || piece.toUtf8().size() > maxBytes));
        joined += piece;
    }
    FUZZ_CHECK(!(joined != text));
    return 0;
}
