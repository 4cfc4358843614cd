#pragma once

#include <QImage>

#include <functional>

class QLabel;

// Keeps a label's picture drawn for the device pixel ratio of the screen it is shown on: drawn
// again when the label is shown and when its window moves to a screen of another ratio. On a
// high-density screen the picture then stays sharp where a picture of the layout's pixels would be
// blown up.
//
// @code
//   RatioPicture::keep(label, [](qreal ratio) { return BoardPictures::board(ratio); });
// @endcode
namespace RatioPicture {

// `draw` returns the picture for a ratio, carrying that ratio (QImage::setDevicePixelRatio).
void keep(QLabel *label, std::function<QImage(qreal ratio)> draw);

} // namespace RatioPicture
