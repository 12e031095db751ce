#pragma once
// Window lengths of the format are twips: 15 twips per device-independent pixel.

#include <QRect>
#include <cmath>

#include "layout/layout_geometry.h"

namespace folia::ui {

inline constexpr int kTwipsPerPixel = 15;

inline int TwipsToPixels(long twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}
inline long PixelsToTwips(int pixels) {
    return static_cast<long>(pixels) * kTwipsPerPixel;
}

// A rectangle given as left, top, width, height in twips.
inline QRect TwipsRect(long left, long top, long width, long height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

inline QRect PixelRect(const lyRect& r) {
    return TwipsRect(r.Left, r.Top, r.Width, r.Height);
}

inline lyRect RectInTwips(const QRect& r) {
    return lyRect{PixelsToTwips(r.left()), PixelsToTwips(r.top()), PixelsToTwips(r.width()),
                  PixelsToTwips(r.height())};
}

}  // namespace folia::ui
