#include "shell/boardview.h"

#include "board/boardcursor.h"
#include "board/boardgeometry.h"
#include "board/boardpicture.h"
#include "board/boardpictures.h"
#include "board/piecenames.h"
#include "room/widgets/chatcontrol.h"
#include "shell/mainwindow.h"
#include "toolkit/twips.h"

#include <QAction>

BoardView::BoardView(Main &main, Table &table)
    : QObject(&main)
    , m_main(main)
    , m_table(table)
{
    m_flipAction = new QAction(tr("Flip board"), this);
    m_flipAction->setObjectName(QStringLiteral("mnuFlipBoard"));
    m_flipAction->setCheckable(true);
    m_flipAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_flipAction->setShortcutContext(Qt::WindowShortcut);
    main.addAction(m_flipAction);
    connect(m_flipAction, &QAction::toggled, this, &BoardView::setFlipped);

    connect(&table, &Table::placed, this, &BoardView::show);
    connect(&table, &Table::crowned, this, &BoardView::showCrown);
    connect(&table, &Table::lastMoveChanged, this, &BoardView::showLastMove);
    connect(main.boardCursor, &BoardCursor::crownRequested, this, &BoardView::toggleCrown);
    connect(main.imgBackGround, &BoardPicture::crownRequested, this, &BoardView::toggleCrown); // a double-click
}

void BoardView::show(Pieces::Piece piece, PiecePlace place)
{
    const PiecePlace shown = m_flipped ? BoardGeometry::turned(place) : place;
    m_main.imgBackGround->setPlace(piece, shown.left, shown.top);
}

void BoardView::setFlipped(bool flipped)
{
    if (flipped == m_flipped)
        return;
    m_flipped = flipped;
    m_flipAction->setChecked(flipped);
    for (Pieces::Colour colour : {Pieces::Black, Pieces::White})
        for (int i = 0; i < Pieces::PerColour; ++i)
            show({colour, i}, m_table.board().at(colour, i));
    showLastMove();
    m_main.boardCursor->updateAccessibleName(); // the marked square holds another piece now
}

void BoardView::showCrown(Pieces::Piece piece, bool crowned)
{
    m_main.imgBackGround->setCrowned(piece, crowned); // the piece's name follows
}

void BoardView::showLastMove()
{
    QList<QRect> cells;
    if (const std::optional<Table::LastMove> &move = m_table.lastMove()) {
        for (PiecePlace place : {move->from, move->to}) {
            if (m_flipped)
                place = BoardGeometry::turned(place);
            // The cell under the piece's middle, as the view shows it.
            const BoardGeometry::Cell cell = BoardGeometry::cellAt(
                place.left + BoardGeometry::PieceTwips / 2 - BoardGeometry::PictureLeft,
                place.top + BoardGeometry::PieceTwips / 2 - BoardGeometry::PictureTop);
            cells.append(QRect(QPoint(cell.column, cell.row) * BoardGeometry::CellPixels,
                               QSize(BoardGeometry::CellPixels, BoardGeometry::CellPixels)));
        }
    }
    m_main.imgBackGround->setOutlined(cells);
}

void BoardView::drop(Pieces::Piece piece, float x, float y)
{
    using namespace BoardGeometry;
    double atX = x;
    double atY = y;
    if (m_flipped) {
        // The cell under the pointer as shown is the turned one of the board's: the piece goes
        // to the middle of that, where the view shows it under the pointer.
        const Cell shown = cellAt(x, y);
        const Cell cell = turned(shown);
        if (cell.row != shown.row || cell.column != shown.column) {
            atX = (cell.column + 0.5) * CellTwips;
            atY = (cell.row + 0.5) * CellTwips;
        }
    }
    const auto placement = snapDrop(atX, atY, Twips::left(m_main.imgBackGround),
                                    Twips::top(m_main.imgBackGround), PieceTwips, PieceTwips);
    if (!placement)
        return;
    const PiecePlace place = GameMessages::toPlace(float(placement->left), float(placement->top));
    if (m_table.drop(piece, place) != Table::Drop::Blocked)
        offerFlip(piece, place);
}

void BoardView::offerFlip(Pieces::Piece moved, PiecePlace place)
{
    // A piece taken to the strip is a capture, which the other player makes: it says nothing of
    // whose side this user plays.
    if (!BoardGeometry::standsOnBoard(place.left, place.top))
        return;
    // The starting layout puts black at the top: a user who moves black pieces only plays from
    // the far side of the board.
    m_movedWhite = m_movedWhite || moved.colour == Pieces::White;
    if (m_movedWhite || m_flipped || std::exchange(m_flipOffered, true))
        return;
    m_main.ChatControl1->ShowNotice(
        tr("You are moving black: Flip board (Ctrl+F, or the board's menu) puts your pieces at "
           "the bottom. Only your view turns."));
}

void BoardView::toggleCrown(Pieces::Piece piece)
{
    m_table.crown(piece, !m_table.crowns().has(piece));
}

QAction *BoardView::crownAction(Pieces::Piece which, QObject *parent)
{
    const PiecePlace at = m_table.board().at(which.colour, which.index);
    if (!BoardGeometry::standsOnBoard(at.left, at.top))
        return nullptr;
    const bool crowned = m_table.crowns().has(which);
    auto *action = new QAction(crowned ? tr("Take crown off %1").arg(PieceNames::identity(which))
                                       : tr("Crown %1").arg(PieceNames::identity(which)),
                               parent);
    action->setObjectName(QStringLiteral("mnuCrown"));
    action->setShortcut(QKeySequence(Qt::Key_K)); // shown as a hint: K on the board does it
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, [this, which] { toggleCrown(which); });
    return action;
}
