#pragma once

// The one factor between the layout's twips and the screen's pixels. Header-only and free of
// widgets, so that the board's pictures and tests that never make a window can use it too.
namespace Twips {

constexpr int PerPixel = 15;

} // namespace Twips
