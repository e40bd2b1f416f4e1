#pragma once

#include <QString>
#include <QStringView>

namespace vantro::host {

/// The key as the settings store hands it to QSettings (see NativeSettingsStore), so that any
/// file name round-trips exactly: "%", "\" and "/" (which QSettings would read as group
/// separators) and the undecodable bytes of a file name (see file_names.h) become %XX.
QString EscapeStoreKey(QStringView key);

/// The inverse of EscapeStoreKey.
QString UnescapeStoreKey(QStringView escaped);

} // namespace vantro::host
