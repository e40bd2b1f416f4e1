#include "app/app_icon.h"

#include <QSize>
#include <QString>

#include <array>

// The resources live in a static library, whose unreferenced initialiser the linker would drop:
// register them by hand once. Q_INIT_RESOURCE must be used outside any namespace.
static void initIconResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(vantro);
        Q_INIT_RESOURCE(vantro_icons);
        return true;
    }();
    (void)done;
}

namespace vantro {

const std::array<int, 7> AppIconSizes = {16, 22, 24, 32, 48, 64, 128};

QIcon AppIcon() {
    initIconResources();
    // Pictures drawn from the SVG at build time, one per size a desktop asks for: the icon is
    // there from the first frame without loading the SVG icon engine at start. Each file is
    // given with its size, so none is read before a picture of that size is wanted.
    QIcon icon;
    for (const int size : AppIconSizes) {
        icon.addFile(QStringLiteral(":/vantro/icons/vantro-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

} // namespace vantro
