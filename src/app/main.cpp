// Vantro: lists the ROM files of a folder, shows their snapshots and starts the emulator.
#include "app/app_icon.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/native_dialogs.h"
#include "app/session_end.h"
#include "app/start_up_warm_up.h"
#include "app/startup.h"
#include "common/app_identity.h"
#include "host/native_file_system.h"
#include "host/native_processes.h"
#include "host/native_settings_store.h"
#include "host/session_end_signals.h"
#include "settings/app_settings.h"
#include "titles/custom_captions.h"

#include <QApplication>
#include <QThreadPool>

#include <memory>
#include <optional>

int main(int argc, char** argv) {
    // First of all: from here on the end of the desktop session (SIGTERM, SIGHUP, SIGINT) no
    // longer kills the program but asks it to close as its close box does.
    vantro::host::SessionEndSignals::install();
    // --help, --version and a command line that cannot be read are answered before anything of
    // the toolkit's windowing starts, so they need no display. The toolkit's own options stay in
    // argv for the application object.
    if (const std::optional<int> status = vantro::AnswerCommandLine(argc, argv))
        return *status;
    // One worker thread for the start-up, on a second processor: it reads the settings file and
    // the font configuration while the toolkit starts, then warms the toolkit up while the window
    // is made.
    QThreadPool startUpWorker;
    startUpWorker.setMaxThreadCount(1);
    auto storeOpening = vantro::host::NativeSettingsStore::openInBackground(
        vantro::host::NativeSettingsStore::defaultFilePath(),
        {vantro::SettingsSection, vantro::CustomCaptionsSection}, startUpWorker);
    vantro::PreloadFontConfiguration(startUpWorker);
    QApplication app(argc, argv);
    const vantro::ToolkitWarmUp warmUp(startUpWorker); // ends before `app`
    QApplication::setApplicationName(vantro::AppTitle);
    QApplication::setApplicationVersion(vantro::VersionText());
    QApplication::setDesktopFileName(QStringLiteral("org.vantro.Vantro"));
    QApplication::setWindowIcon(vantro::AppIcon());

    const std::unique_ptr<vantro::host::NativeSettingsStore> store = storeOpening.get();
    vantro::host::NativeFileSystem files;
    vantro::host::NativeProcesses processes;
    vantro::NativeDialogs dialogs;
    vantro::host::Host host{*store, files, processes, dialogs};

    auto state = std::make_unique<vantro::ProgramState>();
    // The start-up runs no event loop but those of its boxes ("Path Not Found", …): a signal
    // read there ends the program at once, as nothing has been changed yet. A signal caught
    // during a start-up without a box waits in the pipe and is taken from the program's loop.
    vantro::host::SessionEndSignals sessionEndSignals;
    const QMetaObject::Connection duringStartUp =
        QObject::connect(&sessionEndSignals, &vantro::host::SessionEndSignals::received,
                         [] { vantro::SessionEnd::endBeforeTheWindowIsShown(); });
    const auto window = vantro::Main(*state, host);
    QObject::disconnect(duringStartUp);
    vantro::SessionEnd sessionEnd(*window);
    QObject::connect(&sessionEndSignals, &vantro::host::SessionEndSignals::received, &sessionEnd,
                     &vantro::SessionEnd::request);
    return QApplication::exec();
}
