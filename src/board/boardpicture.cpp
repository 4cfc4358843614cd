#include "board/boardpicture.h"

#include "board/boardpictures.h"
#include "toolkit/ratiopicture.h"

#include <QPainter>
#include <QRegion>

BoardPicture::BoardPicture(QWidget *parent)
    : QLabel(parent)
{
    RatioPicture::keep(this, [](qreal ratio) { return BoardPictures::board(ratio); });
    setFocusPolicy(Qt::NoFocus);
}

void BoardPicture::DragDrop(QWidget *source, float x, float y)
{
    emit dropped(source, x, y);
}

void BoardPicture::setOutlined(const QList<QRect> &cells)
{
    if (cells == m_outlined)
        return;
    // Only the cells whose outline comes or goes are drawn again: the rest of the board, and the
    // pieces and covers in front of it, stay as they are.
    QRegion changed;
    for (const QRect &cell : std::as_const(m_outlined))
        changed += cell;
    for (const QRect &cell : cells)
        changed += cell;
    m_outlined = cells;
    update(changed);
}

void BoardPicture::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (m_outlined.isEmpty())
        return;
    QPainter painter(this);
    for (const QRect &cell : m_outlined)
        BoardPictures::outlineCell(painter, cell);
}
