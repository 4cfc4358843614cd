/*
 * Draws the icon in code at the size asked for and reduces it to a fixed palette; the finished
 * icon holds a 32 and a 16 pixel picture.
 */
#include "toolkit/appicon.h"

#include <QPainter>

namespace {

QVector<QRgb> vgaPalette()
{
    return {0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080,
            0xff008080, 0xffc0c0c0, 0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00,
            0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};
}

} // namespace

QImage AppIcon::image(int size)
{
    QImage art(size, size, QImage::Format_RGB32);
    {
        // The painter lives in this inner block so that it has finished with the picture before
        // the conversion below.
        QPainter p(&art);
        const int half = size / 2;
        // Two by two squares: dark red and pale yellow, as on the board.
        p.fillRect(0, 0, half, half, QColor(0x80, 0, 0));
        p.fillRect(half, half, half, half, QColor(0x80, 0, 0));
        p.fillRect(half, 0, half, half, QColor(0xff, 0xff, 0x00));
        p.fillRect(0, half, half, half, QColor(0xff, 0xff, 0x00));
        // Smoothed edges would mix in colours outside the palette; without them, each colour drawn
        // is one of its entries.
        p.setRenderHint(QPainter::Antialiasing, false);
        const int inset = size / 16;
        // At 32 pixels half is 16, the inset 2 and the disc 12.
        const int disc = half - 2 * inset;
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.setBrush(Qt::white);
        p.drawEllipse(inset, inset, disc - 1, disc - 1);
        p.setBrush(Qt::black);
        p.drawEllipse(half + inset, half + inset, disc - 1, disc - 1);
    }
    return art.convertToFormat(QImage::Format_Indexed8, vgaPalette(), Qt::ThresholdDither);
}

QIcon AppIcon::icon()
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image(32)));
    icon.addPixmap(QPixmap::fromImage(image(16)));
    return icon;
}
