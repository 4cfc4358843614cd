#pragma once

#include "record/recordboard.h"

#include <QWidget>

// A board of the record's own: the board picture with the pieces where a RecordBoard puts them,
// crowned ones with a gold ring. It only shows; nothing on it moves by hand. Screen readers read
// the squares of each colour.
class ReplayBoard : public QWidget
{
    Q_OBJECT
public:
    explicit ReplayBoard(QWidget *parent = nullptr);

    void setBoard(const RecordBoard &board);
    const RecordBoard &board() const { return m_board; }

    // The picture of a board, for a question that shows a position.
    static QPixmap picture(const RecordBoard &board, qreal ratio);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RecordBoard m_board;
};
