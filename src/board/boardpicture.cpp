/*
 * Draws the board with its 24 pieces and turns mouse input into signals. Pieces are not widgets:
 * their places, crowns and names sit in arrays indexed by slot, and painting and hit testing both
 * work from pieceRect and one fixed stacking order. A press on a piece starts an outline drag, and
 * the release goes through deliverDrop, which BoardCursor's keyboard drops use too. A drop does
 * not move the piece here; it emits dropped, and the place changes when setPlace is called.
 */
#include "board/boardpicture.h"

#include "board/boardaccessible.h"
#include "board/boardgeometry.h"
#include "board/boardpictures.h"
#include "toolkit/outlinedrag.h"
#include "toolkit/ratiopicture.h"
#include "toolkit/twips.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>

namespace {

// Back to front.
constexpr std::array<Pieces::Piece, Pieces::Count> paintOrder()
{
    std::array<Pieces::Piece, Pieces::Count> order{};
    order[0] = {Pieces::Black, 0};
    order[1] = {Pieces::White, 0};
    for (int i = 1; i < Pieces::PerColour; ++i) {
        // Black 1-11 fill entries 2-12 and white 1-11 entries 13-23, so with the two pieces above
        // each entry is set once.
        order[size_t(i + 1)] = {Pieces::Black, i};
        order[size_t(i + Pieces::PerColour)] = {Pieces::White, i};
    }
    return order;
}
constexpr std::array<Pieces::Piece, Pieces::Count> PaintOrder = paintOrder();

} // namespace

BoardPicture::BoardPicture(QWidget *parent)
    : QLabel(parent)
    , m_drag(new OutlineDrag(this))
{
    BoardAccessible::install();
    RatioPicture::keep(this, [](qreal ratio) { return BoardPictures::board(ratio); });
    setFocusPolicy(Qt::NoFocus);
    // The picture covers every pixel: nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

BoardPicture::~BoardPicture() = default;

QRect BoardPicture::pieceRect(Pieces::Piece piece) const
{
    // Places are twips in the parent's coordinates, so taking off pos() gives pixels inside this
    // picture.
    const QPointF &at = place(piece);
    return {QPoint(Twips::toPixels(at.x()), Twips::toPixels(at.y())) - pos(),
            QSize(BoardGeometry::PiecePixels, BoardGeometry::PiecePixels)};
}

std::optional<Pieces::Piece> BoardPicture::pieceAt(const QPoint &point) const
{
    if (!rect().contains(point))
        return std::nullopt;
    // Walks the paint order backwards, so where pieces overlap the one drawn in front is found
    // first.
    for (auto it = PaintOrder.rbegin(); it != PaintOrder.rend(); ++it)
        if (pieceRect(*it).contains(point))
            return *it;
    return std::nullopt;
}

void BoardPicture::setPlace(Pieces::Piece piece, float left, float top)
{
    QPointF &at = m_places[size_t(Pieces::slotOf(piece))];
    if (at == QPointF(left, top))
        return;
    // Taken before the assignment, since pieceRect reads the same stored place that is about to
    // change.
    const QRect before = pieceRect(piece);
    at = QPointF(left, top);
    const QRect after = pieceRect(piece);
    // Twips are finer than pixels: a small move can leave the rectangle unchanged and need no
    // repaint, yet moved is still emitted.
    if (after != before)
        update(QRegion(before) + after);
    emit moved(piece);
}

void BoardPicture::setCrowned(Pieces::Piece piece, bool crowned)
{
    bool &wears = m_crowned[size_t(Pieces::slotOf(piece))];
    if (wears == crowned)
        return;
    wears = crowned;
    update(pieceRect(piece));
    emit crownChanged(piece);
}

void BoardPicture::setPieceName(Pieces::Piece piece, const QString &name)
{
    QString &named = m_names[size_t(Pieces::slotOf(piece))];
    if (named == name)
        return;
    named = name;
    BoardAccessible::nameChanged(this, piece);
}

const QPixmap &BoardPicture::pieceImage(Pieces::Piece piece)
{
    const qreal ratio = devicePixelRatioF();
    // All four images are made again when the device pixel ratio differs from the cached one;
    // otherwise painting reuses them.
    if (ratio != m_imagesRatio) {
        m_imagesRatio = ratio;
        for (int crowned = 0; crowned < 2; ++crowned) {
            m_images[Pieces::Black][crowned] =
                QPixmap::fromImage(BoardPictures::piece(BoardPictures::BlackDisc, ratio, crowned));
            m_images[Pieces::White][crowned] =
                QPixmap::fromImage(BoardPictures::piece(BoardPictures::WhiteDisc, ratio, crowned));
        }
    }
    return m_images[piece.colour][crowned(piece) ? 1 : 0];
}

void BoardPicture::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event); // the picture
    QPainter painter(this);
    // The last move's cells, behind the pieces.
    for (const QRect &cell : std::as_const(m_outlined))
        if (event->region().intersects(cell))
            BoardPictures::outlineCell(painter, cell);
    for (const Pieces::Piece &piece : PaintOrder) {
        const QRect at = pieceRect(piece);
        if (event->region().intersects(at))
            painter.drawPixmap(at.topLeft(), pieceImage(piece));
    }
}

// ---- Drops ----

void BoardPicture::DragDrop(Pieces::Piece piece, float x, float y)
{
    emit dropped(piece, x, y);
}

bool BoardPicture::deliverDrop(Pieces::Piece piece, const QPoint &pointInWindow)
{
    // A control lying in front at that point, such as a blocker, makes this a refusal.
    if (window()->childAt(pointInWindow) != this)
        return false;
    const QPoint local = mapFrom(window(), pointInWindow);
    // A piece drawn there, the dropped one included, lies in front of the picture and takes no
    // drop.
    if (pieceAt(local))
        return false;
    DragDrop(piece, float(local.x() * Twips::PerPixel), float(local.y() * Twips::PerPixel));
    // True means the drop was announced, not that a handler placed the piece; BoardCursor compares
    // places before and after to learn that.
    return true;
}

bool BoardPicture::isDragging() const
{
    return m_drag->isDragging();
}

void BoardPicture::mousePressEvent(QMouseEvent *event)
{
    const std::optional<Pieces::Piece> piece = pieceAt(event->position().toPoint());
    if (!piece) {
        QLabel::mousePressEvent(event); // the picture takes no press
        return;
    }
    if (event->button() != Qt::LeftButton || m_drag->isDragging())
        return;
    // Set before the drag starts, because mouseReleaseEvent dereferences it whenever a drag is
    // running.
    m_dragged = piece;
    m_drag->start(pieceRect(*piece), event->position().toPoint(), event->globalPosition().toPoint());
}

void BoardPicture::mouseMoveEvent(QMouseEvent *event)
{
    m_drag->move(event->position().toPoint(), event->globalPosition().toPoint());
}

void BoardPicture::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_drag->isDragging())
        return;
    // The drop goes first, so that a move leaves before the outline is taken away: the outline
    // is invisible to the mouse, so the drop finds the control beneath it.
    const Pieces::Piece piece = *std::exchange(m_dragged, std::nullopt);
    // Handlers of dropped can run inside deliverDrop and might destroy this picture, so m_drag is
    // touched afterwards only if the picture survived.
    QPointer<BoardPicture> self(this);
    if (const auto at = m_drag->release(event->position().toPoint(), event->globalPosition().toPoint()))
        deliverDrop(piece, *at);
    if (self)
        m_drag->end();
}

void BoardPicture::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second press of a double click here, not to mousePressEvent.
    const std::optional<Pieces::Piece> piece = pieceAt(event->position().toPoint());
    if (!piece || event->button() != Qt::LeftButton) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    emit crownRequested(*piece); // no drag starts
}

// ---- The last move ----

void BoardPicture::setOutlined(const QList<QRect> &cells)
{
    if (cells == m_outlined)
        return;
    // Only the cells whose outline comes or goes are drawn again.
    QRegion changed;
    // Old cells count too: their outlines must be painted over, so they are gathered before
    // m_outlined is replaced.
    for (const QRect &cell : std::as_const(m_outlined))
        changed += cell;
    for (const QRect &cell : cells)
        changed += cell;
    m_outlined = cells;
    update(changed);
}
