#pragma once

#include <QIcon>

#include <cstdint>
#include <span>

namespace vantro {

/// One picture of the program's icon: `size` × `size` premultiplied ARGB32 pixels, row by row.
struct AppIconPicture {
    int size;
    const std::uint32_t* pixels;
};

/// The icon drawn from its SVG at build time, at each size a desktop asks for (the sizes are
/// set in src/app/dialogs.cmake). Qt hands every one of them to the window system for each
/// window.
extern const std::span<const AppIconPicture> AppIconPictures;

/// The program's icon, made of AppIconPictures: nothing is drawn or decoded at start. Used for
/// the windows and the about box.
QIcon AppIcon();

} // namespace vantro
