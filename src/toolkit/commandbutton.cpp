/*
 * Leaves a caption that fits on one line to the ordinary button painting, and draws a longer one
 * itself, wrapped.
 */
#include "toolkit/commandbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

CommandButton::CommandButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
}

void CommandButton::paintEvent(QPaintEvent *event)
{
    // At a width of 60 pixels, captions up to 56 take the ordinary way.
    if (fontMetrics().horizontalAdvance(text()) <= width() - 4) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The style draws the button without text, since the caption is drawn separately over it.
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    p.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap, option.palette, isEnabled(), caption,
                   QPalette::ButtonText);
}
