/*
 * Turns mIRC formatting codes into plain text or HTML and cuts long texts into pieces. strip() and
 * toHtml() share one parser, walk(), which hands out runs of visible text and, after each control
 * character, the style now in force. strip() keeps only the runs, while toHtml() wraps them in
 * spans. split() stands apart: it counts UTF-8 bytes and pays no attention to formatting codes.
 */
#include "room/irc/ircformatting.h"

#include <QTextBoundaryFinder>

namespace IrcFormatting {
namespace {

enum : char16_t {
    Bold = 0x02,
    Colour = 0x03,
    HexColour = 0x04,
    Reset = 0x0F,
    Monospace = 0x11,
    Reverse = 0x16,
    Strike = 0x1E,
    Italic = 0x1D,
    Underline = 0x1F,
};

// The 16 standard colours of mIRC's palette; codes 16..98 are rarely used and left unrendered.
constexpr const char *kPalette[16] = {
    "#ffffff", "#000000", "#00007f", "#009300", "#ff0000", "#7f0000", "#9c009c", "#fc7f00",
    "#ffff00", "#00fc00", "#009393", "#00ffff", "#0000fc", "#ff00ff", "#7f7f7f", "#d2d2d2",
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Reads up to two digits at pos; -1 when there are none.
int readColourNumber(QStringView text, qsizetype &pos)
{
    // On success pos moves past the digits. "123" gives 12 and leaves the "3" as text.
    if (pos >= text.size() || !isDigit(text.at(pos)))
        return -1;
    int value = text.at(pos++).unicode() - u'0';
    if (pos < text.size() && isDigit(text.at(pos)))
        value = value * 10 + (text.at(pos++).unicode() - u'0');
    return value;
}

QString readHexColour(QStringView text, qsizetype &pos)
{
    // All six digits are needed. On failure pos stays put, so the characters are shown as ordinary
    // text.
    if (pos + 6 > text.size())
        return {};
    for (qsizetype i = pos; i < pos + 6; ++i) {
        if (!isHexDigit(text.at(i)))
            return {};
    }
    const QString colour = u'#' + text.mid(pos, 6).toString().toLower();
    pos += 6;
    return colour;
}

QString paletteColour(int code)
{
    // An empty result means no colour set; codes from 16 up and -1 give that.
    return code >= 0 && code < 16 ? QString::fromLatin1(kPalette[code]) : QString();
}

struct Style
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool monospace = false;
    bool reverse = false;
    // Empty means the default colour of the surrounding text.
    QString foreground;
    QString background;

    bool plain() const
    {
        return !bold && !italic && !underline && !strike && !monospace && !reverse
            && foreground.isEmpty() && background.isEmpty();
    }

    QString css() const
    {
        QString fg = foreground;
        QString bg = background;
        // Defaults have no value to swap, so white on black stands in for them. With only a red
        // foreground, the swap gives a red background and white text.
        if (reverse) {
            std::swap(fg, bg);
            if (fg.isEmpty())
                fg = QStringLiteral("#ffffff");
            if (bg.isEmpty())
                bg = QStringLiteral("#000000");
        }
        QString css;
        if (bold)
            css += QStringLiteral("font-weight:bold;");
        if (italic)
            css += QStringLiteral("font-style:italic;");
        // Both decorations go into one property, since a second text-decoration would replace the
        // first.
        if (underline || strike) {
            css += QStringLiteral("text-decoration:");
            if (underline)
                css += QStringLiteral(" underline");
            if (strike)
                css += QStringLiteral(" line-through");
            css += u';';
        }
        if (monospace)
            css += QStringLiteral("font-family:monospace;");
        if (!fg.isEmpty())
            css += QStringLiteral("color:") + fg + u';';
        if (!bg.isEmpty())
            css += QStringLiteral("background-color:") + bg + u';';
        return css;
    }
};

// Walks the text, calling onText for runs of visible characters and onStyle when the style
// changes.
template<typename OnText, typename OnStyle>
void walk(QStringView text, OnText onText, OnStyle onStyle)
{
    Style style;
    qsizetype runStart = 0;
    qsizetype pos = 0;
    // Skips empty runs, so codes that follow one another directly do not call onText.
    auto flush = [&](qsizetype end) {
        if (end > runStart)
            onText(text.mid(runStart, end - runStart));
    };
    while (pos < text.size()) {
        const char16_t c = text.at(pos).unicode();
        // Everything from U+0020 up except DEL is visible text; tabs and line breaks therefore
        // count as control characters and are dropped.
        if (c >= 0x20 && c != 0x7F) {
            ++pos;
            continue;
        }
        // The run before the code is handed out first, while the old style still applies to it.
        flush(pos);
        ++pos;
        switch (c) {
        case Bold: style.bold = !style.bold; break;
        case Italic: style.italic = !style.italic; break;
        case Underline: style.underline = !style.underline; break;
        case Strike: style.strike = !style.strike; break;
        case Monospace: style.monospace = !style.monospace; break;
        case Reverse: style.reverse = !style.reverse; break;
        case Reset: style = Style(); break;
        case Colour: {
            const int fg = readColourNumber(text, pos);
            // A colour code without a number switches both colours off.
            if (fg < 0) {
                style.foreground.clear();
                style.background.clear();
                break;
            }
            style.foreground = paletteColour(fg);
            // The comma belongs to the code only when a digit follows. Colour 4 followed by ",2"
            // sets both colours; followed by ",hi" it sets the foreground, keeps the background
            // and leaves ",hi" as text.
            if (pos + 1 < text.size() && text.at(pos) == u',' && isDigit(text.at(pos + 1))) {
                ++pos;
                style.background = paletteColour(readColourNumber(text, pos));
            }
            break;
        }
        case HexColour: {
            const QString fg = readHexColour(text, pos);
            if (fg.isEmpty()) {
                style.foreground.clear();
                style.background.clear();
                break;
            }
            style.foreground = fg;
            if (pos < text.size() && text.at(pos) == u',') {
                // Reads ahead on a copy of the position, so that a comma without a valid colour
                // after it stays in the text.
                qsizetype after = pos + 1;
                const QString bg = readHexColour(text, after);
                if (!bg.isEmpty()) {
                    style.background = bg;
                    pos = after;
                }
            }
            break;
        }
        default:
            break; // other control characters are dropped
        }
        onStyle(style);
        // The next run starts after the code's digits, which keeps them out of the visible text.
        runStart = pos;
    }
    flush(pos);
}

} // namespace

QString strip(QStringView text)
{
    QString out;
    out.reserve(text.size());
    walk(text, [&](QStringView run) { out += run; }, [](const Style &) {});
    return out;
}

QString toHtml(QStringView text)
{
    QString out;
    Style current;
    bool open = false;
    // Starting with true turns a leading space into a non-breaking one. In "a", two spaces, "b"
    // the first space stays ordinary and the second becomes non-breaking. The flag lives across
    // runs, so a code between two spaces changes nothing.
    bool afterSpace = true; // rich text folds runs of spaces; keep them as they were typed
    walk(
        text,
        [&](QStringView run) {
            // The span is opened only when text arrives, so a style that is changed again before
            // any text leaves no empty span.
            if (!open && !current.plain()) {
                out += QStringLiteral("<span style=\"") + current.css() + QStringLiteral("\">");
                open = true;
            }
            for (QChar c : run) {
                const bool space = c == u' ';
                if (space && afterSpace)
                    out += QStringLiteral("&nbsp;");
                else if (space)
                    out += c;
                else
                    out += QString(c).toHtmlEscaped();
                afterSpace = space;
            }
        },
        [&](const Style &style) {
            // Closed at each style report, so spans are never nested and each carries the complete
            // style.
            if (open) {
                out += QStringLiteral("</span>");
                open = false;
            }
            current = style;
        });
    if (open)
        out += QStringLiteral("</span>");
    return out;
}

QStringList split(const QString &text, int maxBytes)
{
    QStringList pieces;
    // A code point takes up to 4 bytes in UTF-8. With a smaller limit a piece might hold nothing
    // and the loop below would not advance, so no pieces are returned.
    if (text.isEmpty() || maxBytes < 4)
        return text.isEmpty() ? pieces : QStringList{};

    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        // Extend the piece cluster by cluster while it fits.
        qsizetype end = start;
        qsizetype lastSpaceEnd = -1;
        int bytes = 0;
        // The finder ran ahead to the cluster that did not fit, or past a cut at a space, so it is
        // set back to where this piece begins.
        graphemes.setPosition(start);
        while (end < text.size()) {
            qsizetype next = graphemes.toNextBoundary();
            if (next < 0)
                next = text.size();
            const int clusterBytes = QStringView(text).mid(end, next - end).toUtf8().size();
            if (bytes + clusterBytes > maxBytes)
                break;
            bytes += clusterBytes;
            // The position after the space is kept, so the space stays at the end of its piece and
            // the joined pieces give the text again.
            if (text.at(end) == u' ')
                lastSpaceEnd = next;
            end = next;
        }
        if (end == start) {
            // One cluster longer than a whole piece: cut it between code points.
            int used = 0;
            while (end < text.size()) {
                // A surrogate pair is kept together; a lone surrogate counts as one unit.
                const int width = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
                const int b = QStringView(text).mid(end, width).toUtf8().size();
                if (used + b > maxBytes)
                    break;
                used += b;
                end += width;
            }
        } else if (end < text.size() && lastSpaceEnd > start + (end - start) / 2) {
            // Cuts back to the space only if more than half of the piece remains. At 10 bytes,
            // "aaaaaaa bbbb" splits after the space at 8, while "a bbbbbbbbbbbb" is cut at 10, as
            // a piece of 2 would waste the line.
            end = lastSpaceEnd;
        }
        pieces.append(text.mid(start, end - start));
        start = end;
    }
    return pieces;
}

} // namespace IrcFormatting
