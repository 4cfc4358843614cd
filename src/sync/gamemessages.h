#pragma once

#include "board/positions.h"
#include "room/data/datavalue.h"
#include "sync/boardstamp.h"

#include <optional>

// The kinds of game data that keep the boards of a room alike. Each travels as one data value:
//
//   move          16-bit array, lower bound 0: 0, colour, index, left, top [, version, digest]
//   request       the single 16-bit integer 1
//   positions     16-bit array, lower bound 0: 2, then left and top of black 0-11, white 0-11
//                 [, version, digest]
//   announcement  16-bit array, lower bound 0: 3, version, digest
//
// Positions are a piece's Left and Top in twips of the main window's client area. The bracketed
// stamp (BoardStamp, each number's 16 bits as a signed element) is appended after what older
// copies read, so they still read moves and positions as before and ignore announcements.
namespace GameMessages {

enum Kind : qint16 { MoveKind = 0, RequestKind = 1, PositionsKind = 2, AnnouncementKind = 3 };

constexpr int MoveElements = 5;
constexpr int PositionsElements = 1 + 2 * Pieces::Count;
constexpr int StampElements = 2;

// Rounds to the nearest whole number, halves to even; empty outside the 16-bit range.
std::optional<qint16> toInt16(float twips);
// A control's place as it travels: each coordinate as toInt16 gives it, or 0 where it does not
// fit 16 bits.
PiecePlace toPlace(float left, float top);

DataValue moveMessage(qint16 colour, qint16 index, qint16 left, qint16 top,
                      std::optional<BoardStamp> stamp = std::nullopt);
DataValue positionsRequest();
DataValue positionsMessage(const Positions &positions, std::optional<BoardStamp> stamp = std::nullopt);
DataValue announcement(BoardStamp stamp);

struct Move
{
    Pieces::Colour colour = Pieces::Black; // any colour code but 0 means white
    int index = 0;
    PiecePlace place;

    Pieces::Piece piece() const { return {colour, index}; }

    friend bool operator==(const Move &a, const Move &b)
    {
        return a.piece() == b.piece() && a.place == b.place;
    }
};

struct Received
{
    enum class Kind { Ignored, Move, Positions, Request, Announcement };
    Kind kind = Kind::Ignored;
    Move move;
    Positions positions;
    std::optional<BoardStamp> stamp; // from a copy that sends one
};

// Tells a received value apart. A move or positions array that is not well-formed (wrong
// bounds, too few elements, a piece index outside 0-11, a piece off the board picture) is
// ignored as a whole, so that no half-applied move or board can result.
Received classify(const DataValue &data);

} // namespace GameMessages
