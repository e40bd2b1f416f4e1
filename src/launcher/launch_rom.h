#pragma once

#include "host/file_system.h"
#include "host/host.h"
#include "settings/app_settings.h"

#include <QString>
#include <QStringList>

namespace vantro {

/// The short form of an existing path. Linux has no short names, so it is the path itself.
/// Throws error 53 (File not found), naming the path, when nothing exists at `LongPath`.
QString GetShortPath(const QString& LongPath, host::FileSystem& files);

/// How the emulator is started: a program, its arguments as a list (no shell ever reads them)
/// and its working folder.
struct LaunchCommand {
    QString program;       ///< ExeFolder + ExeName; a bare name is looked up on PATH
    QStringList arguments; ///< each entry reaches the program as one argument
    QString workingFolder; ///< ExeFolder; empty: the current folder at the moment of the start

    bool operator==(const LaunchCommand&) const = default;
};

/// True when `RomFilenamePos` puts the ROM's path among the arguments (0: first, 1: last).
bool RomIsPassed(int RomFilenamePos);

/// Composes the start of `EmuExe` on the ROM at `romPath`. `EmuExe` is split on its last
/// separator into ExeFolder and ExeName, both kept as written. The parameters are `EmuParams`
/// trimmed and split into words (spaces separate, double quotes group, nothing is expanded),
/// each word exactly as typed. `romPath` is one argument, unchanged: before the parameters when
/// `RomFilenamePos` is 0, after them when 1; any other value gives no arguments at all.
LaunchCommand ComposeLaunch(const QString& EmuExe, const QString& EmuParams, int RomFilenamePos,
                            const QString& romPath);

/// Starts the configured emulator on the ROM `FileName` in `Folder`, with StartupFolder current
/// for the moment of the start and the previous folder made current again afterwards.
/// A folder that exists as given is used exactly, and so is a name that exists as given in the
/// folder; either is trimmed of spaces only when it does not. Callers see `FileName` so
/// trimmed and, unless the name was empty, `Folder` so trimmed and ending with the separator. Gives
/// true only when the emulator was started. Shows nothing for an empty name; a missing path gives
/// the "Path Not Found" box and the flag held so far; an emulator that cannot be started gives the
/// "Emulator Not Started" box and false; any other failure gives the unexpected-error box, whose
/// Retry performs the failed step again and whose Cancel ends the program at once.
bool LaunchRom(QString& FileName, QString& Folder, const AppSettings& settings, host::Host& host);

} // namespace vantro
