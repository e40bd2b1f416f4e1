#pragma once

#include "host/host.h"

#include <QString>

#include <cstdint>

namespace vantro {

/// The program's whole configuration. Folder fields are used as prefixes and normally end with
/// the path separator.
struct AppSettings {
    QString EmuExe;                  ///< full path of the emulator program
    QString EmuParams;               ///< parameters handed to the emulator with every ROM
    QString RomFolder;               ///< folder whose ROM files are listed
    std::int16_t RomFilenamePos = 0; ///< 0: ROM before the parameters; 1: after; else no ROM
    QString SnapshotFolder;          ///< folder that holds the snapshot pictures
    QString FilePattern;             ///< ";"-separated wildcards of ROM file names
    QString StartupFolder;           ///< folder made current while the emulator is started
    bool SaveToFile = false;         ///< also keep the settings in the configuration file
    bool ShowStatusBar = true;       ///< the main window shows its status bar
    bool UseCustomListBox = true;    ///< the main window shows titles instead of file names
    std::int32_t FormLeft = 2220;    ///< main window's outer geometry, in twips
    std::int32_t FormTop = 1500;
    std::int32_t FormWidth = 7410;
    std::int32_t FormHeight = 5130;

    /// The record the program uses when the store holds nothing.
    static AppSettings Defaults();

    bool operator==(const AppSettings&) const = default;
};

/// The settings store's section for the settings record.
inline const QString SettingsSection = QStringLiteral("Settings");

/// The name of the configuration file in the start folder.
inline const QString ConfigFileName = QStringLiteral("Vantro.ini");

/// Fills `settings` from the store (a value that is missing or cannot be read gives the field's
/// default), then, when SaveToFile is on, from the configuration file in `startFolder`.
/// A store that cannot be read gives one warning box and the defaults.
void LoadSettings(AppSettings& settings, const QString& startFolder, host::Host& host);

/// Writes `settings` to the store and, when SaveToFile is on, the configuration file.
/// A store or file that cannot be written gives a warning box naming it and the reason.
void SaveSettings(const AppSettings& settings, const QString& startFolder, host::Host& host);

} // namespace vantro
