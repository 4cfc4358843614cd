#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// What a line typed into the pane's input line asks for. Text goes to the room; "/me text" is an
// action, "/msg nick text" a whisper, "/mode [#room] modes" changes the room's modes, "/login"
// asks for an account, "/logout" forgets it, "/help" says what there is, "//text" sends text that
// starts with a slash. Everything else is refused with a sentence that says why. A pure function:
// the caller does what it says.
//
//   input   = text | "//" text | "/" command [" " rest]
//   command = case-insensitive, up to the first space
//
// @code
//   const IrcSlashCommand c = IrcSlashCommand::parse("/msg bob hi", true, "#Checkers");
//   c.action;              // SendWhisper
//   c.nick; c.text;        // "bob", "hi"
// @endcode
struct IrcSlashCommand
{
    Q_DECLARE_TR_FUNCTIONS(IrcSlashCommand)

public:
    enum class Action {
        Refuse,       // say the note; the input stays
        Tell,         // say the note; the input is done
        SendMessage,  // text
        SendAction,   // text
        SendWhisper,  // nick, text
        SetRoomModes, // modes
        AskForLogin,
        Logout,       // then say the note
    };

    Action action = Action::Refuse;
    QString nick;
    QString text;
    QStringList modes;
    QString note;

    // inRoom: whether sending can work now; channel: the room to name in the help (empty: none yet).
    static IrcSlashCommand parse(const QString &input, bool inRoom, const QString &channel);
};
