#include "app/base/focus_frame.h"

#include <QPainter>
#include <QWidget>

namespace vantro {

void DrawFocusFrame(QPainter& painter, const QWidget& widget, const QRect& area) {
    // The pen is centred on the rectangle's edges: inset by half the width, the whole line
    // falls inside the area.
    constexpr int width = FocusFrameWidth;
    painter.setPen(QPen(widget.palette().color(QPalette::Highlight), width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(width / 2, width / 2, -(width + 1) / 2, -(width + 1) / 2));
}

} // namespace vantro
