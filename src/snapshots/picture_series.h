#pragma once

#include "snapshots/snapshot_viewer.h"
#include "snapshots/thumbnail_pack.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace vantro {

/// Places in a ROM's series of pictures. Places 0 to 99 are the values of the snapshot counter
/// (place p shows the ROM's own snapshot number p + 1, see ShowSnapshot); one place per kind of
/// pack picture follows, in the order of PackKinds.
inline constexpr std::int16_t OwnSnapshotPlaces = 100;
inline constexpr std::int16_t SeriesPlaces = OwnSnapshotPlaces + std::int16_t(PackKinds.size());

/// The place of the pack pictures of `kind`.
std::int16_t PackPlace(PackKind kind);
/// The kind of pack picture at `place`; nothing for a place of the ROM's own snapshots.
std::optional<PackKind> PackKindAt(std::int16_t place);

/// The place after a mouse button is released over the picture at place `current`. The left
/// button (1) tries the place after `current` (after the last, the first), the right button (2)
/// the place before it (at 0, 0 itself, as the counter stops there), then goes on the same way
/// (before the first place comes the last) until `show` shows a place; each place is tried once
/// at most. When no place shows a picture, the counter's written value (NextSnapshotNumber) is
/// given. Any other button tries `current` alone and gives it.
std::int16_t StepSeries(std::int16_t current, int button,
                        const std::function<bool(std::int16_t place)>& show);

/// Where one ROM's pictures are.
struct SeriesSource {
    QString fileName;       ///< the ROM's file name; empty when none is chosen
    QString snapshotFolder; ///< with its final separator
    PackQuery pack;         ///< where its pack pictures may be
};

/// What shows a series: the files, the snapshot folder's index and the picture box.
struct SeriesShow {
    host::FileSystem& files;
    SnapshotFolderIndex& index;
    PictureBox& picture;
};

/// Shows place `place` of `rom`'s series and says how it went: a pack place is Shown or
/// NotShown; an own place as TryShowSnapshot says. The picture stays as it was unless Shown.
SnapshotOutcome ShowSeriesPlace(const SeriesSource& rom, std::int16_t place, SeriesShow show);

/// Shows `rom`'s first picture when it is chosen: its own snapshot number 0 as ShowSnapshot
/// finds it, else its first pack picture in the order of PackKinds. `counter`, the snapshot
/// counter, keeps its value while it is an own place and an own snapshot is shown; it becomes the
/// place of a pack picture shown, and 0 when it was a pack place and nothing of the pack is
/// shown. With no picture the box empties, but stays as it was when the snapshot folder is
/// missing or the name is empty. Gives the place shown, or nothing.
std::optional<std::int16_t> ShowFirstInSeries(const SeriesSource& rom, std::int16_t& counter,
                                              SeriesShow show);

/// Steps `rom`'s series for a mouse button released over the picture (StepSeries from
/// `counter`), showing the picture at the new place. When no place shows one, `counter` takes its
/// written value and the box empties, but stays as it was when the snapshot folder is missing or
/// the name is empty. Gives the place shown, or nothing.
std::optional<std::int16_t> StepInSeries(const SeriesSource& rom, int button, std::int16_t& counter,
                                         SeriesShow show);

/// The ROM's own snapshot files that the snapshot folder's listing holds (as `index` finds
/// them), each with the lowest own place that shows it. Reads the listing alone.
QHash<QString, std::int16_t> ListedOwnSnapshots(const SeriesSource& rom,
                                                SnapshotFolderIndex& index);

} // namespace vantro
