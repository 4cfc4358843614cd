#pragma once

#include "record/pdngame.h"

#include <QString>

// Writes a PDN game the way draughts programs exchange them: the tags, an empty line, the move
// text in lines of at most 79 characters, and the result:
//
//   [Event "Tessarin game"]
//   [GameType "21"]
//
//   1. 11-15 23-19 2. 8-11 22-17 {not a legal-looking step: a man goes back} 3. 9-13 *
//
// Turns alternate from the side to move of the [FEN] tag (black without one); a turn of the second
// side is numbered "1..." where it starts the game or follows a comment. In tag values " and \ are
// escaped; a comment loses any '}' of its text.
namespace PdnWriter {

QString write(const PdnGame &game);

} // namespace PdnWriter
