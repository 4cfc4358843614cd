#include "room/irc/ircdatadelivery.h"

namespace {

constexpr QStringView kTokenPrefix = u"tessarin-data-";

} // namespace

void IrcDataDelivery::sent(const QString &target, qint32 recipient, const DataValue &value)
{
    const quint32 serial = m_nextSerial++;
    if (m_pending.size() >= kMaxPending)
        m_pending.removeFirst();
    m_pending.append({serial, target, recipient, value});
}

void IrcDataDelivery::withdrawLast()
{
    if (!m_pending.isEmpty() && m_pending.last().serial == m_nextSerial - 1)
        m_pending.removeLast();
}

std::optional<QString> IrcDataDelivery::markerToken()
{
    if (m_pending.isEmpty() || m_pending.last().serial <= m_markedSerial)
        return std::nullopt;
    m_markedSerial = m_pending.last().serial;
    return kTokenPrefix.toString() + QString::number(m_markedSerial);
}

// token = "tessarin-data-" serial
bool IrcDataDelivery::confirmed(QStringView token)
{
    if (!token.startsWith(kTokenPrefix))
        return false;
    bool ok = false;
    const quint32 serial = token.mid(kTokenPrefix.size()).toUInt(&ok);
    if (!ok)
        return false;
    m_pending.removeIf([serial](const Pending &p) { return p.serial <= serial; });
    return true;
}

std::optional<IrcDataDelivery::Pending> IrcDataDelivery::refused(const QString &target)
{
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i).target == target)
            return m_pending.takeAt(i);
    }
    return std::nullopt;
}
