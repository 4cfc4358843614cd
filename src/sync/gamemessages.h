#pragma once

#include "room/data/datavalue.h"

#include <array>
#include <optional>

// The three kinds of game data that keep the boards of a room alike. Each travels as one data
// value:
//
//   move        16-bit array, lower bound 0: 0, colour, index, left, top
//   request     the single 16-bit integer 1
//   positions   16-bit array, lower bound 0: 2, then left and top of black 0-11, white 0-11
//
// Positions are a piece's Left and Top in twips of the main window's client area.
namespace GameMessages {

enum Kind : qint16 { MoveKind = 0, RequestKind = 1, PositionsKind = 2 };

// SendData's first two arguments.
constexpr qint32 WholeRoom = -1;
constexpr qint16 ToRoom = 0;
constexpr qint16 ToParticipant = 1;

constexpr int MoveElements = 5;
constexpr int PieceCount = 24;
constexpr int PositionsElements = 1 + 2 * PieceCount;
constexpr int PiecesPerColour = PieceCount / 2;

enum Colour : qint16 { Black = 0, White = 1 };

// A place in twips as the controls hold it.
struct Place
{
    float left = 0;
    float top = 0;
};

// Black 0-11, then white 0-11.
using Places = std::array<Place, PieceCount>;

// Rounds to the nearest whole number, halves to even; empty outside the 16-bit range.
std::optional<qint16> toInt16(float twips);

DataValue moveMessage(qint16 colour, qint16 index, qint16 left, qint16 top);
DataValue positionsRequest();
// A place that does not fit 16 bits travels as 0.
DataValue positionsMessage(const Places &places);

struct Move
{
    Colour colour = Black; // any colour code but 0 means white
    int index = 0;
    qint16 left = 0;
    qint16 top = 0;
};

struct Received
{
    enum class Kind { Ignored, Move, Positions, Request };
    Kind kind = Kind::Ignored;
    Move move;
    std::array<qint16, PositionsElements - 1> positions{}; // element 1 onwards
};

// Tells a received value apart. A move or positions array that is not well-formed (wrong
// bounds, too few elements, a piece index outside 0-11) is ignored as a whole, so that no
// half-applied move or board can result.
Received classify(const DataValue &data);

} // namespace GameMessages
