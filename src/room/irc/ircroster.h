#pragma once

#include "room/irc/ircpaneline.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <optional>

class IrcServerFeatures;
struct IrcMessage;

// The members of one channel, kept up to date from the server's lines: the name list (353),
// JOIN, PART, QUIT, KICK, NICK and MODE. Each member has an identifier that is never handed out
// twice; our own is fixed for the roster's life. Nicknames are compared as the server folds them
// (its CASEMAPPING), and whom the user ignores is remembered by folded nickname, across nick
// changes and entries. No sockets: the session feeds it parsed lines.
//
// @code
//   IrcServerFeatures features;
//   IrcRoster roster(features);
//   roster.setChannel("#Checkers");
//   roster.setOwnNick("anna");
//   roster.handle(parseIrcLine(":srv 353 anna = #Checkers :anna @bob").message);
//   roster.handle(parseIrcLine(":bob!b@h NICK Robert").message); // a NickChange pane line
//   roster.idOf("ROBERT"); // bob's identifier
// @endcode
class IrcRoster : public QObject
{
    Q_OBJECT
public:
    struct Participant
    {
        qint32 id = 0;
        QString nick;
        QString prefixes; // channel-status symbols, highest first, e.g. "@+"
        bool ignored = false;
    };

    // features must outlive the roster; it may change (a new ISUPPORT) at any time.
    explicit IrcRoster(const IrcServerFeatures &features, QObject *parent = nullptr);

    void setChannel(const QString &channel) { m_channel = channel; }
    QString channel() const { return m_channel; }
    void setOwnNick(const QString &nick) { m_ownNick = nick; }
    QString ownNick() const { return m_ownNick; }
    qint32 ownId() const { return m_ownId; }

    bool isOwnNick(QStringView nick) const;
    bool isOurChannel(QStringView name) const;
    bool isIgnoredNick(QStringView nick) const;

    QVector<Participant> participants() const { return m_participants; }
    int count() const { return m_participants.size(); }
    std::optional<Participant> participant(qint32 id) const;
    std::optional<qint32> idOf(QStringView nick) const;

    // Applies one line about the members of the channel and returns what the conversation pane
    // should show about it, if anything. Our own JOIN and our own removal by a KICK are left to
    // the caller, as are lines about other channels and members nobody knows.
    std::optional<IrcPaneLine> handle(const IrcMessage &m);
    // Adds ourselves without a status, for a name list that left us out.
    void addSelfIfMissing();
    // False for unknown members and ourselves.
    bool setIgnored(qint32 id, bool ignored);
    // Forgets every member (not whom the user ignores).
    void clear();
    // Call after the features changed (an ISUPPORT line): every member is filed again under its
    // nickname folded the way the case mapping now says. Should the new mapping
    // take two members for one (a server would not hold both), the one that came later is
    // removed; ourselves always stay.
    void featuresChanged();

signals:
    void participantAdded(qint32 id, const QString &nick, const QString &prefixes);
    void participantRemoved(qint32 id);
    void participantChanged(qint32 id); // nick, prefixes or ignore flag
    void participantsCleared();

private:
    void handleNames(const IrcMessage &m);
    std::optional<IrcPaneLine> handleJoin(const IrcMessage &m);
    std::optional<IrcPaneLine> handlePart(const IrcMessage &m);
    std::optional<IrcPaneLine> handleQuit(const IrcMessage &m);
    std::optional<IrcPaneLine> handleKick(const IrcMessage &m);
    std::optional<IrcPaneLine> handleNick(const IrcMessage &m);
    std::optional<IrcPaneLine> handleMode(const IrcMessage &m);

    qint32 allocateId();
    qint32 add(const QString &nick, const QString &prefixes);
    void remove(QStringView nick);
    int indexOf(qint32 id) const { return m_indexById.value(id, -1); }
    void removeAt(int index);

    const IrcServerFeatures &m_features;
    qint32 m_nextId = 1;
    const qint32 m_ownId;
    QString m_channel;
    QString m_ownNick;
    QVector<Participant> m_participants; // in the order they came
    QHash<qint32, int> m_indexById;      // id -> index in m_participants
    QHash<QString, qint32> m_idByNick; // folded nick -> id
    QSet<QString> m_ignoredNicks;      // folded
};
