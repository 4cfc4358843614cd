#pragma once

#include "room/data/datavalue.h"
#include "room/irc/ircpaneline.h"

#include <QObject>
#include <QString>

#include <optional>

class IrcEntry;
class IrcLink;
class IrcRoster;
struct IrcMessage;

// What the user sends into the room, and the server's answers to it: messages, actions and
// whispers (split to fit a line, echoed to the pane), data values, the topic and WHOIS. Each
// command checks its input first; text that holds CR, LF or NUL never reaches the link.
//
// @code
//   IrcCommands commands(link, roster, entry);
//   commands.sendMessage("hello");               // PRIVMSG #room :hello, and a pane line
//   commands.requestRealName("bob");              // WHOIS bob ... realNameReceived("bob", ...)
// @endcode
class IrcCommands : public QObject
{
    Q_OBJECT
public:
    // All three belong to the caller and outlive the commands.
    IrcCommands(IrcLink &link, const IrcRoster &roster, const IrcEntry &entry, QObject *parent = nullptr);

    bool setTopic(const QString &topic);
    // MODE for our room: arguments as typed after "/mode", the room's name first or left out
    // ("#room -C", "-C"). Other targets are refused.
    bool setRoomModes(const QStringList &arguments);
    bool requestRealName(const QString &nick);
    // recipient ParticipantRef::WholeRoom: the room; otherwise one participant.
    bool sendData(qint32 recipient, const DataValue &value);
    bool sendMessage(const QString &text);
    bool sendAction(const QString &text);
    bool sendWhisper(const QString &nick, const QString &text);
    int textBudget(const QString &target) const;

    // A numeric that answers one of our commands, or any other error while in the room; true
    // when it was one.
    bool handleReply(const IrcMessage &m);

signals:
    void paneLine(const IrcPaneLine &line);
    void realNameReceived(const QString &nick, const QString &realName);

private:
    bool inRoom() const;
    void sayError(const QString &text);
    bool sendText(const QString &target, const QString &text, bool action);

    IrcLink &m_link;
    const IrcRoster &m_roster;
    const IrcEntry &m_entry;
};
