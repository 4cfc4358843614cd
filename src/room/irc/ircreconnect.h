#pragma once

#include "room/irc/ircend.h"
#include "room/irc/ircpaneline.h"
#include "room/irc/reconnectpolicy.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

class IrcLink;

// Coming back after a lost link. An entry may be tried again once the server has answered it
// (not after a refusal, a ban, a kick or the user's own leaving); the wait grows with each attempt
// (ReconnectPolicy) and starts again once an entry has held a minute; after ReconnectPolicy's
// most attempts in a row it stops and says so. What the user and the game
// said that had not left goes again once the room is entered; whoever stops the waiting is told
// how many lines are given up.
//
// @code
//   IrcReconnect reconnect(link);
//   connect(&reconnect, &IrcReconnect::due, session, &IrcSession::retry);
//   reconnect.newEntry();                   // enterRoom
//   reconnect.serverAnswered();             // the link came up: from now on a loss is retried
//   reconnect.keepUnsent(link.takeUnsent()); // the link dropped
//   reconnect.scheduleAfter(end);           // due() in a couple of seconds
//   reconnect.entered(timeouts.heldMs);     // the lines kept are sent again
// @endcode
class IrcReconnect : public QObject
{
    Q_OBJECT
public:
    // link belongs to the caller and outlives this; random as ReconnectPolicy takes it.
    explicit IrcReconnect(IrcLink &link, std::function<quint32(quint32)> random = {}, QObject *parent = nullptr);

    // A new entry by the user: the count starts again, and until the server answers a loss is final.
    void newEntry();
    void serverAnswered() { m_mayRetry = true; }
    bool mayRetry() const { return m_mayRetry; }
    bool isWaiting() const { return m_retryTimer.isActive(); }

    // The lines a dropped link had not sent; those worth sending again are kept.
    void keepUnsent(const QList<QByteArray> &lines);
    // What was said to the room: a private line (an answer with a board, a whisper) could be
    // minutes old by then, and its nickname someone else's.
    static bool isWorthResending(const QByteArray &line);
    // After the stay has ended with end: due() follows after a back-off when end is a lost link of
    // an entry the server had answered; otherwise the waiting stops. True when an attempt follows.
    bool scheduleAfter(const IrcEnd &end);
    // No further attempt; the lines kept are given up. True when an attempt was waiting.
    bool stop();
    // The room has been entered: the lines kept go again. An entry that holds heldMs was no
    // tight loop, and the next lost link waits the shortest time again.
    void entered(int heldMs);
    // The stay has ended, whether or not it is tried again.
    void stayEnded() { m_heldTimer.stop(); }

signals:
    void due();
    void scheduled(int ms);
    void paneLine(const IrcPaneLine &line);

private:
    IrcLink &m_link;
    ReconnectPolicy m_policy;
    QTimer m_retryTimer;
    QTimer m_heldTimer;     // an entry that holds this long starts the back-off again
    bool m_mayRetry = false; // the server answered once since the user's entry
    QList<QByteArray> m_unsent;
};
