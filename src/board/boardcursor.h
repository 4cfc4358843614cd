#pragma once

#include "board/boardgeometry.h"
#include "board/pieces.h"

#include <QWidget>

#include <optional>

class BoardPicture;

// Moving pieces with the keyboard: a control that lies over the board picture and takes the
// focus. It marks one cell of the grid (the board and the dead-piece strip); the arrow keys move
// the mark, Space or Enter picks up the piece that a press at the middle of the cell would pick
// up, and Space or Enter again drops it at the middle of the marked cell, through the very drop
// delivery a released drag uses: the same controls take it, the same handler places it, the
// same refusals apply. A refused drop leaves the piece picked up; Esc, or the focus leaving the
// board, puts it down where it stands. K asks to crown the piece in the marked cell, or to take
// its crown off.
//
// The control is invisible to the mouse: presses and drops pass through it to the board.
//
// @code
//   auto *cursor = new BoardCursor(board);     // a sibling in front of the board
//   cursor->setFocus();
//   // Right, Space (picks up), Down, Down, Enter (drops two rows lower)
// @endcode
class BoardCursor : public QWidget
{
    Q_OBJECT
public:
    // Lies over `board`, in the same parent, in front of everything made before it.
    explicit BoardCursor(BoardPicture *board);
    ~BoardCursor() override;

    BoardGeometry::Cell cell() const { return m_cell; }
    void setCell(BoardGeometry::Cell cell);
    // The middle of the marked cell, in this control's pixels.
    QPoint cellCentre() const { return cellRect(m_cell).center(); }
    // The piece picked up, if any.
    std::optional<Pieces::Piece> picked() const { return m_picked; }
    // The piece a press at the middle of the cell would pick up; none where none would be (an
    // empty cell, a blocker or caption in front).
    std::optional<Pieces::Piece> pieceAt(BoardGeometry::Cell cell) const;

    // Names the control for screen readers by the marked square, what stands there and what is
    // carried; the name changes, and is read out, as any of them changes. Pieces moved by others
    // call for it too.
    void updateAccessibleName();

    static constexpr int Rows = BoardGeometry::BoardCells;
    static constexpr int Columns = BoardGeometry::Columns;

signals:
    // The mark moved to another cell.
    void cellChanged(BoardGeometry::Cell cell);
    // A piece was picked up (picked() set) or put down without a move (picked() empty).
    void pickedChanged();
    // A drop was handed to the board and it placed the piece, or it was refused.
    void dropped(Pieces::Piece piece, bool moved);
    // K: the piece in the marked cell (or, in an empty one, the piece carried) is to be crowned,
    // or its crown taken off.
    void crownRequested(Pieces::Piece piece);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QRect cellRect(BoardGeometry::Cell cell) const;
    void pick(std::optional<Pieces::Piece> piece);
    void drop();
    void putDown();

    BoardPicture *m_board;
    BoardGeometry::Cell m_cell;
    std::optional<Pieces::Piece> m_picked;
};
