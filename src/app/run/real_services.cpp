/*
 * Supplies the real platform pieces the program runs on: a native ROM folder watch, the path of
 * the session-waiter program, and the folders for DATs, hash caches and thumbnail packs, built
 * from Qt's writable standard locations.
 */
#include "app/run/real_services.h"

#include "host/native_folder_watch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace vantro {

std::unique_ptr<host::FolderWatch> MakeRealFolderWatch() {
    return std::make_unique<host::NativeFolderWatch>();
}

QString PlaySessionWaiterPath() {
    const QString name = QStringLiteral("/vantro-play-session");
    const QString here = QCoreApplication::applicationDirPath();
    // The libexec path relative to the binary's folder is tried before the binary's own folder,
    // and the first candidate that is an executable regular file wins.
    for (const QString& path :
         {here + QStringLiteral("/" VANTRO_LIBEXEC_FROM_BIN) + name, here + name}) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    // Neither candidate is an executable file, so the path is empty.
    return {};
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

PackPlaces RealPackPlaces() {
    // Vantro's own thumbnail root comes first, then the RetroArch roots in order: the native
    // config folder, then the Flatpak config path under home.
    const QString thumbnails = QStringLiteral("/thumbnails");
    return {
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Vantro") + thumbnails,
        {
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                QStringLiteral("/retroarch") + thumbnails,
            QStandardPaths::writableLocation(QStandardPaths::HomeLocation) +
                QStringLiteral("/.var/app/org.libretro.RetroArch/config/retroarch") + thumbnails,
        },
    };
}

} // namespace vantro
