#pragma once

#include "app/dialogs/qt_dialogs.h"
#include "host/folder_watch.h"
#include "host/host.h"
#include "host/native_processes.h"
#include "host/posix_file_system.h"
#include "host/qt_settings_store.h"

#include <memory>

namespace vantro {

/// The real platform services the program runs on, all made here; the tests make doubles of
/// the same interfaces (host::Host) instead.
struct RealServices {
    /// Takes the settings store that was opened during the start-up.
    explicit RealServices(std::unique_ptr<host::QtSettingsStore> openedStore)
        : store(std::move(openedStore)) {}

    std::unique_ptr<host::QtSettingsStore> store;
    host::PosixFileSystem files;
    host::NativeProcesses processes;
    QtDialogs dialogs;
    host::Host host{*store, files, processes, dialogs};
};

/// The real watch of the ROM folder.
std::unique_ptr<host::FolderWatch> MakeRealFolderWatch();

} // namespace vantro
