#include "launcher/launch_rom.h"

#include "common/runtime_error.h"
#include "common/steps.h"
#include "common/text.h"
#include "host/error_boxes.h"
#include "host/file_names.h"

#include <QProcess>

#include <vector>

namespace vantro {

QString GetShortPath(const QString& LongPath, host::FileSystem& files) {
    if (!files.exists(LongPath))
        throw RuntimeError::withNumber(ErrorNumber::FileNotFound, host::DisplayFileName(LongPath));
    return LongPath;
}

bool RomIsPassed(int RomFilenamePos) {
    return RomFilenamePos == 0 || RomFilenamePos == 1;
}

LaunchCommand ComposeLaunch(const QString& EmuExe, const QString& EmuParams, int RomFilenamePos,
                            const QString& romPath) {
    // Program name and folder keep their letter case: on Linux another case names another file.
    const int lastSeparator = InStrLast(EmuExe, PathSeparator);
    const QString ExeName = EmuExe.mid(lastSeparator);
    const QString ExeFolder = EmuExe.left(lastSeparator);

    // The parameters pass as typed: on Linux, paths and options in them are case-sensitive.
    const QStringList Params = QProcess::splitCommand(TrimSpaces(EmuParams));
    QStringList Arguments;
    switch (RomFilenamePos) {
    case 0:
        Arguments << romPath << Params;
        break;
    case 1:
        Arguments << Params << romPath;
        break;
    default:
        break; // any other position starts the emulator with no arguments at all
    }
    return LaunchCommand{ExeFolder + ExeName, Arguments, ExeFolder};
}

namespace {

const QString PathNotFoundPrompt =
    QStringLiteral("Vantro attempted to access a path that is not present! Please be sure the "
                   "paths defined in the settings dialog exist!");

QString NotStartedPrompt(const QString& program, const QString& reason) {
    return QStringLiteral("Vantro could not start the emulator \"") +
           host::DisplayFileName(program) + QStringLiteral("\":\r\n\r\n") + reason +
           QStringLiteral("\r\n\r\nPlease check the emulator in the settings dialog.");
}

// `text` as given when `prefix` + `text` exists, else `text` trimmed of spaces. A listed name
// that begins or ends with spaces is the file's real name; only a name that does not exist as
// given is taken to carry stray spaces.
QString AsFoundOrTrimmed(const QString& prefix, const QString& text, host::FileSystem& files) {
    return files.exists(prefix + text) ? text : TrimSpaces(text);
}

// The folder as steps 4 and 5 make it.
QString FinalFolder(const QString& Folder, host::FileSystem& files) {
    return WithFinalSeparator(AsFoundOrTrimmed(QString(), Folder, files));
}

} // namespace

bool LaunchRom(QString& FileName, QString& Folder, const AppSettings& settings, host::Host& host) {
    bool flag = false;
    bool finished = false; // step 3 ends the routine early
    QString previousFolder;
    LaunchCommand command;

    // Each entry is one numbered step, the unit that Retry performs again. Steps 6 to 10 only
    // compute texts and only the short path (step 9) can fail, so they form one entry.
    const std::vector<Step> steps = {
        // 1. Remember the current folder.
        [&] { previousFolder = host.files.currentFolder(); },
        // 2. Trim the file name, in place, unless it exists as given in the folder.
        [&] { FileName = AsFoundOrTrimmed(FinalFolder(Folder, host.files), FileName, host.files); },
        // 3. Nothing to start without a name; the caller says so.
        [&] { finished = FileName.isEmpty(); },
        // 4. Trim the folder, in place, unless it exists as given.
        [&] { Folder = AsFoundOrTrimmed(QString(), Folder, host.files); },
        // 5. Give the folder its final separator, in place.
        [&] { Folder = WithFinalSeparator(Folder); },
        // 6-10. Program, working folder and arguments; the ROM must exist when it is passed.
        [&] {
            const QString romPath = RomIsPassed(settings.RomFilenamePos)
                                        ? GetShortPath(Folder + FileName, host.files)
                                        : QString();
            command = ComposeLaunch(settings.EmuExe, settings.EmuParams, settings.RomFilenamePos,
                                    romPath);
        },
        // 11. Change the drive to that of StartupFolder.
        [&] { host.files.changeDrive(settings.StartupFolder); },
        // 12. Make StartupFolder current.
        [&] { host.files.changeFolder(settings.StartupFolder); },
        // 13. Start the emulator; one that cannot be started is reported and gives false.
        [&] {
            const QString workingFolder = command.workingFolder.isEmpty()
                                              ? host.files.currentFolder()
                                              : command.workingFolder;
            const std::optional<QString> failure = host.processes.startGame(
                command.program, command.arguments, workingFolder, Folder + FileName);
            if (failure) {
                host.dialogs.messageBox(NotStartedPrompt(command.program, *failure),
                                        host::BoxStyle::OkWarning,
                                        QStringLiteral("Emulator Not Started"));
                return;
            }
            flag = true;
        },
        // 14. Change the drive back.
        [&] { host.files.changeDrive(previousFolder); },
        // 15. Make the remembered folder current again.
        [&] { host.files.changeFolder(previousFolder); },
    };

    // Steps after step 3 are skipped once it has found the name empty.
    std::vector<Step> guarded;
    guarded.reserve(steps.size());
    for (const Step& step : steps)
        guarded.emplace_back([&finished, &step] {
            if (!finished)
                step();
        });

    const auto handler = [&](const RuntimeError& error, int) {
        if (error.number() == ErrorNumber::PathNotFound) {
            // Leaves with the flag held; the current folder is not changed back.
            host.dialogs.messageBox(PathNotFoundPrompt, host::BoxStyle::OkWarning,
                                    QStringLiteral("Path Not Found"));
            return Recovery::Leave;
        }
        return host::UnexpectedErrorRecovery(host.dialogs, error);
    };

    RunSteps(guarded, handler, [&] { host.processes.endAtOnce(); });
    // 16. Give the flag.
    return flag;
}

} // namespace vantro
