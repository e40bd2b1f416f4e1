#pragma once

#include "app/dialogs/native_dialogs.h"
#include "host/folder_watch.h"
#include "host/host.h"
#include "host/native_file_system.h"
#include "host/native_processes.h"
#include "host/native_settings_store.h"
#include "identify/rom_identities.h"
#include "snapshots/thumbnail_pack.h"

#include <memory>

namespace vantro {

/// The real platform services the program runs on, all made here; the tests make doubles of
/// the same interfaces (host::Host) instead.
struct RealServices {
    /// Takes the settings store that was opened during the start-up.
    explicit RealServices(std::unique_ptr<host::NativeSettingsStore> openedStore)
        : store(std::move(openedStore)) {}

    std::unique_ptr<host::NativeSettingsStore> store;
    host::NativeFileSystem files;
    host::NativeProcesses processes;
    NativeDialogs dialogs{files}; ///< its folder browser lists through `files`
    host::Host host{*store, files, processes, dialogs};
};

/// The program that waits for a game and records its session: installed under libexec, or
/// beside the program in a build folder. Empty when there is none.
QString PlaySessionWaiterPath();

/// The real watch of the ROM folder.
std::unique_ptr<host::FolderWatch> MakeRealFolderWatch();

/// The user's DAT folder ($XDG_DATA_HOME/Vantro/dat) and hash cache ($XDG_CACHE_HOME/Vantro).
IdentityPlaces RealIdentityPlaces();

/// The thumbnail pack roots: $XDG_DATA_HOME/Vantro/thumbnails first; after the snapshot folder,
/// $XDG_CONFIG_HOME/retroarch/thumbnails and the same in its Flatpak place under the home folder.
PackPlaces RealPackPlaces();

} // namespace vantro
