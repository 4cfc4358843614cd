#include "board/boardpicture.h"

#include "board/boardpictures.h"
#include "toolkit/ratiopicture.h"

#include <QPainter>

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
    m_outlined = cells;
    update();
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
