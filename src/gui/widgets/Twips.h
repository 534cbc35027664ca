#pragma once

#include <QRect>

namespace widgets {

/// The windows' layouts are given in twips; at 96 dots per inch a pixel is 15 twips. A length in
/// pixels, rounded to the nearest pixel (lengths that are whole pixels stay exact).
constexpr int twipsToPixels(int twips) {
    return (twips * 2 + 15) / 30;
}

/// A rectangle given in twips. Its edges are rounded rather than its size, so rectangles that
/// meet in twips meet in pixels.
constexpr QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(left + width) - twipsToPixels(left),
                 twipsToPixels(top + height) - twipsToPixels(top));
}

} // namespace widgets
