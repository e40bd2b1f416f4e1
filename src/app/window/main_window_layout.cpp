/*
 * Works out, in twips, where the main window's picture, Launch button and list go for a given
 * window size, and fits a window's pixel geometry to the screens' available areas. Both functions
 * read only their arguments and return new rectangles.
 */
#include "app/window/main_window_layout.h"

#include <algorithm>

namespace vantro {

LayoutResult ComputeLayout(const LayoutInput& in) {
    LayoutResult out{in.snapshot, in.launchButton, in.fileList};

    // The picture keeps its width and its right edge sits 100 twips inside the inner width:
    // innerWidth 9000 with a 3900-wide picture gives left 5000.
    const int snapshotLeft = in.innerWidth - (in.snapshot.width() + 100);
    out.snapshot.moveLeft(snapshotLeft);

    // outerHeight 6000 and a 400-high button give top 4750; a shown 300-high status bar lifts it
    // to 4450.
    int buttonTop = in.outerHeight - 3 * in.launchButton.height() - 50;
    if (in.statusBarShown)
        buttonTop -= in.statusBarHeight;
    out.launchButton.moveTopLeft({100, buttonTop});

    // A negative width or height, from a window too small, leaves the list where it was.
    const int listWidth = out.snapshot.left() - in.fileList.left() - 100;
    const int listHeight = out.launchButton.top() - out.snapshot.top() - 100;
    if (listWidth >= 0 && listHeight >= 0)
        out.fileList = QRect(100, out.snapshot.top(), listWidth, listHeight);
    return out;
}

QRect FitToScreens(const QRect& outer, const QList<QRect>& areas) {
    if (areas.isEmpty())
        return outer;
    for (const QRect& area : areas)
        if (area.contains(outer))
            return outer;
    // Starting at the first area with zero overlap sends a window that overlaps none to the
    // primary area; the strict comparison keeps the earlier area on ties.
    QRect best = areas.first();
    qint64 bestOverlap = 0;
    for (const QRect& area : areas) {
        const QRect overlap = area.intersected(outer);
        const qint64 size = qint64(overlap.width()) * overlap.height();
        if (size > bestOverlap) {
            bestOverlap = size;
            best = area;
        }
    }
    const QSize size = outer.size().boundedTo(best.size());
    // The size was bounded to the area, so the clamp range is never empty: an 800-wide window at x
    // 1500 on a 1920-wide area moves to 1120.
    const int x = std::clamp(outer.x(), best.left(), best.left() + best.width() - size.width());
    const int y = std::clamp(outer.y(), best.top(), best.top() + best.height() - size.height());
    return {QPoint(x, y), size};
}

} // namespace vantro
