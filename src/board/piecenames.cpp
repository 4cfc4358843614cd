#include "board/piecenames.h"

#include "toolkit/afterrepaint.h"
#include "toolkit/autodragimage.h"
#include "toolkit/twips.h"

#include <QCoreApplication>
#include <QEvent>

#include <cmath>
#include <utility>

PieceNames::PieceNames(QWidget *picture, const Array &black, const Array &white, QObject *parent)
    : QObject(parent)
    , m_picture(picture)
{
    for (const Array *colour : {&black, &white})
        for (AutoDragImage *piece : *colour) {
            piece->installEventFilter(this);
            m_pieces.insert(piece, {Pieces::colourOf(piece->property("Tag").toString().toInt()),
                                    piece->property("Index").toInt()});
            rename(piece);
        }
}

QString PieceNames::identity(const QWidget *piece)
{
    return identity(Pieces::Piece{Pieces::colourOf(piece->property("Tag").toString().toInt()),
                                  piece->property("Index").toInt()});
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

BoardGeometry::Cell PieceNames::cellOf(const QWidget *piece) const
{
    using BoardGeometry::CellTwips;
    const double x = Twips::left(piece) + Twips::width(piece) / 2 - Twips::left(m_picture);
    const double y = Twips::top(piece) + Twips::height(piece) / 2 - Twips::top(m_picture);
    return {int(std::floor(y / CellTwips)), int(std::floor(x / CellTwips))};
}

bool PieceNames::eventFilter(QObject *watched, QEvent *event)
{
    // A move sets Left, then Top: the piece is renamed once both are set, when the handler that
    // moves it has returned, so that a screen reader hears one name and not a square between;
    // and after the frame that shows the move, which the renaming need not hold up. A crown (the
    // piece's Crowned property) is part of its name too.
    const bool crownChanged = event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "Crowned";
    if (event->type() == QEvent::Move || crownChanged) {
        auto *piece = static_cast<QWidget *>(watched);
        if (!m_moved.contains(piece)) {
            m_moved.append(piece);
            if (m_moved.size() == 1)
                Toolkit::afterRepaint(this, [this] { renameMoved(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void PieceNames::renameMoved()
{
    const QList<QPointer<QWidget>> moved = std::exchange(m_moved, {});
    for (QWidget *piece : moved)
        if (piece)
            rename(piece);
}

void PieceNames::rename(QWidget *piece)
{
    const BoardGeometry::Cell cell = cellOf(piece);
    QString name = identity(m_pieces.value(piece));
    if (piece->property("Crowned").toBool())
        name += QStringLiteral(", ") + QCoreApplication::translate("PieceNames", "king");
    name += QStringLiteral(", ") + square(cell.row, cell.column);
    if (piece->accessibleName() == name)
        return;
    piece->setAccessibleName(name); // reported to screen readers as a change of name
    emit renamed(piece);
}
