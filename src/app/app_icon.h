#pragma once

#include <QIcon>

namespace vantro {

/// The program's icon: the drawing in the resources, with a 256-pixel picture of it for systems
/// where Qt cannot draw SVG files. Used for the windows, the about box and the desktop entry.
QIcon AppIcon();

} // namespace vantro
