#pragma once

#include <QIcon>

#include <array>

namespace vantro {

/// The sizes, in pixels, at which the program's icon is drawn at build time (those of src/app/
/// dialogs.cmake); Qt hands every one of them to the window system for each window.
extern const std::array<int, 7> AppIconSizes;

/// The program's icon: pictures of the drawing at each of AppIconSizes, made from the SVG at build
/// time, so no SVG is drawn at start. Used for the windows, the about box and the desktop entry.
QIcon AppIcon();

} // namespace vantro
