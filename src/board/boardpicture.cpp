#include "board/boardpicture.h"

#include "board/boardpictures.h"
#include "toolkit/ratiopicture.h"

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
