/*
 * Hangs a helper object on the label as its child and event filter, so the label owns it and both
 * go together. The first drawing happens at once; later show and screen-change events ask for
 * another.
 */
#include "toolkit/ratiopicture.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>

namespace {

class Keeper : public QObject
{
public:
    Keeper(QLabel *label, std::function<QImage(qreal)> draw)
        : QObject(label)
        , m_label(label)
        , m_draw(std::move(draw))
    {
        label->installEventFilter(this);
        redraw();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label
            && (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal))
            redraw();
        return QObject::eventFilter(watched, event);
    }

private:
    void redraw()
    {
        const qreal ratio = m_label->devicePixelRatioF();
        // A picture that already carries the label's ratio stays, so showing the label again at
        // the same ratio draws nothing.
        if (!m_label->pixmap().isNull() && m_label->pixmap().devicePixelRatio() == ratio)
            return;
        m_label->setPixmap(QPixmap::fromImage(m_draw(ratio)));
    }

    QLabel *m_label;
    std::function<QImage(qreal)> m_draw;
};

} // namespace

void RatioPicture::keep(QLabel *label, std::function<QImage(qreal ratio)> draw)
{
    new Keeper(label, std::move(draw));
}
