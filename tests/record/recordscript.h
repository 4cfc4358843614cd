#pragma once

#include "record/gamerecord.h"

#include <QString>

// Builds a game record from a short script, one word per entry, so that a test reads like the game:
//   11-15      the piece on 11 goes to 15 (a move by Opal for black, Ruby for white)
//   x18        the piece on 18 goes to its colour's dead-piece area (by the other player)
//   +w18       a white piece from a dead-piece area comes back onto 18
//   l22        the piece on 22 goes to a light square next to it
//   k32, u32   the piece on 32 is crowned, or loses its crown
//   new        a new game: the starting layout
//   fen:F      a new game from the position F
//   board:F    the board laid out as F inside the game (the room's board)
// The record starts with a new game in room //irc.example.net/#Checkers on 1 May 2024.
GameRecord recordOf(const QString &script);
