/*
 * Draws a board position as background picture, disc images and gold rings, either for the widget
 * or into a stand-alone pixmap. Both routes go through one painting function that takes the board
 * as an argument, so a still picture and the live widget look the same. Setting a board stores it,
 * rebuilds the spoken description from the same data and schedules a repaint, which later reads
 * the stored board.
 */
#include "record/widgets/replayboard.h"

#include "board/boardgeometry.h"
#include "board/boardpictures.h"
#include "record/squarenumbers.h"
#include "toolkit/twipsunit.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr QRgb CrownGold = 0xffffc000;

void paintBoard(QPainter &painter, const RecordBoard &board, qreal ratio)
{
    using namespace BoardGeometry;
    painter.drawImage(QPoint(0, 0), BoardPictures::board(ratio));
    const QImage black = BoardPictures::piece(BoardPictures::BlackDisc, ratio);
    const QImage white = BoardPictures::piece(BoardPictures::WhiteDisc, ratio);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted back to front, so that pieces overlap as on the main window (front to back: white
    // 11..1, black 11..1, white 0, black 0).
    QVector<Pieces::Piece> order{{Pieces::Black, 0}, {Pieces::White, 0}};
    // Colour is the outer loop, so the black pieces from 1 up are queued before the white ones and
    // white lies on top where they overlap.
    for (Pieces::Colour colour : {Pieces::Black, Pieces::White})
        for (int i = 1; i < Pieces::PerColour; ++i)
            order.append({colour, i});
    for (const Pieces::Piece &piece : order) {
        const PiecePlace place = board.places.at(piece.colour, piece.index);
        // Places are in twips on the main window; taking off the picture's corner and dividing
        // gives pixels inside this picture.
        const QPoint at((place.left - PictureLeft) / Twips::PerPixel,
                        (place.top - PictureTop) / Twips::PerPixel);
        painter.drawImage(at, piece.colour == Pieces::Black ? black : white);
        if (board.crowned(piece)) {
            painter.setPen(QPen(QColor::fromRgb(CrownGold), 2));
            painter.setBrush(Qt::NoBrush);
            const QRectF disc(at, QSizeF(PiecePixels, PiecePixels));
            // The ring is inset 5 pixels from the disc's box; with a pen 2 wide its stroke covers
            // about 4 to 6 pixels in from the edge.
            painter.drawEllipse(disc.adjusted(5, 5, -5, -5));
        }
    }
}

} // namespace

ReplayBoard::ReplayBoard(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    setAccessibleName(tr("Replay board"));
}

QSize ReplayBoard::sizeHint() const
{
    return {BoardGeometry::PictureWidthPixels, BoardGeometry::PictureHeightPixels};
}

void ReplayBoard::setBoard(const RecordBoard &board)
{
    m_board = board;
    QStringList squares[2];
    for (int slot = 0; slot < Pieces::Count; ++slot) {
        // Slots run through the black pieces first, then the white: slot PerColour + 3 is white
        // piece 3.
        const Pieces::Piece piece{slot < Pieces::PerColour ? Pieces::Black : Pieces::White,
                                  slot % Pieces::PerColour};
        const SquareNumbers::Location at = SquareNumbers::locate(board.places.all()[size_t(slot)]);
        // Pieces that stand on no numbered square are left out of the description.
        if (at.kind == SquareNumbers::Location::Kind::Square)
            squares[piece.colour].append(board.crowned(piece) ? tr("%1 crowned").arg(at.square)
                                                              : QString::number(at.square));
    }
    setAccessibleDescription(tr("Black on %1; white on %2")
                                 .arg(squares[Pieces::Black].join(QStringLiteral(", ")),
                                      squares[Pieces::White].join(QStringLiteral(", "))));
    update();
}

QPixmap ReplayBoard::picture(const RecordBoard &board, qreal ratio)
{
    // At ratio 2 the pixmap holds twice the pixels each way, and setting the ratio lets the
    // painter keep using the same logical coordinates.
    QPixmap pixmap(QSize(BoardGeometry::PictureWidthPixels, BoardGeometry::PictureHeightPixels) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintBoard(painter, board, ratio);
    return pixmap;
}

void ReplayBoard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBoard(painter, m_board, devicePixelRatioF());
}
