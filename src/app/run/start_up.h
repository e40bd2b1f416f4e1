#pragma once

#include "app/base/program_state.h"
#include "app/run/real_services.h"
#include "host/folder_watch.h"
#include "host/host.h"

#include <memory>

namespace vantro {

class frmVantro;

/// The ROMs are checked against the DATs this long after the window is shown, once it has been
/// drawn, so that the check's threads do not compete with the first frame.
inline constexpr int IdentifyAfterShowMs = 200;

/// The program's start: records the start folder, loads the settings, creates the main window
/// (its set-up runs before it is shown, with the ROM folder followed by `folderWatch` from its
/// listing on; the snapshot folder followed by a real watch while a ROM is chosen) and shows it.
/// The event loop runs the rest, from the check of the ROMs against the DATs on
/// (IdentifyAfterShowMs), with the DAT folder watched by `datFolderWatch`.
std::unique_ptr<frmVantro>
Main(ProgramState& state, host::Host& host,
     std::unique_ptr<host::FolderWatch> folderWatch = MakeRealFolderWatch(),
     std::unique_ptr<host::FolderWatch> datFolderWatch = MakeRealFolderWatch());

/// How long the program's end waits at most for the checks of the ROMs that the window stopped:
/// each ends at its next read, and the file system they read through must outlive them.
inline constexpr int ChecksEndWithinMs = 2000;

} // namespace vantro
