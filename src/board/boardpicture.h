#pragma once

#include "board/pieces.h"

#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRect>

#include <array>
#include <optional>

class OutlineDrag;

// The board as one control: the board picture, the outline of the last move's cells, and the 24
// pieces with their crowns, drawn in front of both. A change repaints only the cells it touches:
// a piece's old and new place, a crown, an outlined cell. The board is the only control that
// accepts a dropped piece.
//
// Pieces stand at Left, Top in twips of the parent window, as they travel, and are drawn at those
// twips' pixels; where two overlap, the later one of black 0, white 0, black 1-11, white 1-11 lies
// in front. A piece is dragged with the primary button (OutlineDrag: its outline follows the
// pointer, the piece stays) and dropped where the button is let go; a double-click on a piece
// asks for its crown.
//
// Screen readers see each piece as an accessible child of the board (black 0-11, then white 0-11)
// named by setPieceName.
//
// @code
//   auto *board = new BoardPicture(window);
//   board->setPlace({Pieces::White, 7}, 1215, 2715);   // repaints two piece-sized squares
//   connect(board, &BoardPicture::dropped, ...);       // the piece, and the point in twips
// @endcode
class BoardPicture : public QLabel
{
    Q_OBJECT
public:
    explicit BoardPicture(QWidget *parent = nullptr);
    ~BoardPicture() override;

    // ---- Pieces ----
    void setPlace(Pieces::Piece piece, float left, float top);
    // Left, Top in twips of the parent window.
    QPointF place(Pieces::Piece piece) const { return m_places[size_t(Pieces::slotOf(piece))]; }
    void setCrowned(Pieces::Piece piece, bool crowned);
    bool crowned(Pieces::Piece piece) const { return m_crowned[size_t(Pieces::slotOf(piece))]; }
    // Where the piece is drawn, in this control's pixels; it may lie partly or wholly outside.
    QRect pieceRect(Pieces::Piece piece) const;
    // The frontmost piece drawn at `point` (this control's pixels), if any.
    std::optional<Pieces::Piece> pieceAt(const QPoint &point) const;

    // The name screen readers read for the piece; a change is reported to them.
    void setPieceName(Pieces::Piece piece, const QString &name);
    QString pieceName(Pieces::Piece piece) const { return m_names[size_t(Pieces::slotOf(piece))]; }

    // ---- Drops ----
    // A drop of `piece` at x, y (twips of this control): reported as dropped().
    void DragDrop(Pieces::Piece piece, float x, float y);
    // The drop delivery of a released drag: `piece` let go at `pointInWindow` (pixels of the
    // window's client area) lands on the board when the board's picture is what lies in front
    // there. Returns whether it did; a drop on any other control, or on a piece (the dropped one
    // included), does nothing.
    bool deliverDrop(Pieces::Piece piece, const QPoint &pointInWindow);
    bool isDragging() const;

    // ---- The last move ----
    // Cells in the picture's pixels; none, the picture as drawn.
    void setOutlined(const QList<QRect> &cells);
    const QList<QRect> &outlined() const { return m_outlined; }

signals:
    void dropped(Pieces::Piece piece, float x, float y);
    // The piece stands elsewhere (moved()) or wears its crown or not (crownChanged()); each is
    // sent after the board has asked for the repaint that shows it.
    void moved(Pieces::Piece piece);
    void crownChanged(Pieces::Piece piece);
    // A double-click on the piece.
    void crownRequested(Pieces::Piece piece);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    const QPixmap &pieceImage(Pieces::Piece piece);

    std::array<QPointF, Pieces::Count> m_places{};
    std::array<bool, Pieces::Count> m_crowned{};
    std::array<QString, Pieces::Count> m_names;
    QList<QRect> m_outlined;
    // The pieces' pictures for m_imagesRatio: [colour][crowned].
    QPixmap m_images[2][2];
    qreal m_imagesRatio = 0;
    OutlineDrag *m_drag;
    std::optional<Pieces::Piece> m_dragged;
};
