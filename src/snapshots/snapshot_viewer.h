#pragma once

#include "snapshots/snapshot_lookup.h"
#include "snapshots/thumbnail_pack.h"

#include <QString>

#include <cstdint>

namespace vantro {

/// Where snapshots are shown; the main window's picture box implements it.
class PictureBox {
public:
    virtual ~PictureBox() = default;

    /// Shows the picture in the file at `path`. Throws RuntimeError 481 (Invalid picture) when
    /// the file cannot be read as a picture; the picture shown before then stays.
    virtual void loadPicture(const QString& path) = 0;

    /// Shows the pack picture of `kind` in the PNG file at `path`, keeping its proportions.
    /// Throws RuntimeError 481 when the file is not a PNG it may show whole; the picture shown
    /// before then stays.
    virtual void loadPackPicture(const QString& path, PackKind kind) = 0;

    /// Shows no picture.
    virtual void clearPicture() = 0;
};

/// What became of an attempt to show a snapshot.
enum class SnapshotOutcome {
    Shown,    ///< a picture was loaded
    NotShown, ///< no readable picture for the name; the picture is as it was
    NoFolder, ///< the snapshot folder does not exist; the picture is as it was
    NoName,   ///< the name is empty once trimmed of spaces; the picture is as it was
};

/// ShowSnapshot without its last step: the picture is never emptied, and the outcome says
/// whether one was shown.
SnapshotOutcome TryShowSnapshot(const QString& Name, std::int16_t Number,
                                const QString& SnapshotFolder, SnapshotFolderIndex& index,
                                PictureBox& picture);

/// Shows snapshot `Number` of the ROM file `Name` from `SnapshotFolder` in `picture`.
/// `Name` is never changed; a name that is empty once trimmed of spaces changes nothing. The
/// file is `SnapshotFolder` + base + suffix + extension (see SnapshotFileName), found through
/// `index` exactly or ignoring letter case, with the extensions tried in the order of
/// SnapshotExtensions; a missing or unreadable file moves on to the next. A name with spaces at
/// either end tries all of these for the name as given first, then for the name trimmed of
/// spaces. A snapshot folder that does not exist
/// leaves the picture as it is. A name without "." tries only `SnapshotFolder` + `Name` +
/// ".bmp". When none of these shows a picture, the emulator's own names are tried the same way
/// (see EmulatorSnapshotFileName: "<base>-0" for pictures 0 and 1, "<base>-(n-1)" for 2 to 100;
/// a name without "." is its own base), for the name as given and then trimmed; when nothing
/// is shown the picture is emptied. Never throws a RuntimeError.
void ShowSnapshot(const QString& Name, std::int16_t Number, const QString& SnapshotFolder,
                  SnapshotFolderIndex& index, PictureBox& picture);

} // namespace vantro
