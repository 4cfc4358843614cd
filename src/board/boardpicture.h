#pragma once

#include "toolkit/droptarget.h"

#include <QLabel>
#include <QList>
#include <QRect>

// The board picture control: the only control that accepts a dropped piece. It also outlines the
// cells of the last move, behind the pieces.
class BoardPicture : public QLabel, public DropTarget
{
    Q_OBJECT
public:
    explicit BoardPicture(QWidget *parent = nullptr);

    void DragDrop(QWidget *source, float x, float y) override;

    // Cells in the picture's pixels; none, the picture as drawn.
    void setOutlined(const QList<QRect> &cells);
    const QList<QRect> &outlined() const { return m_outlined; }

signals:
    void dropped(QWidget *source, float x, float y);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QRect> m_outlined;
};
