#pragma once

#include "record/gamerecord.h"
#include "record/pdngame.h"

// One game of the record as a PDN game of English draughts (GameType 21).
//
// The record holds what was moved; PDN holds turns. A turn is a step of one piece from a square
// to a square, or a capture. Since the program enforces no rule, a capture is recognised from
// what was moved: a piece jumps two squares along a diagonal, and the piece of the other colour
// on the square it jumps goes to a dead-piece area, by either player: after the jump, at any
// time as long as it has not moved since, or just before it, with no step of its own side
// between. Jumps of one piece that each capture and follow on from each other are one turn
// (11x18x25). A man that ends a turn on the far row counts as crowned, as PDN has it, whether or
// not a crown was put on.
//
// What a turn cannot show is said in a comment: a turn that is not a legal-looking step (not to a
// neighbouring square, a man going back, a side moving twice), a piece taken off or put back
// without a capture, a crown, the board set anew. Where the squares then differ from what the
// moves lead to, the comment also holds the position in the program's own command
//   {the white piece on 22 was taken off [%fen B:W21,23:B1,2]}
// which other programs show as text and PdnReplay sets, so that an export replays to the board it
// came from. A game that did not start from the standard start with black to move has a [FEN] tag.
// Comments are written in English, whatever the program's language: the file may go anywhere.
namespace PdnExport {

// The game that entry i belongs to, with its tags: [Event "Tessarin game"], [Site] the room,
// [Date] of its start, [Black] and [White] whoever moved most of that colour's pieces on the
// board ("?" for nobody), [Result "*"], [GameType "21"] and [FEN] when needed.
PdnGame game(const GameRecord &record, int i);

} // namespace PdnExport
