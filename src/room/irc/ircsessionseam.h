#pragma once

#include <QByteArray>
#include <QObject>

class IrcSession;

// Drives a session without a network, for fuzzing and tests that need no socket: entries are
// connected at once, lines are handed in as a server sends them, and every line the session
// writes is reported. Everything else (timers, pacing) stays as it is.
//
// @code
//   IrcSession session;
//   IrcSessionSeam seam(session);
//   connect(&seam, &IrcSessionSeam::written, ...);     // "NICK anna\r\n", "USER ...", ...
//   session.enterRoom("//irc.test/#room", "anna", {});
//   seam.receive(":irc.test 001 anna :Welcome");
// @endcode
class IrcSessionSeam : public QObject
{
    Q_OBJECT
public:
    // From now on, the session's entries use no socket. The session outlives the seam.
    explicit IrcSessionSeam(IrcSession &session, QObject *parent = nullptr);

    // One line as the server sends it, without CR LF (or several, each ending in CR LF).
    void receive(const QByteArray &bytes);

signals:
    void written(const QByteArray &bytes); // whole lines with CR LF

private:
    IrcSession &m_session;
};
