#pragma once
// Window lengths of the format are twips: 15 twips per device-independent pixel.

#include <QRect>
#include <cmath>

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

}  // namespace folia::ui
