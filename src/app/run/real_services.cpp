#include "app/run/real_services.h"

#include "host/native_folder_watch.h"

#include <QStandardPaths>

namespace vantro {

std::unique_ptr<host::FolderWatch> MakeRealFolderWatch() {
    return std::make_unique<host::NativeFolderWatch>();
}

IdentityPlaces RealIdentityPlaces() {
    const QString product = QStringLiteral("/Vantro");
    return {
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + product +
            QStringLiteral("/dat"),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + product +
            QStringLiteral("/rom-hashes"),
    };
}

} // namespace vantro
