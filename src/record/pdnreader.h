#pragma once

#include "record/pdngame.h"

#include <QByteArrayView>
#include <QString>

// Reads the first game of a PDN file of English draughts, as draughts programs write it (PDN
// 3.0). The file is outside input: whatever it holds gives a game or a status, never more than
// the bounds below.
//
//   file      := game*                     the first game is read, the rest only noticed
//   game      := tag* movetext
//   tag       := '[' NAME '"' VALUE '"' ']'   VALUE with \" and \\ for " and \
//   movetext  := (number | move | nag | comment | variation | escape)* [result]
//   number    := DIGITS '.'+               "12." or "12..."; also "..." alone
//   move      := SQUARE (SEP SQUARE)+ ('!' | '?')*
//                SEP '-' for a step, 'x' or ':' for a capture (11x18x25; 11x25 leaves the way
//                to the replay); SQUARE 1-32
//   nag       := '$' DIGITS
//   comment   := '{' TEXT '}' | ';' TEXT up to the line's end
//   variation := '(' movetext ')'          skipped, nested or not
//   escape    := '%' at a line's start: the line is skipped
//   result    := '1-0' | '0-1' | '1/2-1/2' | '2-0' | '0-2' | '1-1' | '0-0' | '*'
//
// A game of another kind of draughts (a GameType tag other than 21) is refused.
namespace PdnReader {

constexpr qsizetype MaxBytes = 1024 * 1024;
constexpr int MaxTags = 64;
constexpr int MaxTagValue = 1024;  // characters
constexpr int MaxMoves = 2000;      // one side's turns
constexpr int MaxComment = 4000;   // characters kept of a move's comments
constexpr int MaxVariationDepth = 64;
constexpr int MaxSquaresInMove = 13; // twelve captures

enum class Status {
    Ok,
    Empty,             // no tag and no move
    TooLarge,          // more than MaxBytes
    BadTag,            // a tag that is not [Name "value"], or too many or too long
    BadSquare,         // a move with a number that is not a square 1-32
    BadToken,          // something that is no part of PDN
    UnclosedComment,   // '{' without '}'
    UnclosedVariation, // '(' without ')', or nested too deep
    TooManyMoves,
    OtherGameType      // [GameType] names another game
};

struct Result
{
    Status status = Status::Ok;
    PdnGame game;     // as far as it was read
    int line = 0;     // where the error is, from 1
    QString near;     // the text there, shortened
    bool moreGames = false; // the file holds more than the game read
};

Result read(QByteArrayView bytes);

} // namespace PdnReader
