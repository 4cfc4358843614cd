/*
 * Turns one pane line into what the conversation pane displays, either as runs of plain text or as
 * one HTML string. of() picks the form by looking for control characters in the network text,
 * sentence() words the line for that form, and of() then puts the stamp in front and expresses the
 * look as runs or as tags. Nothing is kept between calls.
 */
#include "room/irc/ircpanetext.h"

#include "room/irc/ircformatting.h"

#include <algorithm>

namespace {

// Formatting codes and other control characters, which only rich text can render.
bool hasFormattingCodes(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// The words of a pane line: a lead in bold (one's own nick), then the rest in one look. As plain
// text, or as HTML when the network text needs rich text to show its formatting.
struct Sentence
{
    // Both strings are already escaped when made for HTML, so of() may only wrap them in tags;
    // escaping again would show the entities themselves.
    QString boldLead;
    QString text;
    IrcPaneText::Look look = IrcPaneText::Look::Plain;
};

Sentence sentence(const IrcPaneLine &line, bool html)
{
    using Kind = IrcPaneLine::Kind;
    using Look = IrcPaneText::Look;
    // The sentence's own words are escaped before the names and the text go in.
    auto words = [html](const QString &pattern) { return html ? pattern.toHtmlEscaped() : pattern; };
    // Names lose their formatting codes in both forms, which is why of() can choose the form from
    // line.text alone.
    auto name = [html](const QString &nick) {
        const QString plain = IrcFormatting::strip(nick);
        return html ? plain.toHtmlEscaped() : plain;
    };
    const QString nick = name(line.nick);
    const QString other = name(line.other);
    const QString text = html ? IrcFormatting::toHtml(line.text) : line.text;
    // Brings its own space and brackets, so a missing reason leaves nothing behind: "bye" gives
    // "bob left (bye)", an empty text just "bob left".
    const QString reason = line.text.isEmpty() ? QString() : words(QStringLiteral(" (%1)")).arg(text);
    switch (line.kind) {
    case Kind::Message:
        if (line.own)
            return {words(QStringLiteral("<%1>")).arg(nick), u' ' + text};
        // Both values go in with one arg() call, because chained calls would also replace a "%2"
        // that came in with the nickname.
        return {{}, words(QStringLiteral("<%1> %2")).arg(nick, text)};
    case Kind::Action:
        return {{}, words(QStringLiteral("* %1 %2")).arg(nick, text)};
    case Kind::Notice:
        return {{}, words(QStringLiteral("-%1- %2")).arg(nick, text)};
    case Kind::WhisperIn:
        return {{}, words(QStringLiteral("*%1* %2")).arg(nick, text), Look::Italic};
    case Kind::WhisperOut:
        return {{}, words(QStringLiteral("-> *%1* %2")).arg(other, text), Look::Italic};
    case Kind::ActionIn:
        return {{}, words(IrcPaneText::tr("* %1 %2 (private)")).arg(nick, text), Look::Italic};
    case Kind::Join:
        return {{}, words(IrcPaneText::tr("%1 joined")).arg(nick)};
    case Kind::Part:
        return {{}, words(IrcPaneText::tr("%1 left%2")).arg(nick, reason)};
    case Kind::Quit:
        return {{}, words(IrcPaneText::tr("%1 quit%2")).arg(nick, reason)};
    case Kind::NickChange:
        return {{}, line.own ? words(IrcPaneText::tr("You are now known as %1")).arg(other)
                             : words(IrcPaneText::tr("%1 is now known as %2")).arg(nick, other)};
    case Kind::Topic:
        if (line.nick.isEmpty())
            return {{}, line.text.isEmpty() ? words(IrcPaneText::tr("No topic is set"))
                                            : words(IrcPaneText::tr("Topic: %1")).arg(text)};
        return {{}, words(IrcPaneText::tr("%1 set the topic: %2")).arg(nick, text)};
    case Kind::Kick:
        return {{}, words(IrcPaneText::tr("%1 removed %2 from the room%3")).arg(nick, other, reason)};
    case Kind::Mode:
        return {{}, words(IrcPaneText::tr("%1 set mode %2")).arg(nick, text)};
    case Kind::Info:
        return {{}, text};
    case Kind::Error:
        return {{}, text, Look::Bold};
    }
    // Reached only by a value outside the enumerators, since each of them returns inside the
    // switch.
    return {{}, text};
}

} // namespace

IrcPaneText IrcPaneText::of(const IrcPaneLine &line, const QString &stamp)
{
    const bool html = hasFormattingCodes(line.text);
    const Sentence words = sentence(line, html);
    IrcPaneText shown;
    if (html) {
        QString body = words.text;
        // HTML has no runs to carry the look, so it becomes tags around the finished body; the
        // bold lead is put in front afterwards and stays outside them.
        if (words.look == Look::Bold)
            body = QStringLiteral("<b>%1</b>").arg(body);
        else if (words.look == Look::Italic)
            body = QStringLiteral("<i>%1</i>").arg(body);
        if (!words.boldLead.isEmpty())
            body.prepend(QStringLiteral("<b>%1</b>").arg(words.boldLead));
        shown.html = stamp + body;
        return shown;
    }
    // This run is added even when the stamp is empty, and isHtml() relies on it: a plain line must
    // never end up without runs.
    shown.runs.append({stamp, Look::Plain});
    if (!words.boldLead.isEmpty())
        shown.runs.append({words.boldLead, Look::Bold});
    shown.runs.append({words.text, words.look});
    return shown;
}
