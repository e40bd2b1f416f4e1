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

/// Where users report problems, which error messages and the about box name; set for the build.
inline const QString ContactAddress = QString::fromUtf8(ContactAddressUtf8);

/// The project's web address, which the about box names; set for the build.
inline const QString WebAddress = QString::fromUtf8(WebAddressUtf8);

} // namespace vantro
