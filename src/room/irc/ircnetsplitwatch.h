#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

class IrcRoster;
class IrcServerFeatures;
struct IrcMessage;

// Netsplits seen from the room. When a link between two servers breaks, every member beyond it
// leaves with a QUIT whose message is the two servers' names; when it heals they JOIN again. The
// watch reports the first such QUIT as began() and, once the first of those members is back and
// the others had a moment to follow, healed(); whoever has not followed by then is no longer
// awaited, so that the next split is noticed. A split nobody comes back from ends with healed()
// after kGiveUpMs. No sockets: the session feeds it the room's QUIT
// and JOIN lines while in the room, before the roster applies them.
//
//   QUIT   :bob!b@h QUIT :hub.example.net leaf.example.net
//   JOIN   :bob!b@h JOIN #room
//
// @code
//   IrcNetsplitWatch watch(roster, features);
//   watch.handle(parseIrcLine(":bob!b@h QUIT :hub.example.net leaf.example.net").message); // began()
//   watch.handle(parseIrcLine(":bob!b@h JOIN #room").message);     // healed() a moment later
// @endcode
class IrcNetsplitWatch : public QObject
{
    Q_OBJECT
public:
    // After the first member comes back, the others get this long to follow.
    static constexpr int kHealSettleMs = 1500;
    // A split that nobody comes back from is over after this long: those who stayed away are gone.
    static constexpr int kGiveUpMs = 15 * 60 * 1000;
    // A member whose QUIT began a split begins none again for this long: where a network passes
    // quit text on, anyone can quit with two server names, and each split begun costs every
    // player's copy a heal.
    static constexpr int kRepeatMs = 60 * 1000;

    // roster and features belong to the caller and outlive the watch.
    IrcNetsplitWatch(const IrcRoster &roster, const IrcServerFeatures &features, QObject *parent = nullptr);

    // A line in the room, before the roster has applied it; other than QUIT and JOIN are let be.
    void handle(const IrcMessage &m);
    // The server's case mapping changed: the members still away are found by the new folding.
    void featuresChanged();
    // The stay has ended: nobody is awaited, and no healed() follows.
    void clear();

    int awaitedCount() const { return int(m_splitNicks.size()); }
    // How long the others get to follow, and how long a split may last without a return
    // (kHealSettleMs and kGiveUpMs unless a test shortens them).
    void setHealSettleMs(int ms) { m_healSettleMs = ms; }
    void setGiveUpMs(int ms) { m_giveUpMs = ms; }
    void setRepeatMs(int ms) { m_repeatMs = ms; }

    // The QUIT message servers give the members cut off by a netsplit: the two servers' names.
    static bool isNetsplitQuit(const QString &message);

signals:
    void began();
    void healed();

private:
    const IrcRoster &m_roster;
    const IrcServerFeatures &m_features;
    QHash<QString, QString> m_splitNicks; // folded nickname: the nickname as it left
    void end();

    QTimer m_healTimer;
    QTimer m_giveUpTimer;
    int m_healSettleMs = kHealSettleMs;
    int m_giveUpMs = kGiveUpMs;
    int m_repeatMs = kRepeatMs;
    // Folded nickname of each member who began a split lately: until when he begins none.
    QHash<QString, QDeadlineTimer> m_lateBeginners;
};
