#pragma once

#include "toolkit/droptarget.h"

#include <QLabel>

// The board picture control: the only control that accepts a dropped piece.
class BoardPicture : public QLabel, public DropTarget
{
    Q_OBJECT
public:
    explicit BoardPicture(QWidget *parent = nullptr);

    void DragDrop(QWidget *source, float x, float y) override;

signals:
    void dropped(QWidget *source, float x, float y);
};
