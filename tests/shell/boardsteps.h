#pragma once

#include <QList>
#include <QPointF>

class AutoDragImage;
class Main;

// What tests with several copies of the main window in one process do to and read from a board.
namespace BoardSteps {

// Drags `piece` with the mouse and drops it on the middle of the cell at row, column of `main`'s
// board. The copies' windows lie on top of each other, and a drop lands only where its own window
// is the one in front: the other windows step aside while this one drags, as on a player's screen.
void dropOnCell(Main *main, AutoDragImage *piece, int row, int column);

// Left, Top of every piece in twips: black 0-11, then white 0-11.
QList<QPointF> places(const Main *main);

} // namespace BoardSteps
