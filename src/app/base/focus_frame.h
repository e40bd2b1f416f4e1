#pragma once

#include <QRect>

class QPainter;
class QWidget;

namespace vantro {

/// The width of the focus frame, in pixels.
inline constexpr int FocusFrameWidth = 2;

/// Draws the focus frame along the inside of `area` in `widget`'s highlight colour: for widgets
/// on whose frame the style draws no focus.
void DrawFocusFrame(QPainter& painter, const QWidget& widget, const QRect& area);

} // namespace vantro
