#include "app/app_icon.h"

#include <QString>

// The resources live in a static library, whose unreferenced initialiser the linker would drop:
// register them by hand once. Q_INIT_RESOURCE must be used outside any namespace.
static void initIconResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(vantro);
        return true;
    }();
    (void)done;
}

namespace vantro {

QIcon AppIcon() {
    initIconResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/vantro/vantro.svg"));
    icon.addFile(QStringLiteral(":/vantro/vantro-256.png"));
    return icon;
}

} // namespace vantro
