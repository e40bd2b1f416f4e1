/*
 * Builds the default settings and moves the settings record to and from the host's store, and
 * optionally a configuration file. Each stored field is a key and two conversions, built by
 * macros, and two tables fix the order in which fields are read and written. LoadSettings starts
 * from the defaults, reads each key with its default text as the fallback, and puts the default
 * back for a value it cannot parse; any other store error throws away everything loaded and warns.
 * SaveSettings writes every field, commits, then writes the configuration file when SaveToFile is
 * set, warning on each failure without stopping.
 */
#include "settings/app_settings.h"

#include "common/app_identity.h"
#include "common/runtime_error.h"
#include "common/text.h"
#include "settings/config_file.h"

#include <QDir>

namespace vantro {

AppSettings AppSettings::Defaults() {
    AppSettings settings;
#ifdef Q_OS_WIN
    settings.EmuExe = QStringLiteral("c:\\nesticle.exe");
    const QString folder = QStringLiteral("c:\\");
#else
    settings.EmuExe = QStringLiteral("/usr/games/fceux");
    const QString folder = WithFinalSeparator(QDir::homePath());
#endif
    settings.RomFolder = folder;
    settings.SnapshotFolder = folder;
    settings.StartupFolder = folder;
    settings.FilePattern = QStringLiteral("*.nes;*.fam");
    return settings;
}

namespace {

/// One field of the record as the store holds it: its key and its conversions to and from text.
struct StoredField {
    const char16_t* key;
    QString (*toText)(const AppSettings&);
    void (*fromText)(AppSettings&, const QString&); // throws RuntimeError when unreadable
};

// u## #name turns the member's name into a char16_t literal, so the key for EmuExe is u"EmuExe".
#define VANTRO_TEXT_FIELD(name)                                                                    \
    StoredField {                                                                                  \
        u## #name, [](const AppSettings& s) { return s.name; },                                    \
            [](AppSettings& s, const QString& text) { s.name = text; }                             \
    }
// write turns the member into text; read parses text and may throw RuntimeError, which
// LoadSettings catches per field.
#define VANTRO_CONVERTED_FIELD(name, write, read)                                                  \
    StoredField {                                                                                  \
        u## #name, [](const AppSettings& s) { return write(s.name); },                             \
            [](AppSettings& s, const QString& text) { s.name = read(text); }                       \
    }

QString numberText(std::int32_t value) {
    return QString::number(value);
}

const StoredField EmuExe = VANTRO_TEXT_FIELD(EmuExe);
const StoredField EmuParams = VANTRO_TEXT_FIELD(EmuParams);
const StoredField FilePatternField = VANTRO_TEXT_FIELD(FilePattern); // FilePattern is a class
const StoredField RomFilenamePos = VANTRO_CONVERTED_FIELD(RomFilenamePos, numberText, ParseInt16);
const StoredField RomFolder = VANTRO_TEXT_FIELD(RomFolder);
const StoredField SnapshotFolder = VANTRO_TEXT_FIELD(SnapshotFolder);
const StoredField StartupFolder = VANTRO_TEXT_FIELD(StartupFolder);
const StoredField SaveToFile = VANTRO_CONVERTED_FIELD(SaveToFile, FlagText, ParseFlag);
const StoredField ShowStatusBar = VANTRO_CONVERTED_FIELD(ShowStatusBar, FlagText, ParseFlag);
const StoredField UseCustomListBox = VANTRO_CONVERTED_FIELD(UseCustomListBox, FlagText, ParseFlag);
const StoredField FormLeft = VANTRO_CONVERTED_FIELD(FormLeft, numberText, ParseInt32);
const StoredField FormTop = VANTRO_CONVERTED_FIELD(FormTop, numberText, ParseInt32);
const StoredField FormWidth = VANTRO_CONVERTED_FIELD(FormWidth, numberText, ParseInt32);
const StoredField FormHeight = VANTRO_CONVERTED_FIELD(FormHeight, numberText, ParseInt32);

#undef VANTRO_TEXT_FIELD
#undef VANTRO_CONVERTED_FIELD

// The store is read and written in these two orders.
const StoredField* const LoadOrder[] = {
    &EmuExe,         &EmuParams,     &FilePatternField, &RomFilenamePos, &RomFolder,
    &SnapshotFolder, &StartupFolder, &SaveToFile,       &ShowStatusBar,  &UseCustomListBox,
    &FormLeft,       &FormTop,       &FormWidth,        &FormHeight};
// The same fields as LoadOrder, except that ShowStatusBar comes right after RomFolder.
const StoredField* const SaveOrder[] = {
    &EmuExe,        &EmuParams,      &FilePatternField, &RomFilenamePos, &RomFolder,
    &ShowStatusBar, &SnapshotFolder, &StartupFolder,    &SaveToFile,     &UseCustomListBox,
    &FormLeft,      &FormTop,        &FormWidth,        &FormHeight};

void warn(host::Host& host, const QString& prompt) {
    host.dialogs.messageBox(prompt, host::BoxStyle::OkWarning, AppTitle);
}

} // namespace

void LoadSettings(AppSettings& settings, const QString& startFolder, host::Host& host) {
    // Built once: it gives each key's fallback text and the record that a failed load falls back
    // to.
    const AppSettings defaults = AppSettings::Defaults();
    AppSettings loaded = defaults;
    try {
        // When this throws, no field is read and the outer catch gives the defaults.
        host.store.checkReadable();
        for (const StoredField* field : LoadOrder) {
            const QString key = QString::fromUtf16(field->key);
            // The default's text is the fallback, so a missing key loads as the default.
            const QString text = host.store.read(SettingsSection, key, field->toText(defaults));
            try {
                field->fromText(loaded, text);
            } catch (const RuntimeError&) {
                // A bad value costs only its own field; the default's text goes through the same
                // fromText.
                field->fromText(loaded, field->toText(defaults)); // unreadable: the default
            }
        }
    } catch (const RuntimeError& error) {
        // Fields already read are thrown away, so no mix of stored and default values survives.
        loaded = defaults;
        warn(host, QStringLiteral("Vantro could not read its settings from %1:\r\n\r\n%2\r\n\r\n"
                                  "The default settings are used.")
                       .arg(host.store.location(), error.description()));
    }
    // The caller's record changes only here, after the store step is complete.
    settings = loaded;
    // Whether the file is read depends on SaveToFile as loaded, and the file is read after the
    // store's values are already in place.
    if (settings.SaveToFile)
        ReadConfigFile(ConfigFileName, settings, startFolder, host);
}

void SaveSettings(const AppSettings& settings, const QString& startFolder, host::Host& host) {
    // Only commit is inside the try below; these writes are outside it.
    for (const StoredField* field : SaveOrder)
        host.store.write(SettingsSection, QString::fromUtf16(field->key), field->toText(settings));
    try {
        host.store.commit();
    } catch (const RuntimeError& error) {
        warn(host, QStringLiteral("Vantro could not save its settings to %1:\r\n\r\n%2")
                       .arg(host.store.location(), error.description()));
    }
    // A failed commit still goes on to the configuration file.
    if (!settings.SaveToFile)
        return;
    try {
        WriteConfigFile(ConfigFileName, settings, startFolder, host.files);
    } catch (const RuntimeError& error) {
        warn(host, QStringLiteral("Vantro could not write the configuration file %1:\r\n\r\n%2")
                       .arg(startFolder + ConfigFileName, error.description()));
    }
}

} // namespace vantro
