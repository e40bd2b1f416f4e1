#pragma once

#include "host/dialogs.h"
#include "host/file_system.h"
#include "host/processes.h"
#include "host/settings_store.h"

namespace vantro::host {

/// The services of the operating system and the window toolkit that the program uses.
struct Host {
    SettingsStore& store;
    FileSystem& files;
    Processes& processes;
    Dialogs& dialogs;
};

} // namespace vantro::host
