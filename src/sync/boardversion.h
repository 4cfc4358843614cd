#pragma once

#include "board/crowns.h"
#include "board/positions.h"
#include "sync/boardstamp.h"

#include <optional>

// Tells whether this copy's board may differ from another copy's, and which of the two should
// ask the other for its positions, so that boards heal without anyone acting and two copies never
// swap boards back and forth.
//
// Every copy counts the moves it has applied (its own and those received): the board's version.
// Moves, positions and board announcements carry the sender's version and a digest of its board
// after the move. A copy asks for the positions only when the other board is at least as far on:
//
//   move received      the sender's version is not behind ours once the move is applied, and the
//                      digest differs from our board after applying it (we missed something);
//   announcement       the digest differs, and the sender's version is newer than ours, or equal
//                      with the greater digest (an arbitrary rule both sides agree on).
//
// Versions are 16-bit serial numbers: they wrap, and "newer" is the sign of the difference.
//
// @code
//   const BoardStamp stamp = version.ownMove(BoardVersion::digest(board));
//   ...
//   if (version.remoteMove(received.stamp, BoardVersion::digest(board))) askSenderForPositions();
// @endcode
class BoardVersion
{
public:
    static quint16 digest(const Positions &positions);
    // What the boards of copies that know crowns compare: the places' digest, and the crowns when
    // any piece wears one. Without crowns it is the places' digest, as copies that know none
    // reckon it; on the wire the places' digest travels, the crowns beside it.
    static quint16 withCrowns(quint16 placesDigest, Crowns crowns);
    // True when a is later than b in serial-number order.
    static bool newer(quint16 a, quint16 b);

    quint16 version() const { return m_version; }
    BoardStamp stamp(quint16 boardDigest) const { return {m_version, boardDigest}; }

    // Our own move left: the stamp it carries (boardDigest is of our board after the move).
    BoardStamp ownMove(quint16 boardDigest);
    // Our last own move never arrived (the server refused it) and was taken back: it no longer
    // counts.
    void ownMoveWithdrawn() { --m_version; }
    // Someone else's move has been applied. Returns true when we should ask its sender for the
    // positions. A move from a copy that sends no stamp only counts.
    bool remoteMove(std::optional<BoardStamp> stamp, quint16 boardDigest);
    // Another copy announced its board. Returns true when we should ask it for the positions.
    bool announced(BoardStamp stamp, quint16 boardDigest) const;
    // A new game (any board laid out for the whole room) counts as this many moves, so that it is
    // further on than every board of the game before it that a side of a split may have moved
    // on meanwhile, and wins when the boards are compared at the heal. Boards this far apart are
    // of different games; a game's own moves do not come near it.
    static constexpr quint16 kNewGameStep = 1024;
    // The stamp our new game carries, and the version it makes once it left; withdrawn when the
    // server refused it.
    BoardStamp newGame(quint16 boardDigest) const { return {quint16(m_version + kNewGameStep), boardDigest}; }
    void newGameSent() { m_version = quint16(m_version + kNewGameStep); }
    void newGameWithdrawn() { m_version = quint16(m_version - kNewGameStep); }
    // Positions were applied: their version, when they carry one, becomes ours.
    void positionsApplied(std::optional<BoardStamp> stamp);
    // A new entry: the room's count starts again from what the first answer says.
    void reset() { m_version = 0; }

private:
    quint16 m_version = 0;
};
