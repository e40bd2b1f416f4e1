#pragma once

#include <QList>
#include <QRect>

namespace vantro {

/// What the main window's layout rule reads, in twips.
struct LayoutInput {
    int innerWidth = 0;  ///< the window's inner (client) width
    int outerHeight = 0; ///< the window's outer height, frame included
    QRect snapshot;      ///< the picture box as it is
    QRect launchButton;  ///< the Launch button as it is
    QRect fileList;      ///< the file list as it is
    bool statusBarShown = false;
    int statusBarHeight = 0;
};

/// Where the layout rule puts the picture box, the Launch button and the lists, in twips.
/// A placement that would give a negative size leaves that control where it was.
struct LayoutResult {
    QRect snapshot;
    QRect launchButton;
    QRect fileList; ///< also the place of the title list
};

/// The main window's layout rule: the picture keeps its size 100 twips from the right edge,
/// the Launch button sits at the bottom left (above the status bar when it is shown), and the
/// list fills the space to the left of the picture and above the button.
LayoutResult ComputeLayout(const LayoutInput& in);

/// The smallest size of the window's controls area, in twips: the list keeps 1,500 twips beside
/// the picture (whose size the layout keeps), and the picture stays whole above the status bar.
inline constexpr int MinimumControlsWidth = 100 + 1500 + 100 + 3900 + 100;
inline constexpr int MinimumControlsHeight = 120 + 3420 + 120;

/// Where a window whose outer geometry is `outer` goes so that it fits the screens whose
/// available areas are `areas` (the primary one first), in pixels. A window inside one area stays
/// exactly as it is. Otherwise it goes to the area it overlaps most (the first when it overlaps
/// none), shrunk to that area's size where it is larger, and moved only as far as needed.
QRect FitToScreens(const QRect& outer, const QList<QRect>& areas);

} // namespace vantro
