#pragma once

#include "app/run/start_up.h"
#include "app/window/main_window.h"
#include "bench/bench_support.h"
#include "host/native_file_system.h"
#include "host/native_settings_store.h"
#include "identify/rom_identities.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace vantro::bench {

/// The main window on the real store (a file), the real file system and boxes that answer OK,
/// built with `settings` as the program builds it at start-up: the set-up runs in the
/// constructor. The ROMs are checked against the DATs of `places` once startIdentifying() is
/// called; with no places, against the ROM folder's DATs only. The play history is the one at
/// `playHistoryFile` (none when empty).
struct WindowRig {
    WindowRig(const QString& storeFile, const AppSettings& settings, IdentityPlaces places = {},
              const QString& playHistoryFile = {})
        : store(storeFile) {
        state.settings = settings;
        state.identityPlaces = std::move(places);
        state.playHistoryFile = playHistoryFile;
        state.startFolder = StartFolderFrom(files.currentFolder());
        MakeGameServices(state, host);
        window = std::make_unique<frmVantro>(state, host);
    }
    /// The workers of the window and of the game services read through `files`: they end with
    /// them, before it goes.
    ~WindowRig() {
        window.reset();
        state.history.reset();
        state.identities.reset();
    }
    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    host::NativeSettingsStore store;
    host::NativeFileSystem files;
    NoProcesses processes;
    AnsweringDialogs dialogs;
    host::Host host{store, files, processes, dialogs};
    ProgramState state;
    std::unique_ptr<frmVantro> window;
};

/// The main() of a benchmark program that builds windows: Google Benchmark inside a
/// QApplication drawing off screen unless another platform was chosen.
inline int RunWindowBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    UseOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vantro::bench
