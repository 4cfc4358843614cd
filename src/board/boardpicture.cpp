#include "board/boardpicture.h"

#include "board/boardpictures.h"

BoardPicture::BoardPicture(QWidget *parent)
    : QLabel(parent)
{
    setPixmap(QPixmap::fromImage(BoardPictures::board()));
    setFocusPolicy(Qt::NoFocus);
}

void BoardPicture::DragDrop(QWidget *source, float x, float y)
{
    emit dropped(source, x, y);
}
