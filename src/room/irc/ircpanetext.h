#pragma once

#include "room/irc/ircpaneline.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// The words the conversation pane shows for one line, stamp first. Plain runs of text, each in
// one look; or HTML, where the network text carries formatting codes that only rich text can
// render. Names and text from the network never become markup: in runs they are plain text, in
// HTML they are escaped.
//
// @code
//   IrcPaneLine line;                           // bob: <b>hi</b>
//   line.kind = IrcPaneLine::Kind::Message;
//   line.nick = "bob";
//   line.text = "<b>hi</b>";
//   IrcPaneText::of(line, "12:00 ").runs;       // {"12:00 ", Plain}, {"<bob> <b>hi</b>", Plain}
// @endcode
struct IrcPaneText
{
    Q_DECLARE_TR_FUNCTIONS(IrcPaneText)

public:
    enum class Look { Plain, Bold, Italic };
    struct Run
    {
        QString text;
        Look look = Look::Plain;
        bool operator==(const Run &other) const { return text == other.text && look == other.look; }
    };

    QList<Run> runs; // empty when the line is HTML
    QString html;

    bool isHtml() const { return runs.isEmpty(); }

    // stamp goes first, as it is, in the plain look.
    static IrcPaneText of(const IrcPaneLine &line, const QString &stamp);
};
