#include "board/boardcursor.h"

#include "board/boardpicture.h"
#include "board/piecenames.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// The mark: a blue frame with a white line inside, plain on the dark and the light squares, on
// black and white pieces alike.
const QColor MarkOuter(0, 0, 255);
const QColor MarkInner(255, 255, 255);

} // namespace

BoardCursor::BoardCursor(BoardPicture *board)
    : QWidget(board->parentWidget())
    , m_board(board)
{
    setObjectName(QStringLiteral("boardCursor"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::TabFocus);
    setGeometry(board->geometry());
    raise();
    // The mark of a piece picked up follows it, should the room move it meanwhile.
    connect(board, &BoardPicture::moved, this, [this](Pieces::Piece piece) {
        if (m_picked == piece)
            update();
    });
    setAccessibleDescription(tr("Arrow keys choose a square. Space or Enter picks up the piece "
                                "there and, pressed again, puts it down in the chosen square. "
                                "Esc lets go of it. K crowns the piece there, or takes its crown off."));
    updateAccessibleName();
}

void BoardCursor::updateAccessibleName()
{
    // What the marked square holds, and what is being carried: read out as the mark moves.
    const std::optional<Pieces::Piece> here = pieceAt(m_cell);
    const bool light = m_cell.column < BoardGeometry::BoardCells
        && !BoardGeometry::isPlayingSquare(m_cell.row, m_cell.column);
    const QString holds = here ? PieceNames::identity(*here)
        : light                ? tr("light square")
                               : tr("empty");
    QString name =
        tr("Board, %1, %2").arg(PieceNames::square(m_cell.row, m_cell.column), holds);
    if (m_picked)
        name += tr(", carrying %1").arg(PieceNames::identity(*m_picked));
    if (name != accessibleName())
        setAccessibleName(name);
}

BoardCursor::~BoardCursor() = default;

void BoardCursor::setCell(BoardGeometry::Cell cell)
{
    cell.row = qBound(0, cell.row, Rows - 1);
    cell.column = qBound(0, cell.column, Columns - 1);
    if (cell.row == m_cell.row && cell.column == m_cell.column)
        return;
    m_cell = cell;
    update();
    updateAccessibleName();
    emit cellChanged(m_cell);
}

QRect BoardCursor::cellRect(BoardGeometry::Cell cell) const
{
    using BoardGeometry::CellPixels;
    QWidget *top = window();
    const QPoint corner =
        mapFrom(top, m_board->mapTo(top, QPoint(cell.column, cell.row) * CellPixels));
    return {corner, QSize(CellPixels, CellPixels)};
}

std::optional<Pieces::Piece> BoardCursor::pieceAt(BoardGeometry::Cell cell) const
{
    // What a press there would reach: a blocker or caption in front of the board hides a piece.
    QWidget *top = window();
    const QPoint point = mapTo(top, cellRect(cell).center());
    if (top->childAt(point) != m_board)
        return std::nullopt;
    return m_board->pieceAt(m_board->mapFrom(top, point));
}

void BoardCursor::keyPressEvent(QKeyEvent *event)
{
    const bool plain = event->modifiers() == Qt::NoModifier
        || event->modifiers() == Qt::KeypadModifier;
    if (!plain) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        setCell({m_cell.row, m_cell.column - 1});
        break;
    case Qt::Key_Right:
        setCell({m_cell.row, m_cell.column + 1});
        break;
    case Qt::Key_Up:
        setCell({m_cell.row - 1, m_cell.column});
        break;
    case Qt::Key_Down:
        setCell({m_cell.row + 1, m_cell.column});
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_picked)
            drop();
        else
            pick(pieceAt(m_cell));
        break;
    case Qt::Key_K:
        if (const std::optional<Pieces::Piece> piece = pieceAt(m_cell) ? pieceAt(m_cell) : m_picked)
            emit crownRequested(*piece);
        break;
    case Qt::Key_Escape:
        if (!m_picked) {
            QWidget::keyPressEvent(event);
            return;
        }
        putDown();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void BoardCursor::pick(std::optional<Pieces::Piece> piece)
{
    if (!piece)
        return;
    m_picked = piece;
    update();
    updateAccessibleName();
    emit pickedChanged();
}

void BoardCursor::drop()
{
    const Pieces::Piece piece = *m_picked;
    const QPointF before = m_board->place(piece);
    QWidget *top = window();
    m_board->deliverDrop(piece, mapTo(top, cellRect(m_cell).center()));
    // The drop handler, not this control, decides: a piece it placed has moved (the middle of
    // the piece's own cell is the piece itself, so a drop that takes never leaves it in place).
    const bool moved = m_picked && m_board->place(piece) != before;
    if (moved)
        m_picked.reset();
    update();
    updateAccessibleName();
    emit dropped(piece, moved);
}

void BoardCursor::putDown()
{
    if (!m_picked)
        return;
    m_picked.reset();
    update();
    updateAccessibleName();
    emit pickedChanged();
}

void BoardCursor::focusInEvent(QFocusEvent *event)
{
    updateAccessibleName(); // pieces may have moved since the board last had the focus
    QWidget::focusInEvent(event);
    update();
}

void BoardCursor::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    putDown();
    update();
}

void BoardCursor::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter p(this);
    const QRect cell = cellRect(m_cell);
    p.setPen(QPen(MarkOuter, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(cell.adjusted(1, 1, -1, -1));
    p.setPen(QPen(MarkInner, 1));
    p.drawRect(cell.adjusted(2, 2, -3, -3));
    if (!m_picked)
        return;
    // The piece picked up, marked where it stands, and its outline in the marked cell, as a
    // drag shows it under the pointer.
    const QRect shown = m_board->pieceRect(*m_picked);
    const QRect piece(mapFrom(window(), m_board->mapTo(window(), shown.topLeft())), shown.size());
    p.setPen(QPen(MarkOuter, 1, Qt::DashLine));
    p.drawRect(piece.adjusted(-2, -2, 1, 1));
    QRect outline(QPoint(), piece.size());
    outline.moveCenter(cell.center());
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    p.drawRect(outline.adjusted(0, 0, -1, -1));
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    p.drawRect(outline.adjusted(1, 1, -2, -2));
}
