#pragma once

#include "board/pieces.h"

#include <QAccessibleWidget>
#include <array>

class BoardPicture;

// What screen readers find on the board: the picture, named as any control, and for each piece
// an accessible child of its own (black 0-11, then white 0-11), an image read by the name the
// board keeps for it and placed where the piece is drawn.
class BoardAccessible : public QAccessibleWidget
{
public:
    explicit BoardAccessible(BoardPicture *board);
    ~BoardAccessible() override;

    // Makes every BoardPicture get this interface; the board calls it.
    static void install();
    // Tells screen readers that the piece has another name.
    static void nameChanged(BoardPicture *board, Pieces::Piece piece);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    BoardPicture *board() const;

    mutable std::array<QAccessible::Id, Pieces::Count> m_pieces{};
};
