/*
 * Follows each piece of game data from sent(), where its stretch is 0, through writing(), which
 * gives it the number of the open stretch, until confirmed() or refused() takes it out. The caller
 * must report lines in the order they really leave and write a returned PING before the line it
 * asked about, since the matching rests on that order alone.
 */
#include "room/irc/ircdatadelivery.h"

namespace {

constexpr QStringView kTokenPrefix = u"tessarin-data-";

} // namespace

void IrcDataDelivery::sent(const QString &target, qint32 recipient, const DataValue &value)
{
    const quint32 serial = m_nextSerial++;
    if (m_pending.size() >= kMaxPending)
        m_pending.removeFirst();
    m_pending.append({serial, target, recipient, value, 0});
}

void IrcDataDelivery::withdrawLast()
{
    // Data already written has a stretch number and stays. A second call in a row does nothing,
    // because the serials no longer match.
    if (!m_pending.isEmpty() && m_pending.last().serial == m_nextSerial - 1 && m_pending.last().stretch == 0)
        m_pending.removeLast();
}

QString IrcDataDelivery::closeStretch()
{
    const quint32 closed = m_stretches.last().number;
    m_stretches.append(Stretch{m_nextStretch++, {}});
    // A server that never answers our PINGs: the oldest stretches are forgotten with their data.
    while (m_stretches.size() > kMaxPending)
        m_stretches.removeFirst();
    return kTokenPrefix.toString() + QString::number(closed);
}

std::optional<QString> IrcDataDelivery::writing(const QString &target, bool gameData)
{
    if (m_stretches.isEmpty())
        m_stretches.append(Stretch{m_nextStretch++, {}});
    std::optional<QString> token;
    const quint8 kind = gameData ? GameData : Text;
    const quint8 written = m_stretches.last().kinds.value(target);
    // After text to "#room" in stretch 1, game data to it gives 1 & ~2 = 1: the token ends in 1
    // and the data joins stretch 2. More text would give 0 and no PING.
    if (written & ~kind)
        token = closeStretch();
    Stretch &open = m_stretches.last();
    open.kinds[target] |= kind;
    if (gameData) {
        // Lines to one target leave in the order they were queued.
        for (Pending &p : m_pending) {
            if (p.stretch == 0 && p.target == target) {
                p.stretch = open.number;
                break;
            }
        }
    }
    return token;
}

std::optional<QString> IrcDataDelivery::markerToken()
{
    if (m_stretches.isEmpty())
        return std::nullopt;
    const Stretch &open = m_stretches.last();
    for (const quint8 kinds : open.kinds) {
        if (kinds & GameData)
            return closeStretch();
    }
    return std::nullopt;
}

// token = "tessarin-data-" stretch
bool IrcDataDelivery::confirmed(QStringView token)
{
    if (!token.startsWith(kTokenPrefix))
        return false;
    bool ok = false;
    const quint32 number = token.mid(kTokenPrefix.size()).toUInt(&ok);
    if (!ok)
        return false;
    // A PONG also settles earlier stretches, while data still queued (stretch 0) stays.
    m_pending.removeIf([number](const Pending &p) { return p.stretch != 0 && p.stretch <= number; });
    // The last stretch is kept because it is still open for writing.
    while (!m_stretches.isEmpty() && m_stretches.first().number <= number && m_stretches.size() > 1)
        m_stretches.removeFirst();
    return true;
}

std::optional<IrcDataDelivery::Pending> IrcDataDelivery::refused(const QString &target)
{
    // Answers come in the order the lines went: everything before the oldest stretch still
    // unconfirmed has had its PONG.
    if (m_stretches.isEmpty() || !(m_stretches.first().kinds.value(target) & GameData))
        return std::nullopt;
    const quint32 stretch = m_stretches.first().number;
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i).stretch == stretch && m_pending.at(i).target == target)
            return m_pending.takeAt(i);
    }
    return std::nullopt;
}

// The counters run on, so a late PONG from before carries a lower number than any new stretch and
// confirms none of the new data.
void IrcDataDelivery::clear()
{
    m_pending.clear();
    m_stretches.clear();
}
