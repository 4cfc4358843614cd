#pragma once

#include "board/pieces.h"
#include "sync/table.h"

#include <QObject>

class Main;
class QAction;

// The board as this copy shows it: the pieces at the table's places, turned by 180 degrees when
// the user flips the board; their crowns; the last move outlined. It turns drops and the user's
// crowning into the table's calls. Only the view turns: the table, and so every other copy,
// gets the places as they travel.
//
// @code
//   auto *view = new BoardView(main, table);   // pieces follow the table from now on
//   view->flipAction()->trigger();              // white at the bottom
//   view->drop(piece, x, y);                    // the board's drop, in its twips
// @endcode
class BoardView : public QObject
{
    Q_OBJECT
public:
    BoardView(Main &main, Table &table);

    bool flipped() const { return m_flipped; }
    void setFlipped(bool flipped);
    // "Flip board" (Ctrl+F), checkable; in the board's menu and anywhere in the window.
    QAction *flipAction() const { return m_flipAction; }

    // A drop on the board at x, y (twips of the picture as shown): the piece goes to the cell
    // under the point as the view shows it.
    void drop(Pieces::Piece piece, float x, float y);
    // Crowns the piece, or takes its crown off.
    void toggleCrown(Pieces::Piece piece);
    // "Crown" / "Take crown off" for the board's menu over a piece; null for a piece in the
    // dead-piece strip, which wears none.
    QAction *crownAction(Pieces::Piece piece, QObject *parent);

private:
    void show(Pieces::Piece piece, PiecePlace place);
    void showCrown(Pieces::Piece piece, bool crowned);
    void showLastMove();
    void offerFlip(Pieces::Piece moved, PiecePlace place);

    Main &m_main;
    Table &m_table;
    QAction *m_flipAction = nullptr;
    bool m_flipped = false;
    // The flip is offered once, to a user whose moves on the board have all been of black pieces,
    // which start at the top.
    bool m_movedWhite = false;
    bool m_flipOffered = false;
};
