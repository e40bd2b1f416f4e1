// Vantro: lists the ROM files of a folder, shows their snapshots and starts the emulator.
#include "app/base/app_icon.h"
#include "app/dialogs/native_dialogs.h"
#include "app/run/close_at_session_end.h"
#include "app/run/command_line.h"
#include "app/run/real_services.h"
#include "app/run/start_up.h"
#include "app/run/start_up_speed_ups.h"
#include "app/window/main_window.h"
#include "common/app_identity.h"
#include "common/cross_thread.h"
#include "history/play_history.h"
#include "history/play_session_waiter.h"
#include "host/native_file_system.h"
#include "host/native_processes.h"
#include "host/native_settings_store.h"
#include "host/session_end_signals.h"
#include "settings/app_settings.h"
#include "titles/custom_captions.h"

#include <QApplication>

#include <chrono>
#include <cstdlib>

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
    vantro::StartUpSpeedUps speedUps(vantro::host::NativeSettingsStore::defaultFilePath(),
                                     {vantro::SettingsSection, vantro::CustomCaptionsSection});
    QApplication app(argc, argv);
    const auto warmUp = speedUps.warmUpToolkit(); // ends before `app`
    QApplication::setApplicationName(vantro::AppTitle);
    QApplication::setApplicationVersion(vantro::VersionText());
    QApplication::setDesktopFileName(QStringLiteral("org.vantro.Vantro"));
    QApplication::setWindowIcon(vantro::AppIcon());

    vantro::RealServices real(speedUps.takeStore());
    auto state = std::make_unique<vantro::ProgramState>();
    state->identityPlaces = vantro::RealIdentityPlaces();
    state->packPlaces = vantro::RealPackPlaces();
    state->playHistoryFile = vantro::DefaultPlayHistoryPath();
    // Every game started from here on is waited for, and its session recorded, by a process of
    // its own that outlives this one when it has to.
    real.processes.setPlayRecording(
        {vantro::PlaySessionWaiterPath(),
         state->playHistoryFile,
         [&state] { return state->settings.FilePattern; },
         {},
         // Only where no waiter can be started: while this runs.
         [&state](const QString& romPath, const QDateTime& started, qint64 seconds) {
             vantro::WaiterOrders orders;
             orders.database = state->playHistoryFile;
             orders.romPath = romPath;
             orders.filePattern = state->settings.FilePattern;
             vantro::RecordSessionInBackground(orders, started, seconds);
         }});
    // The start-up runs no event loop but those of its boxes ("Path Not Found", …): a signal
    // read there ends the program at once, as nothing has been changed yet. A signal caught
    // during a start-up without a box waits in the pipe and is taken from the program's loop.
    vantro::host::SessionEndSignals sessionEndSignals;
    const QMetaObject::Connection duringStartUp =
        QObject::connect(&sessionEndSignals, &vantro::host::SessionEndSignals::received,
                         [] { vantro::CloseAtSessionEnd::endBeforeTheWindowIsShown(); });
    int status = 0;
    {
        const auto window = vantro::Main(*state, real.host, vantro::MakeRealFolderWatch(),
                                         vantro::MakeRealFolderWatch());
        QObject::disconnect(duringStartUp);
        vantro::CloseAtSessionEnd sessionEnd(*window);
        QObject::connect(&sessionEndSignals, &vantro::host::SessionEndSignals::received,
                         &sessionEnd, &vantro::CloseAtSessionEnd::request);
        status = QApplication::exec();
        // The folder follow (with the window) and the ROM checks (below) wait for their workers
        // at their end; the workers read through `real`: each ends at its next read. One held by a
        // read that does not end (a dead disk) is not waited for past the bound: the process ends
        // there with the status, since a stopped check writes nothing and the shutdown has saved
        // everything already.
        vantro::Workers::SetEnd({std::chrono::milliseconds(vantro::ChecksEndWithinMs),
                                 [status] { std::_Exit(status); }});
    }
    // The identification's workers end too, within the same bound; the play history's writes
    // already handed over are made.
    state->identities.reset();
    state->history.reset();
    return status;
}
