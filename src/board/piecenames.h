#pragma once

#include "board/boardgeometry.h"
#include "board/pieces.h"

#include <QList>
#include <QObject>
#include <QString>

class BoardPicture;

// Names the pieces for screen readers by colour, number, crown and square ("white 7, row 4,
// column 2", "white 7, king, row 0, column 2"), and keeps each name current as the piece moves or
// is crowned, whoever does it: the user, a move or a set of positions from the room, a new game.
// Each change is reported as a change of the piece's name. Squares are named as the window shows
// them, so that a turned board names its top left row 0, column 0.
class PieceNames : public QObject
{
    Q_OBJECT
public:
    PieceNames(BoardPicture *board, QObject *parent = nullptr);

    // "white 7"
    static QString identity(Pieces::Piece piece);
    // "row 4, column 2"; in the dead-piece strip, "dead-piece area, row 1, column 9"; "off the
    // board" elsewhere. Rows and columns count from 0, as the grid does.
    static QString square(int row, int column);
    // The cell under the middle of a piece, rows below the board and columns beyond the strip
    // included.
    BoardGeometry::Cell cellOf(Pieces::Piece piece) const;

signals:
    // A piece stands in another square and has its new name.
    void renamed(Pieces::Piece piece);

private:
    void changed(Pieces::Piece piece);
    void rename(Pieces::Piece piece);
    void renameMoved();

    QList<Pieces::Piece> m_moved; // moved since the last renaming, in order
    BoardPicture *m_board;
};
