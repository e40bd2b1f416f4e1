#pragma once

#include "settings/app_settings.h"

#include <QByteArray>
#include <QByteArrayView>

namespace vantro {

/// The configuration file's sixteen lines for `settings`, each ending in CR LF, in UTF-8.
QByteArray ConfigFileText(const AppSettings& settings);

/// Applies the settings found in a configuration file's text to `settings`. Lines that do not
/// begin with "-" and unknown keys are ignored; lines may end in CR LF or LF. Throws the
/// RuntimeError of the first line that cannot be read; the values of the lines before it stay
/// applied, and no field is ever given a value that was not read whole.
void ApplyConfigText(QByteArrayView text, AppSettings& settings);

/// Writes the configuration file `startFolder` + `fileName`. Throws RuntimeError on failure.
void WriteConfigFile(const QString& fileName, const AppSettings& settings,
                     const QString& startFolder, host::FileSystem& files);

/// Reads the configuration file `startFolder` + `fileName` over `settings`. A missing file makes
/// SaveSettings run at once (when SaveToFile is on), which creates it; any other failure stops
/// the reading with a message box.
void ReadConfigFile(const QString& fileName, AppSettings& settings, const QString& startFolder,
                    host::Host& host);

} // namespace vantro
