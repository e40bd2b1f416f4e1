#pragma once

#include <QRect>

namespace vantro {

/// Lengths on screen are kept in twips (1/1440 inch): 15 twips make one logical pixel.
inline constexpr int TwipsPerPixel = 15;

inline constexpr int ToPixels(int twips) {
    return twips / TwipsPerPixel;
}

inline constexpr int ToTwips(int pixels) {
    return pixels * TwipsPerPixel;
}

/// A rectangle given in twips, in pixels.
inline QRect PixelRect(int left, int top, int width, int height) {
    return {ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height)};
}

/// A rectangle in twips, in pixels.
inline QRect ToPixels(const QRect& twips) {
    return PixelRect(twips.x(), twips.y(), twips.width(), twips.height());
}

/// A rectangle in pixels, in twips.
inline QRect ToTwips(const QRect& pixels) {
    return {ToTwips(pixels.x()), ToTwips(pixels.y()), ToTwips(pixels.width()),
            ToTwips(pixels.height())};
}

} // namespace vantro
