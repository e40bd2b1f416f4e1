/*
 * Places the snapshot 100 pixels in from the right edge and the launch button above the bottom and
 * any status bar, then stretches the file list between them.
 */
#include "app/main_window_layout.h"

namespace vantro {

LayoutResult ComputeLayout(const LayoutInput& in) {
    LayoutResult out{in.snapshot, in.launchButton, in.fileList};

    const int snapshotLeft = in.innerWidth - (in.snapshot.width() + 100);
    out.snapshot.moveLeft(snapshotLeft);

    int buttonTop = in.outerHeight - 3 * in.launchButton.height() - 50;
    if (in.statusBarShown)
        buttonTop -= in.statusBarHeight;
    out.launchButton.moveTopLeft({100, buttonTop});

    const int listWidth = out.snapshot.left() - in.fileList.left() - 100;
    const int listHeight = out.launchButton.top() - out.snapshot.top() - 100;
    // A window too small for the list keeps its given rectangle: a snapshot left of 150 with a
    // list left of 100 gives a width of -50.
    if (listWidth >= 0 && listHeight >= 0)
        out.fileList = QRect(100, out.snapshot.top(), listWidth, listHeight);
    return out;
}

} // namespace vantro
