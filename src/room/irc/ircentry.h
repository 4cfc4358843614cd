#pragma once

#include "room/irc/ircend.h"
#include "room/irc/irclogin.h"
#include "room/irc/ircmessage.h"
#include "room/irc/ircpaneline.h"
#include "room/irc/roompath.h"

#include <QObject>
#include <QTimer>

#include <optional>

class IrcLink;
class IrcRoster;
class IrcServerFeatures;

// The steps from enterRoom to being in the room, and the phase they have reached:
//
//   Idle -> Connecting -> Registering -> Joining -> Listing -> InRoom
//           (link up)     NICK, USER     JOIN once   our JOIN    end of the
//                         until welcome  the MOTD    came back;  name list
//                                        has ended   names
//
// Registration tries other nicknames when the server refuses ours; the JOIN waits for the end
// of the welcome so that the server's ISUPPORT is known, or a few seconds for a server that sends
// no MOTD. Refusals and the entry time-out are reported as failed(); the session ends the stay.
//
// With an account to log in to, registration opens with IRCv3 capability negotiation, which holds
// the welcome back until CAP END (a server that does not know CAP welcomes us all the same, and
// the login is then reported as not offered). Without one it is left out: each line before the
// JOIN takes from the pace at which the first moves leave.
//
//   CAP LS 302 -> CAP * LS [*] :caps     (one or more lines)
//   CAP REQ :multi-prefix sasl           (those offered; sasl only with a login)
//   CAP * ACK :...  -> AUTHENTICATE PLAIN -> AUTHENTICATE + -> AUTHENTICATE <base64>
//   900, 903        -> CAP END           (904, 905, 906, 902: the login failed)
//
// @code
//   entry.setConnecting();
//   entry.setRoom(path, "anna", key);                // once the checks have passed
//   entry.startAttempt(120000);                      // each attempt, the first and those after a lost link
//   // link up:   entry.linkUp();                    // NICK, USER
//   // each line: entry.handle(m) || entry.handleRefusal(m) || ...
// @endcode
class IrcEntry : public QObject
{
    Q_OBJECT
public:
    enum class Phase { Idle, Connecting, Registering, Joining, Listing, InRoom };

    // The link, roster and features belong to the caller and outlive the entry.
    IrcEntry(IrcLink &link, IrcRoster &roster, const IrcServerFeatures &features, QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    bool isRegistered() const;
    bool isInRoom() const { return m_phase == Phase::InRoom; }
    // Our user and host as the server showed them in our JOIN; empty before.
    QString ownUser() const { return m_ownUser; }
    QString ownHost() const { return m_ownHost; }
    // The real name USER sends; empty: the alias. Refused (false, and the name kept) with CR, LF
    // or NUL, or when no USER line could carry it.
    bool setRealName(const QString &realName);
    QString realName() const { return m_realName; }
    // The account to log in to at the next attempt's registration; empty: none.
    // After setRoom: kept only when it belongs to the room's server.
    void setLogin(const IrcLogin &login) { m_login = login.belongsTo(m_path.host) ? login : IrcLogin{}; }
    // The account the server says we are logged in to (900); empty when none.
    QString loggedInAccount() const { return m_loggedInAccount; }

    // Why an entry with these cannot even start (a bad room path, alias or key, a login that would
    // cross the network unprotected, lines that cannot be written); nothing when it can.
    std::optional<IrcEnd> refusalOf(const RoomPathResult &path, const QString &alias, const QString &key,
                                    const IrcLogin &login) const;
    // Why the lines an entry with these would send cannot be written (a password or real name
    // too long for a line), checked before anything is sent; nothing when they can.
    std::optional<Irc::EndReason> lineProblem(const QString &channel, const QString &alias,
                                              const QString &key) const;

    // Connecting, before the room path and alias have been checked.
    void setConnecting();
    // The room, alias and key that passed the checks; they are kept for the attempts after a lost
    // link and stay readable after the entry has stopped.
    void setRoom(const RoomPath &path, const QString &alias, const QString &key);
    const RoomPath &path() const { return m_path; }
    QString alias() const { return m_alias; }
    QString key() const { return m_key; }
    // One attempt at the room set last: the nickname tried first is the alias again, and the entry
    // time-out starts.
    void startAttempt(int entryMs);
    // Back to Idle, quietly: whoever stops the entry says why.
    void stop();

    void linkUp();
    // A line of the entry's (the welcome, nickname refusals, the end of the MOTD, our JOIN, the
    // name list and its end); true when it was one and needs nothing more.
    bool handle(const IrcMessage &m);
    // A refusal to let us into the room, once the JOIN has gone; true when it was one.
    bool handleRefusal(const IrcMessage &m);

signals:
    void phaseChanged(IrcEntry::Phase phase);
    void paneLine(const IrcPaneLine &line);
    void joined();  // our JOIN came back; the name list follows
    void entered(); // the name list has ended
    void failed(const IrcEnd &end, bool sayQuit);

private:
    void setPhase(Phase phase);
    void fail(Irc::EndReason reason, bool sayQuit, const QString &text = {});
    void handleWelcome(const IrcMessage &m);
    void handleNickRefused(int numeric);
    void handleOwnJoin(const IrcMessage &m);
    bool handleRegistration(const IrcMessage &m);
    void handleCap(const IrcMessage &m);
    void requestCapabilities();
    void endCapabilities();
    static IrcComposeResult userLine(const QString &realName);
    static IrcComposeResult joinLine(const QString &channel, const QString &key);
    bool sendComposed(const IrcComposeResult &line, const QString &command);
    void sendJoin();
    void enterInRoom();

    IrcLink &m_link;
    IrcRoster &m_roster;
    const IrcServerFeatures &m_features;

    QString m_realName;
    Phase m_phase = Phase::Idle;
    RoomPath m_path;
    QString m_alias;
    QString m_key;
    QString m_ownUser;
    QString m_ownHost;
    int m_nickAttempt = 0;
    QTimer m_entryTimer;
    QTimer m_joinTimer;

    // Capabilities and login, during registration
    IrcLogin m_login;
    QString m_loggedInAccount;
    QStringList m_offeredCaps; // "name" or "name=value", gathered over the LS lines
    bool m_capOpen = false;    // CAP LS sent, CAP END not yet
    QTimer m_loginTimer;
};
