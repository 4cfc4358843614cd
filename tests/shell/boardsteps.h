#pragma once

#include "board/pieces.h"

#include <QList>
#include <QPointF>
#include <QString>

class Main;

// What tests with several copies of the main window in one process do to and read from a board.
namespace BoardSteps {

// Enters the room at roomPath (//HOST:PORT/#ROOM) as alias through `main`'s chat control and
// returns once the copy is connected and, with waitForAnswer and others in the room, once the
// answer to its catch-up request has come: a move made before it would be overwritten by it.
// False when a step did not happen in time.
bool enterRoom(Main *main, const QString &roomPath, const QString &alias, bool waitForAnswer = true);

// Drags `piece` with the mouse and drops it on the middle of the cell at row, column of `main`'s
// board. The copies' windows lie on top of each other, and a drop lands only where its own window
// is the one in front: the other windows step aside while this one drags, as on a player's screen.
void dropOnCell(Main *main, Pieces::Piece piece, int row, int column);

// Left, Top of every piece in twips: black 0-11, then white 0-11.
QList<QPointF> places(const Main *main);

} // namespace BoardSteps
