#pragma once

#include "vantro_version.h"

#include <QString>

namespace vantro {

/// The application title, used as the store's application name and on untitled boxes.
inline const QString AppTitle = QStringLiteral("Vantro");

/// The version as "major.minor.revision".
inline QString VersionText() {
    return QStringLiteral("%1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

/// The contact address that error messages and the about box name.
inline const QString ContactAddress = QStringLiteral("vantro@example.org");

/// The web address that the about box names.
inline const QString WebAddress = QStringLiteral("https://vantro.example.org");

} // namespace vantro
