#pragma once

#include <QMetaType>
#include <QString>

// Something the conversation pane should show, as plain values; the pane escapes, styles and
// stamps it.
struct IrcPaneLine
{
    enum class Kind {
        Message,    // nick: text (to the room)
        Action,     // * nick text (to the room)
        Notice,     // -nick- text
        WhisperIn,  // *nick* text (private, from nick)
        WhisperOut, // -> *other* text (private, to other)
        ActionIn,   // private action from nick
        Join,       // nick
        Part,       // nick, text = reason
        Quit,       // nick, text = reason
        NickChange, // nick became other
        Topic,      // nick set the topic to text (nick empty: the topic found on entry)
        Kick,       // nick kicked other, text = reason
        Mode,       // nick set text
        Info,       // text is a plain sentence
        Error,      // text is a plain sentence about something that failed
    };

    Kind kind = Kind::Info;
    QString nick;
    QString other;
    QString text;
    bool own = false; // nick is this user

    // A plain sentence of the program's own.
    static IrcPaneLine info(const QString &text) { return plain(Kind::Info, text); }
    static IrcPaneLine error(const QString &text) { return plain(Kind::Error, text); }
    // Words from outside (a nickname, a real name, a server's reason) inside such a sentence.
    static QString quoted(const QString &text) { return QStringLiteral("\u201C") + text + QStringLiteral("\u201D"); }

private:
    static IrcPaneLine plain(Kind kind, const QString &text)
    {
        IrcPaneLine line;
        line.kind = kind;
        line.text = text;
        return line;
    }
};

Q_DECLARE_METATYPE(IrcPaneLine)
