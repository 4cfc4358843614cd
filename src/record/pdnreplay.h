#pragma once

#include "record/draughtsposition.h"
#include "record/pdngame.h"

// Plays the moves of a PDN game on a position, the way the import does. It checks only what it
// needs to play a move at all, not the rules: the piece must stand on the first square, every
// square it lands on must be free, and a capture must jump a piece of the other colour, which
// leaves the board. A capture written with its ends only (11x25) takes the first way of jumps
// that leads there. A man that ends its move on the far row is crowned.
//
// A comment may set the position, as the program's own export writes where a game left the
// squares in a way its moves cannot show (a piece put back, a crown taken off):
//   {... [%fen W:W21,22:B1,K5]}
//
// @code
//   PdnReplay::Result r = PdnReplay::replay(game);
//   if (r.status == PdnReplay::Status::Ok) show(r.position.board());
// @endcode
class PdnReplay
{
public:
    enum class Status {
        Ok,
        BadFen,      // the [FEN] tag or a [%fen] command is no position
        EmptySquare, // no piece stands where the move starts
        Occupied,    // a square the piece lands on holds another piece
        NoCapture    // a capture that jumps no piece of the other colour
    };

    explicit PdnReplay(const DraughtsPosition &start) : m_position(start) {}

    // The game's starting position: its [FEN] tag, or the standard start.
    static std::optional<DraughtsPosition> startOf(const PdnGame &game);

    // Plays one move; when it cannot be played the position stays as it was.
    Status play(const PdnMove &move);
    // Sets the position a comment's [%fen] command gives, if it holds one.
    Status comment(QStringView text);
    const DraughtsPosition &position() const { return m_position; }
    void setPosition(const DraughtsPosition &position) { m_position = position; }

    struct Result
    {
        Status status = Status::Ok;
        DraughtsPosition position; // where the game ends, or stood before the move that failed
        int failedMove = -1;       // the index of the move that could not be played
    };
    // The whole game, from its starting position and opening comment through every move and the
    // comment after it.
    static Result replay(const PdnGame &game);

private:
    DraughtsPosition m_position;
};
