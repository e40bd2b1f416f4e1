/*
 * Turns an AppSettings record into configuration file text and back. ConfigFileText writes one
 * "-Key value" line per field. ApplyConfigText splits text into lines and hands each key and value
 * to applySetting, which converts and stores it. WriteConfigFile and ReadConfigFile join the start
 * folder to the file name and go through the host. A missing file makes ReadConfigFile fall back
 * to SaveSettings, which creates the file when SaveToFile is on.
 */
#include "settings/config_file.h"

#include "common/app_identity.h"
#include "common/runtime_error.h"
#include "common/text.h"
#include "host/file_names.h"

namespace vantro {

namespace {

/// "-" and the key, padded with spaces to the 18 characters of a key field.
QString keyField(QStringView key) {
    // The longest key, "UseCustomListBox", is 17 characters with its "-", so every written field
    // ends in at least one space, and ApplyConfigText needs that space to split key from value.
    return (u'-' + key.toString()).leftJustified(18, u' ');
}

} // namespace

QByteArray ConfigFileText(const AppSettings& s) {
    const QString number = QStringLiteral("%1");
    const QStringList lines = {
        QStringLiteral("; %1 v%2 Configuration File").arg(AppTitle, VersionText()),
        QString(),
        keyField(u"EmuExe") + s.EmuExe,
        keyField(u"EmuParams") + s.EmuParams,
        keyField(u"FilePattern") + s.FilePattern,
        keyField(u"RomFilenamePos") + number.arg(s.RomFilenamePos),
        keyField(u"RomFolder") + s.RomFolder,
        keyField(u"ShowStatusBar") + FlagText(s.ShowStatusBar),
        keyField(u"SnapshotFolder") + s.SnapshotFolder,
        keyField(u"StartupFolder") + s.StartupFolder,
        keyField(u"UseCustomListBox") + FlagText(s.UseCustomListBox),
        QString(),
        keyField(u"FormLeft") + number.arg(s.FormLeft),
        keyField(u"FormTop") + number.arg(s.FormTop),
        keyField(u"FormWidth") + number.arg(s.FormWidth),
        keyField(u"FormHeight") + number.arg(s.FormHeight),
    };
    QByteArray text;
    for (const QString& line : lines)
        text += host::EncodeFileName(line) + "\r\n";
    return text;
}

namespace {

// Keys arrive lowercased, so matching ignores the file's letter case. Folder values get a final
// separator, as AppSettings expects of folder fields. An unknown key is dropped without error.
void applySetting(const QString& key, const QString& value, AppSettings& s) {
    // Each value is converted whole before it is stored, so a failure leaves the field as it was.
    if (key == u"emuexe")
        s.EmuExe = value;
    else if (key == u"emuparams")
        s.EmuParams = value;
    else if (key == u"filepattern")
        s.FilePattern = value;
    else if (key == u"romfilenamepos")
        s.RomFilenamePos = ParseInt16(value);
    else if (key == u"romfolder")
        s.RomFolder = WithFinalSeparator(value);
    else if (key == u"showstatusbar")
        s.ShowStatusBar = ParseFlag(value);
    else if (key == u"snapshotfolder")
        s.SnapshotFolder = WithFinalSeparator(value);
    else if (key == u"usecustomlistbox")
        s.UseCustomListBox = ParseFlag(value);
    else if (key == u"startupfolder")
        s.StartupFolder = WithFinalSeparator(value);
    else if (key == u"formleft")
        s.FormLeft = ParseInt32(value);
    else if (key == u"formtop")
        s.FormTop = ParseInt32(value);
    else if (key == u"formwidth")
        s.FormWidth = ParseInt32(value);
    else if (key == u"formheight")
        s.FormHeight = ParseInt32(value);
}

} // namespace

void ApplyConfigText(QByteArrayView text, AppSettings& settings) {
    qsizetype start = 0;
    while (start < text.size()) {
        // A last line without a newline runs to the end of the text; a text ending in a newline
        // ends the loop with start equal to the size, so no empty line is read.
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView raw = text.sliced(start, end - start);
        start = end + 1;
        if (raw.endsWith('\r'))
            raw.chop(1);
        // The header comment and blank lines start otherwise and carry no setting.
        if (!raw.startsWith('-'))
            continue;
        const QString line = host::DecodeFileName(raw);
        // Only the first space splits, so a value may itself hold spaces.
        const qsizetype space = line.indexOf(u' ');
        if (space < 0)
            throw RuntimeError::withNumber(ErrorNumber::InvalidProcedureCall);
        // For "-RomFolder        C:\roms" the key part loses its "-" and becomes "romfolder"; the
        // trimmed value is "C:\roms".
        const QString key = TrimSpaces(QStringView(line).left(space)).mid(1).toLower();
        applySetting(key, TrimSpaces(QStringView(line).mid(space + 1)), settings);
    }
}

void WriteConfigFile(const QString& fileName, const AppSettings& settings,
                     const QString& startFolder, host::FileSystem& files) {
    files.writeFile(startFolder + fileName, ConfigFileText(settings));
}

void ReadConfigFile(const QString& fileName, AppSettings& settings, const QString& startFolder,
                    host::Host& host) {
    try {
        ApplyConfigText(host.files.readFile(startFolder + fileName), settings);
    } catch (const RuntimeError& error) {
        // With SaveToFile on, SaveSettings writes the current settings, which creates the file for
        // the next start.
        if (error.number() == ErrorNumber::FileNotFound) {
            if (settings.SaveToFile)
                SaveSettings(settings, startFolder, host);
            return;
        }
        // Any other error, including one for a line ApplyConfigText cannot read, ends the reading
        // here; the values applied before it stay.
        host.dialogs.messageBox(
            QStringLiteral("An unexpected error has accured while reading Vantro.ini please "
                           "contact me at: ") +
                ContactAddress + QStringLiteral("\r\n\r\nError Description: ") +
                error.description() + QStringLiteral(" (") + QString::number(error.number()) + u')',
            host::BoxStyle::OkWarning, AppTitle);
    }
}

} // namespace vantro
