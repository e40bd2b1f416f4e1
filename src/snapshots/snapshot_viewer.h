#pragma once

#include "snapshots/snapshot_lookup.h"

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

    /// Shows no picture.
    virtual void clearPicture() = 0;
};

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
