/*
 * Presents the board to assistive technology as a tree: the picture on top, below it one virtual
 * child per piece, then the picture's ordinary child widgets. Qt's factory hook builds the top
 * interface when a BoardPicture is queried; piece children are made on first request, registered
 * with QAccessible and remembered by id until the destructor deletes them. A piece child reads
 * name, rectangle and visibility live from the board, so nothing here has to be updated when a
 * piece moves.
 */
#include "board/boardaccessible.h"

#include "board/boardpicture.h"

#include <QPointer>
#include <QWindow>

namespace {

Pieces::Piece pieceOfSlot(int slot)
{
    // The inverse of the slot numbering: with twelve pieces a colour, slot 14 is not below 12, so
    // it is white, with index 14 % 12 = 2.
    return {slot < Pieces::PerColour ? Pieces::Black : Pieces::White, slot % Pieces::PerColour};
}

// A piece: no control of its own, but read, placed and reported on like one.
class PieceAccessible : public QAccessibleInterface
{
public:
    PieceAccessible(BoardPicture *board, Pieces::Piece piece)
        : m_board(board)
        , m_piece(piece)
    {
    }

    bool isValid() const override { return m_board; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_board ? m_board->window()->windowHandle() : nullptr;
    }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_board ? QAccessible::queryAccessibleInterface(m_board.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return m_board && t == QAccessible::Name ? m_board->pieceName(m_piece) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!m_board)
            return {};
        const QRect at = m_board->pieceRect(m_piece);
        return {m_board->mapToGlobal(at.topLeft()), at.size()};
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_board || !m_board->isVisible())
            state.invisible = true;
        return state;
    }

private:
    // Clears itself when the board is destroyed. A client may still hold this interface then, so
    // each method that uses the board tests it first.
    QPointer<BoardPicture> m_board;
    Pieces::Piece m_piece;
};

QAccessibleInterface *boardFactory(const QString &className, QObject *object)
{
    // Qt offers class names up the inheritance chain; null lets it go on to another factory or a
    // base class.
    if (className == QLatin1String("BoardPicture"))
        if (auto *board = qobject_cast<BoardPicture *>(object))
            return new BoardAccessible(board);
    return nullptr;
}

} // namespace

BoardAccessible::BoardAccessible(BoardPicture *board)
    : QAccessibleWidget(board, QAccessible::Graphic)
{
}

BoardAccessible::~BoardAccessible()
{
    // A zero id marks a piece nobody asked for, which has no interface to delete.
    for (QAccessible::Id id : m_pieces)
        if (id)
            QAccessible::deleteAccessibleInterface(id);
}

void BoardAccessible::install()
{
    static bool installed = false;
    if (!std::exchange(installed, true))
        QAccessible::installFactory(boardFactory);
}

void BoardAccessible::nameChanged(BoardPicture *board, Pieces::Piece piece)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(board);
    // Going through child() creates the piece's interface if needed, so that the event has one to
    // refer to.
    QAccessibleInterface *child = face ? face->child(Pieces::slotOf(piece)) : nullptr;
    if (!child)
        return;
    QAccessibleEvent event(child, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

BoardPicture *BoardAccessible::board() const
{
    return static_cast<BoardPicture *>(widget());
}

int BoardAccessible::childCount() const
{
    return Pieces::Count + QAccessibleWidget::childCount();
}

QAccessibleInterface *BoardAccessible::child(int index) const
{
    if (index < 0)
        return nullptr;
    if (index >= Pieces::Count)
        return QAccessibleWidget::child(index - Pieces::Count);
    // A reference, so that the id registered below lands in the cache and later calls return the
    // same interface.
    QAccessible::Id &id = m_pieces[size_t(index)];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new PieceAccessible(board(), pieceOfSlot(index)));
    return QAccessible::accessibleInterface(id);
}

int BoardAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (int slot = 0; slot < Pieces::Count; ++slot)
        if (m_pieces[size_t(slot)] && QAccessible::accessibleInterface(m_pieces[size_t(slot)]) == child)
            return slot;
    const int widgetIndex = QAccessibleWidget::indexOfChild(child);
    // Widget children follow the pieces, so the shift mirrors the subtraction in child(); -1 must
    // stay -1 and not become a piece's slot.
    return widgetIndex < 0 ? -1 : widgetIndex + Pieces::Count;
}

QAccessibleInterface *BoardAccessible::childAt(int x, int y) const
{
    const QPoint point = board()->mapFromGlobal(QPoint(x, y));
    if (const std::optional<Pieces::Piece> piece = board()->pieceAt(point))
        return child(Pieces::slotOf(*piece));
    return QAccessibleWidget::childAt(x, y);
}
