#pragma once

#include "board/crowns.h"
#include "board/positions.h"
#include "room/data/datavalue.h"
#include "sync/boardstamp.h"

#include <optional>

// The kinds of game data that keep the boards of a room alike. Each travels as one data value:
//
//   move          16-bit array, lower bound 0: 0, colour, index, left, top [, version, digest
//                 [, black crowns, white crowns [, game clock, game tiebreak]]]
//   request       the single 16-bit integer 1
//   positions     16-bit array, lower bound 0: 2, then left and top of black 0-11, white 0-11
//                 [, version, digest]
//   announcement  16-bit array, lower bound 0: 3, version, digest [, black crowns, white crowns]
//   crown         16-bit array, lower bound 0: 4, colour, index, crowned [, version, digest
//                 [, black crowns, white crowns [, game clock, game tiebreak]]]
//   takeback request  16-bit array, lower bound 0: 5, version, digest (the asker's board)
//   takeback answer   16-bit array, lower bound 0: 6, reply, version, digest (the request's)
//
// Positions are a piece's Left and Top in twips of the main window's client area. The bracketed
// stamp (BoardStamp, each number's 16 bits as a signed element) is appended after what older
// copies read, so they still read moves and positions as before and ignore announcements. The
// crowns of the sender's board (Crowns::mask of each colour) follow the stamp, in moves and
// positions too: older copies read neither them nor the crown message (kind 4). A move or crown
// may name the game it was made in after the crowns (GameStamp), for the board state that merges.
namespace GameMessages {

enum Kind : qint16 {
    MoveKind = 0,
    RequestKind = 1,
    PositionsKind = 2,
    AnnouncementKind = 3,
    CrownKind = 4
};
// A player's request to take back the last move, and the other player's answer.
enum TakebackKind : qint16 { TakebackRequestKind = 5, TakebackAnswerKind = 6 };

constexpr int MoveElements = 5;
constexpr int PositionsElements = 1 + 2 * Pieces::Count;
constexpr int StampElements = 2;
constexpr int CrownElements = 4;
constexpr int CrownsElements = 2; // the board's crowns, after a stamp
constexpr int GameElements = 2;   // a move's or crown's game, after the crowns
// After an answer's crowns: 1 when the board came from no member (see positionsMessage).
constexpr int FromNobodyElements = 1;
constexpr int TakebackRequestElements = 1 + StampElements;
constexpr int TakebackAnswerElements = 2 + StampElements;

// The other player's answer to a request to take back the last move.
enum class TakebackReply : qint16 {
    Declined = 0, // the user said No
    Agreed = 1,   // the user said Yes: the board before the last move follows, as positions
    Unable = 2    // the answering board is not the one asked about, or has no move to take back
};

// The game a move or crown was made in: the stamp of its opening, the clock's low 16 bits and the
// opener's tiebreak.
struct GameStamp
{
    quint16 clock = 0;
    quint16 tiebreak = 0;

    friend bool operator==(const GameStamp &a, const GameStamp &b)
    {
        return a.clock == b.clock && a.tiebreak == b.tiebreak;
    }
};

// Rounds to the nearest whole number, halves to even; empty outside the 16-bit range.
std::optional<qint16> toInt16(float twips);
// A control's place as it travels: each coordinate as toInt16 gives it, or 0 where it does not
// fit 16 bits.
PiecePlace toPlace(float left, float top);

// The crowns go only where a stamp goes: right after it; the game only after the crowns.
DataValue moveMessage(qint16 colour, qint16 index, qint16 left, qint16 top,
                      std::optional<BoardStamp> stamp = std::nullopt,
                      std::optional<Crowns> crowns = std::nullopt,
                      std::optional<GameStamp> game = std::nullopt);
DataValue positionsRequest();
// fromNobody marks an answer whose board no member sent its sender (it asked and nobody
// answered): it goes only with a stamp and crowns, after them.
DataValue positionsMessage(const Positions &positions, std::optional<BoardStamp> stamp = std::nullopt,
                           std::optional<Crowns> crowns = std::nullopt, bool fromNobody = false);
DataValue announcement(BoardStamp stamp, std::optional<Crowns> crowns = std::nullopt);
DataValue crownMessage(Pieces::Piece piece, bool crowned, std::optional<BoardStamp> stamp = std::nullopt,
                       std::optional<Crowns> crowns = std::nullopt,
                       std::optional<GameStamp> game = std::nullopt);
// To the room: the stamp is of the asker's board, the one whose last move it asks to take back.
DataValue takebackRequest(BoardStamp stamp);
// To the room: asked is the stamp of the request answered.
DataValue takebackAnswer(TakebackReply reply, BoardStamp asked);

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
    enum class Kind { Ignored, Move, Positions, Request, Announcement, Crown, TakebackRequest, TakebackAnswer };
    Kind kind = Kind::Ignored;
    Move move; // a crown: the piece, its place unused
    Positions positions;
    std::optional<BoardStamp> stamp; // from a copy that sends one; a takeback's always
    bool crowned = false; // a crown: set or taken off
    std::optional<Crowns> crowns; // the sender's board's, from a copy that knows crowns
    std::optional<GameStamp> game; // a move's or crown's, from a copy whose board merges
    bool fromNobody = false; // positions whose sender got its board from no member
    TakebackReply reply = TakebackReply::Declined; // of a takeback answer
};

// Tells a received value apart. A move or positions array that is not well-formed (wrong
// bounds, too few elements, a piece index outside 0-11, a piece off the board picture) is
// ignored as a whole, so that no half-applied move or board can result; so is a crown whose
// third element is neither 0 nor 1, and a takeback answer with a reply other than 0, 1 or 2.
// Crowns after a stamp that name no piece (a mask outside 0-4095) are read as absent.
Received classify(const DataValue &data);

} // namespace GameMessages
