#pragma once

#include "record/draughtsposition.h"

#include <QList>
#include <QString>

// The rules of the draughts games that the program's 8 x 8 board serves without more, as a pure
// function of a position: the legal moves of the side to move, the position after one, and
// whether the game has ended. Squares are the numbers 1-32 of DraughtsPosition; black's men move
// towards the higher numbers (row 7 is where they are crowned), white's towards the lower.
//
//   English draughts (American checkers): men step and jump forward only; kings step and jump
//     one square in every direction; black moves first.
//   Russian draughts: men jump backwards too; kings fly (any distance along a free diagonal,
//     and jump a piece at any distance, landing on any free square beyond it); a man that reaches
//     the far row in a capture is crowned there and goes on jumping as a king; white moves first.
//   Brazilian draughts: as Russian, but the capture that takes the most pieces is compulsory, and
//     a man that reaches the far row in a capture that goes on (as a man) is not crowned.
//   Pool checkers: as Brazilian without the rule of the most pieces; black moves first.
//
// In every variant a capture is compulsory, a capture goes on while the piece can jump again,
// the pieces taken leave the board only when the move ends (a piece cannot be jumped twice,
// and it blocks until then), and a man that ends its move on the far row is crowned.
//
// @code
//   const QList<DraughtsMove> moves = DraughtsRules::legalMoves(position, DraughtsRules::Variant::English);
//   if (moves.isEmpty()) gameOver(DraughtsRules::winnerWhenStuck(position));
//   position = DraughtsRules::after(position, moves.first());
// @endcode
struct DraughtsMove
{
    QList<int> path;     // the square it starts on, then each square it lands on
    QList<int> captured; // the squares of the pieces it takes, in the order it jumps them
    bool crowns = false; // a man that ends on the far row

    int from() const { return path.first(); }
    int to() const { return path.last(); }
    bool isCapture() const { return !captured.isEmpty(); }
    // As PDN writes it: "9-14", "22x15", "1x10x19" (every square landed on).
    QString notation() const;

    friend bool operator==(const DraughtsMove &a, const DraughtsMove &b)
    {
        return a.path == b.path && a.captured == b.captured && a.crowns == b.crowns;
    }
};

namespace DraughtsRules {

enum class Variant { English, Russian, Brazilian, Pool };

Pieces::Colour firstToMove(Variant variant);

// Every legal move of the side to move; empty when it has no piece or cannot move.
QList<DraughtsMove> legalMoves(const DraughtsPosition &position, Variant variant);
// The position after a move (one of legalMoves), the other side to move.
DraughtsPosition after(const DraughtsPosition &position, const DraughtsMove &move);

// The side that wins when the side to move has no legal move (no pieces, or all blocked).
inline Pieces::Colour winnerWhenStuck(const DraughtsPosition &position)
{
    return position.sideToMove() == Pieces::Black ? Pieces::White : Pieces::Black;
}

} // namespace DraughtsRules
