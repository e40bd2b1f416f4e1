#pragma once

#include "history/game_history.h"
#include "host/host.h"
#include "identify/rom_identities.h"
#include "settings/app_settings.h"
#include "snapshots/thumbnail_pack.h"
#include "titles/custom_captions.h"

#include <QString>

#include <memory>

namespace vantro {

/// What lives for the whole run and every part of the program reads.
struct ProgramState {
    AppSettings settings;
    CustomCaptions captions;
    QString startFolder; ///< the current folder at start-up followed by one separator
    /// Where the user's DATs and the ROMs' hashes are; empty (none) unless the program sets them.
    IdentityPlaces identityPlaces;
    /// Where thumbnail packs are looked for beside the snapshot folder; none unless the
    /// program sets them.
    PackPlaces packPlaces;
    /// The play history's database; empty (none: nothing is kept) unless the program sets it.
    QString playHistoryFile;

    /// Which game each listed ROM is, and the play history: made where the program is put
    /// together (MakeGameServices), before the window, and shared by every part of it.
    std::unique_ptr<RomIdentities> identities;
    std::unique_ptr<GameHistory> history;
};

/// Makes `state`'s identification and play history, in place of any made before, from its
/// places (identityPlaces, playHistoryFile): they read through `host`'s file system, which must
/// outlive them. Problems with DATs are told on standard error.
void MakeGameServices(ProgramState& state, host::Host& host);

/// The start folder for a current folder: always one separator appended, so the root "/"
/// gives "//".
QString StartFolderFrom(const QString& currentFolder);

} // namespace vantro
