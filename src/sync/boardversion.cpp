#include "sync/boardversion.h"

quint16 BoardVersion::digest(const Positions &positions)
{
    // FNV-1a over the places' bytes, left then top, low byte first, folded to 16 bits.
    quint32 hash = 2166136261u;
    const auto add = [&hash](qint16 coordinate) {
        const quint16 bits = quint16(coordinate);
        for (quint8 byte : {quint8(bits & 0xFF), quint8(bits >> 8)}) {
            hash ^= byte;
            hash *= 16777619u;
        }
    };
    for (const PiecePlace &place : positions.all()) {
        add(place.left);
        add(place.top);
    }
    return quint16((hash >> 16) ^ (hash & 0xFFFF));
}

quint16 BoardVersion::withCrowns(quint16 placesDigest, Crowns crowns)
{
    if (crowns.isEmpty())
        return placesDigest;
    // FNV-1a over the places' digest and the two colours' crown masks, low bytes first.
    quint32 hash = 2166136261u;
    for (quint16 value : {placesDigest, quint16(crowns.mask(Pieces::Black)),
                          quint16(crowns.mask(Pieces::White))}) {
        for (quint8 byte : {quint8(value & 0xFF), quint8(value >> 8)}) {
            hash ^= byte;
            hash *= 16777619u;
        }
    }
    return quint16((hash >> 16) ^ (hash & 0xFFFF));
}

bool BoardVersion::newer(quint16 a, quint16 b)
{
    return qint16(quint16(a - b)) > 0;
}

BoardStamp BoardVersion::ownMove(quint16 boardDigest)
{
    ++m_version;
    return {m_version, boardDigest};
}

bool BoardVersion::remoteMove(std::optional<BoardStamp> stamp, quint16 boardDigest)
{
    quint16 next = quint16(m_version + 1);
    if (stamp && newer(stamp->version, next))
        next = stamp->version; // we missed moves in between
    m_version = next;
    // Ours is further on when both moved at once: then the sender learns of our move from us.
    return stamp && stamp->digest != boardDigest && !newer(m_version, stamp->version);
}

bool BoardVersion::announced(BoardStamp stamp, quint16 boardDigest) const
{
    if (stamp.digest == boardDigest)
        return false;
    // Half the circle apart, neither version is newer than the other: like equal versions, the
    // digests decide, so that one of the two still asks.
    const quint16 apart = quint16(stamp.version - m_version);
    if (apart != 0 && apart != 0x8000)
        return newer(stamp.version, m_version);
    return stamp.digest > boardDigest;
}

void BoardVersion::positionsApplied(std::optional<BoardStamp> stamp)
{
    if (stamp)
        m_version = stamp->version;
}
