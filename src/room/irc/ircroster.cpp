/*
 * Keeps the member vector and its two indexes, identifier to position and folded nickname to
 * identifier, in step with the channel's lines. handle() dispatches a parsed line by its command;
 * the handlers look the nickname up, update the containers, emit a signal carrying the identifier,
 * and return a pane line when there is something to show. Channel and own nickname must be set
 * before lines are fed, because the handlers compare against them. The nickname keys depend on the
 * server's case mapping, so featuresChanged() has to run after a change of mapping and before the
 * next lookup.
 */
#include "room/irc/ircroster.h"

#include "room/irc/ircformatting.h"
#include "room/irc/ircmessage.h"
#include "room/irc/ircnumeric.h"
#include "room/irc/ircserverfeatures.h"

#include <limits>

// allocateId() can run here because m_nextId is declared before m_ownId and already holds 1; the
// others get 2 and up.
IrcRoster::IrcRoster(const IrcServerFeatures &features, QObject *parent)
    : QObject(parent)
    , m_features(features)
    , m_ownId(allocateId())
{
}

void IrcRoster::featuresChanged()
{
    QHash<QString, qint32> byNick;
    QVector<qint32> merged;
    // The vector is in order of arrival, so the first holder of a folded key keeps it. Going from
    // ascii to rfc1459, "a[" (id 2) and "a{" (id 3) both become "a{", and 3 is dropped; were 3
    // ourselves, 2 would go instead.
    for (const Participant &p : std::as_const(m_participants)) {
        const QString folded = m_features.fold(p.nick);
        const auto it = byNick.find(folded);
        if (it == byNick.end()) {
            byNick.insert(folded, p.id);
        } else if (p.id == m_ownId) {
            merged.append(*it);
            *it = p.id;
        } else {
            merged.append(p.id);
        }
    }
    m_idByNick = byNick;
    // The ignored nicknames are kept folded; folding them again keeps what both mappings fold
    // (folding is idempotent under each mapping).
    QSet<QString> ignored;
    for (const QString &nick : std::as_const(m_ignoredNicks))
        ignored.insert(m_features.fold(nick));
    // A stored key can have lost its spelling: "a[" kept as "a{" under rfc1459 does not match "a["
    // under ascii. Members still present are therefore filed again from their real nickname.
    for (const Participant &p : std::as_const(m_participants)) {
        if (p.ignored)
            ignored.insert(m_features.fold(p.nick));
    }
    m_ignoredNicks = ignored;
    // Removal waits until the loops over the vector are done, since it shifts positions. It uses
    // removeAt(), not remove(), because the nickname key now belongs to the member who stays.
    for (qint32 id : std::as_const(merged)) {
        removeAt(indexOf(id));
        emit participantRemoved(id);
    }
}

qint32 IrcRoster::allocateId()
{
    // Identifiers are never reused while the roster lives; 2^31 participants will not come.
    if (m_nextId == std::numeric_limits<qint32>::max())
        return m_nextId;
    return m_nextId++;
}

bool IrcRoster::isOwnNick(QStringView nick) const
{
    return m_features.sameNick(nick, m_ownNick);
}

// With no channel set nothing matches, not even an empty name.
bool IrcRoster::isOurChannel(QStringView name) const
{
    return !m_channel.isEmpty() && m_features.sameChannel(name, m_channel);
}

// Reads the remembered set, so it also answers for people who are not in the channel.
bool IrcRoster::isIgnoredNick(QStringView nick) const
{
    return !isOwnNick(nick) && m_ignoredNicks.contains(m_features.fold(nick));
}

std::optional<IrcRoster::Participant> IrcRoster::participant(qint32 id) const
{
    const int index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_participants.at(index);
}

std::optional<qint32> IrcRoster::idOf(QStringView nick) const
{
    const auto it = m_idByNick.constFind(m_features.fold(nick));
    if (it == m_idByNick.constEnd())
        return std::nullopt;
    return *it;
}

// Renumbers the members behind the gap: taking index 1 out of four turns 2 into 1 and 3 into 2.
// The nickname key and the signal are left to the caller, as the key may already belong to another
// member.
void IrcRoster::removeAt(int index)
{
    m_indexById.remove(m_participants.at(index).id);
    m_participants.remove(index);
    for (int i = index; i < m_participants.size(); ++i)
        m_indexById.insert(m_participants.at(i).id, i);
}

// The nickname must not be in the roster yet, which the callers check with idOf(); a second entry
// would take over the key and leave the first unreachable by name.
qint32 IrcRoster::add(const QString &nick, const QString &prefixes)
{
    const QString folded = m_features.fold(nick);
    const qint32 id = isOwnNick(nick) ? m_ownId : allocateId();
    Participant p;
    p.id = id;
    p.nick = nick;
    p.prefixes = prefixes;
    // Someone ignored on an earlier visit comes back ignored. participantAdded does not carry this
    // flag, so a listener has to read it through participant().
    p.ignored = id != m_ownId && m_ignoredNicks.contains(folded);
    m_indexById.insert(id, int(m_participants.size()));
    m_participants.append(p);
    m_idByNick.insert(folded, id);
    emit participantAdded(id, nick, prefixes);
    return id;
}

void IrcRoster::remove(QStringView nick)
{
    const std::optional<qint32> id = idOf(nick);
    if (!id)
        return;
    m_idByNick.remove(m_features.fold(nick));
    removeAt(indexOf(*id));
    // Emitted once the containers agree, so a slot that asks for this identifier gets nothing.
    emit participantRemoved(*id);
}

void IrcRoster::addSelfIfMissing()
{
    if (!idOf(m_ownNick))
        add(m_ownNick, QString());
}

bool IrcRoster::setIgnored(qint32 id, bool ignored)
{
    const int index = indexOf(id);
    if (index < 0 || id == m_ownId)
        return false;
    Participant &p = m_participants[index];
    const QString folded = m_features.fold(p.nick);
    // The set is what outlasts the member's stay; the flag in Participant mirrors it for display.
    if (ignored)
        m_ignoredNicks.insert(folded);
    else
        m_ignoredNicks.remove(folded);
    // Setting the value it already has still returns true, but sends no signal.
    if (p.ignored != ignored) {
        p.ignored = ignored;
        emit participantChanged(id);
    }
    return true;
}

// m_nextId keeps counting, so a member who is listed again gets a new identifier while ours stays
// the same. One participantsCleared stands in for separate removal signals.
void IrcRoster::clear()
{
    const bool had = !m_participants.isEmpty();
    m_participants.clear();
    m_indexById.clear();
    m_idByNick.clear();
    if (had)
        emit participantsCleared();
}

std::optional<IrcPaneLine> IrcRoster::handle(const IrcMessage &m)
{
    const QString &command = m.command;
    if (m.numeric() == IrcNumeric::RplNamReply)
        handleNames(m);
    else if (command == u"JOIN")
        return handleJoin(m);
    else if (command == u"PART")
        return handlePart(m);
    else if (command == u"QUIT")
        return handleQuit(m);
    else if (command == u"KICK")
        return handleKick(m);
    else if (command == u"NICK")
        return handleNick(m);
    else if (command == u"MODE")
        return handleMode(m);
    return std::nullopt;
}

void IrcRoster::handleNames(const IrcMessage &m)
{
    // :server 353 me symbol #channel :names...
    if (m.params.size() < 4 || !isOurChannel(m.param(2)))
        return;
    const QStringList entries = m.params.last().split(u' ', Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        const IrcServerFeatures::NameEntry name = m_features.splitNameEntry(entry);
        // A member already listed is kept as is; adding it again would give one nickname two
        // identifiers.
        if (name.nick.isEmpty() || idOf(name.nick))
            continue;
        add(name.nick, name.prefixes);
    }
}

std::optional<IrcPaneLine> IrcRoster::handleJoin(const IrcMessage &m)
{
    if (!isOurChannel(m.param(0)) || isOwnNick(m.nick))
        return std::nullopt;
    // A JOIN from a member already listed adds no second entry but still yields a pane line.
    if (!idOf(m.nick))
        add(m.nick, QString());
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::Join;
    line.nick = m.nick;
    return line;
}

std::optional<IrcPaneLine> IrcRoster::handlePart(const IrcMessage &m)
{
    if (!isOurChannel(m.param(0)) || isOwnNick(m.nick) || !idOf(m.nick))
        return std::nullopt;
    remove(m.nick);
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::Part;
    line.nick = m.nick;
    line.text = IrcFormatting::strip(m.param(1));
    return line;
}

// QUIT names no channel, so being in the roster is what makes it concern us; its first parameter
// is already the reason.
std::optional<IrcPaneLine> IrcRoster::handleQuit(const IrcMessage &m)
{
    if (isOwnNick(m.nick) || !idOf(m.nick))
        return std::nullopt;
    remove(m.nick);
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::Quit;
    line.nick = m.nick;
    line.text = IrcFormatting::strip(m.param(0));
    return line;
}

std::optional<IrcPaneLine> IrcRoster::handleKick(const IrcMessage &m)
{
    // :op!u@h KICK #channel victim :reason
    if (!isOurChannel(m.param(0)) || m.params.size() < 2)
        return std::nullopt;
    const QString victim = m.param(1);
    if (isOwnNick(victim) || !idOf(victim))
        return std::nullopt;
    remove(victim);
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::Kick;
    // nick is the one who kicked, other the one who had to go.
    line.nick = m.nick;
    line.other = victim;
    line.text = IrcFormatting::strip(m.param(2));
    return line;
}

std::optional<IrcPaneLine> IrcRoster::handleNick(const IrcMessage &m)
{
    const QString newNick = m.param(0);
    if (newNick.isEmpty())
        return std::nullopt;
    // Both lookups must come before m_ownNick changes, since isOwnNick() compares with it.
    const bool own = isOwnNick(m.nick);
    const std::optional<qint32> id = idOf(m.nick);
    if (own)
        m_ownNick = newNick;
    if (id) {
        const QString oldFolded = m_features.fold(m.nick);
        const QString newFolded = m_features.fold(newNick);
        // A server holds no two members under one nickname: whoever held the new one before is
        // gone unseen. We stay; a member who takes our nickname is the stale one.
        const std::optional<qint32> holder = idOf(newNick);
        // A change of case alone, "bob" to "Bob", finds the same member as holder, and nobody is
        // stale.
        if (holder && *holder != *id) {
            const qint32 stale = *holder == m_ownId ? *id : *holder;
            removeAt(indexOf(stale));
            emit participantRemoved(stale);
            if (stale == *id) {
                m_idByNick.remove(oldFolded);
                return std::nullopt;
            }
        }
        // Remove first, then insert: when only the case changes both keys are equal, and the other
        // order would delete the entry just written.
        m_idByNick.remove(oldFolded);
        m_idByNick.insert(newFolded, *id);
        // The ignore mark moves along with the person, and the old nickname is no longer ignored.
        if (m_ignoredNicks.remove(oldFolded))
            m_ignoredNicks.insert(newFolded);
        // The position is looked up only now, because removing a stale holder may have shifted it.
        m_participants[indexOf(*id)].nick = newNick;
        emit participantChanged(*id);
    }
    if (!own && !id)
        return std::nullopt;
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::NickChange;
    line.nick = m.nick;
    line.other = newNick;
    line.own = own;
    return line;
}

std::optional<IrcPaneLine> IrcRoster::handleMode(const IrcMessage &m)
{
    // :op!u@h MODE #channel +ov-v nick1 nick2 nick3
    if (!isOurChannel(m.param(0)) || m.params.size() < 2)
        return std::nullopt;
    const QString modes = m.param(1);
    int next = 2;
    bool adding = true;
    for (QChar c : modes) {
        if (c == u'+' || c == u'-') {
            adding = c == u'+';
            continue;
        }
        if (!m_features.modeTakesParameter(c, adding))
            continue;
        // An argument is consumed for each letter that takes one, status mode or not, to keep the
        // rest aligned. In "+ob-v anna *!*@host bob" the mask goes to b and is skipped, so that v
        // still finds bob.
        const QString argument = m.param(next++);
        const QChar symbol = m_features.prefixSymbol(c);
        if (symbol.isNull() || argument.isEmpty())
            continue;
        const std::optional<qint32> id = idOf(argument);
        if (!id)
            continue;
        Participant &p = m_participants[indexOf(*id)];
        p.prefixes = m_features.withPrefix(p.prefixes, symbol, adding);
        emit participantChanged(*id);
    }
    // The pane line is returned even when no member's status changed, for example for "+m".
    IrcPaneLine line;
    line.kind = IrcPaneLine::Kind::Mode;
    line.nick = m.nick;
    line.text = m.params.mid(1).join(u' ');
    return line;
}
