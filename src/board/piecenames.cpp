#include "board/piecenames.h"

#include "board/boardpicture.h"
#include "toolkit/afterrepaint.h"
#include "toolkit/twips.h"

#include <QCoreApplication>

#include <cmath>
#include <utility>

PieceNames::PieceNames(BoardPicture *board, QObject *parent)
    : QObject(parent)
    , m_board(board)
{
    for (Pieces::Colour colour : {Pieces::Black, Pieces::White})
        for (int i = 0; i < Pieces::PerColour; ++i)
            rename({colour, i});
    connect(board, &BoardPicture::moved, this, &PieceNames::changed);
    connect(board, &BoardPicture::crownChanged, this, &PieceNames::changed);
}

QString PieceNames::identity(Pieces::Piece piece)
{
    return QCoreApplication::translate("PieceNames", "%1 %2")
        .arg(piece.colour == Pieces::Black ? QCoreApplication::translate("PieceNames", "black")
                                           : QCoreApplication::translate("PieceNames", "white"))
        .arg(piece.index);
}

QString PieceNames::square(int row, int column)
{
    using namespace BoardGeometry;
    if (row < 0 || row >= BoardCells || column < 0 || column >= Columns)
        return QCoreApplication::translate("PieceNames", "off the board");
    const QString place =
        QCoreApplication::translate("PieceNames", "row %1, column %2").arg(row).arg(column);
    if (column < BoardCells)
        return place;
    return QCoreApplication::translate("PieceNames", "dead-piece area, %1").arg(place);
}

BoardGeometry::Cell PieceNames::cellOf(Pieces::Piece piece) const
{
    using namespace BoardGeometry;
    const QPointF at = m_board->place(piece);
    const double x = at.x() + PieceTwips / 2.0 - Twips::left(m_board);
    const double y = at.y() + PieceTwips / 2.0 - Twips::top(m_board);
    return {int(std::floor(y / CellTwips)), int(std::floor(x / CellTwips))};
}

void PieceNames::changed(Pieces::Piece piece)
{
    // A piece may be placed more than once in one handler (a set of positions): it is renamed
    // once the handler has returned, so that a screen reader hears one name and not a square
    // between; and after the frame that shows the change, which the renaming need not hold up.
    if (m_moved.contains(piece))
        return;
    m_moved.append(piece);
    if (m_moved.size() == 1)
        Toolkit::afterRepaint(this, [this] { renameMoved(); });
}

void PieceNames::renameMoved()
{
    const QList<Pieces::Piece> moved = std::exchange(m_moved, {});
    for (const Pieces::Piece &piece : moved)
        rename(piece);
}

void PieceNames::rename(Pieces::Piece piece)
{
    const BoardGeometry::Cell cell = cellOf(piece);
    QString name = identity(piece);
    if (m_board->crowned(piece))
        name += QStringLiteral(", ") + QCoreApplication::translate("PieceNames", "king");
    name += QStringLiteral(", ") + square(cell.row, cell.column);
    if (m_board->pieceName(piece) == name)
        return;
    m_board->setPieceName(piece, name); // reported to screen readers as a change of name
    emit renamed(piece);
}
