/*
 * Maps a ROM's pictures onto a single range of places: places 0 to 99 are its own snapshots, and
 * pack pictures follow. StepSeries walks the places for a mouse button and calls a show callback
 * until one shows. ShowSeriesPlace sends an own place to TryShowSnapshot and a pack place to
 * FindPackPicture. ShowFirstInSeries and StepInSeries use these to update the caller's counter,
 * and they use Tries to decide whether the box empties. ListedOwnSnapshots reads only the folder
 * listing.
 */
#include "snapshots/picture_series.h"

#include "common/runtime_error.h"
#include "common/text.h"

namespace vantro {

std::int16_t PackPlace(PackKind kind) {
    // A kind whose value is 0 gets place 100.
    return static_cast<std::int16_t>(OwnSnapshotPlaces + static_cast<int>(kind));
}

std::optional<PackKind> PackKindAt(std::int16_t place) {
    // Own places and places from SeriesPlaces on both give nothing.
    if (place < OwnSnapshotPlaces || place >= SeriesPlaces)
        return std::nullopt;
    return PackKinds[std::size_t(place - OwnSnapshotPlaces)];
}

std::int16_t StepSeries(std::int16_t current, int button,
                        const std::function<bool(std::int16_t place)>& show) {
    if (button != 1 && button != 2) {
        // Whether show succeeds or not, current is kept.
        show(current);
        return current;
    }
    const int step = button == 1 ? 1 : -1;
    const auto wrapped = [](int place) { return (place + SeriesPlaces) % SeriesPlaces; };
    // The first place tried is the one the written stepping gives, but after the last own
    // snapshot place come the pack places; the right button stops at 0 as the counter does.
    int place = button == 1 ? wrapped(current + 1) : std::max(current - 1, 0);
    // With two pack kinds (SeriesPlaces 102), left from 101 starts at wrapped(102) = 0. Right from
    // 0 starts at 0 itself, then wraps to wrapped(-1) = 101.
    const int first = place;
    for (int tried = 0; tried < SeriesPlaces; ++tried) {
        if (show(static_cast<std::int16_t>(place)))
            return static_cast<std::int16_t>(place);
        place = wrapped(place + step);
        // Coming back to the first place ends the walk, so each place is shown at most once.
        if (place == first)
            break;
    }
    // From a pack place the result stays in the own range. Right from 100 gives 99. Right from 101
    // gives 0, since first is the pack place 100.
    if (current >= OwnSnapshotPlaces)
        return static_cast<std::int16_t>(first < OwnSnapshotPlaces ? first : 0);
    return NextSnapshotNumber(current, button);
}

SnapshotOutcome ShowSeriesPlace(const SeriesSource& rom, std::int16_t place, SeriesShow show) {
    const std::optional<PackKind> kind = PackKindAt(place);
    if (!kind) {
        // Place p is the counter's value p, which shows snapshot number p + 1.
        return TryShowSnapshot(rom.fileName, static_cast<std::int16_t>(place + 1),
                               rom.snapshotFolder, show.index, show.picture);
    }
    // A blank name shows no pack picture, just as own places report NoName.
    if (TrimSpaces(rom.fileName).isEmpty())
        return SnapshotOutcome::NoName;
    const std::optional<QString> path = FindPackPicture(show.files, rom.pack, *kind);
    if (!path)
        return SnapshotOutcome::NotShown;
    try {
        show.picture.loadPackPicture(*path, *kind);
        return SnapshotOutcome::Shown;
    } catch (const RuntimeError&) {
        return SnapshotOutcome::NotShown;
    }
}

namespace {

/// Tells whether the box is to be emptied when nothing was shown: not when every try found the
/// snapshot folder missing or no name, as ShowSnapshot leaves the picture then.
struct Tries {
    bool anyNotShown = false;

    // NoFolder and NoName leave the flag unset, so tries with only those outcomes keep the box.
    bool shown(SnapshotOutcome outcome) {
        if (outcome == SnapshotOutcome::NotShown)
            anyNotShown = true;
        return outcome == SnapshotOutcome::Shown;
    }
};

} // namespace

std::optional<std::int16_t> ShowFirstInSeries(const SeriesSource& rom, std::int16_t& counter,
                                              SeriesShow show) {
    Tries tries;
    // Number 0 has the same names as number 1, because both suffix functions treat them alike.
    const SnapshotOutcome own =
        TryShowSnapshot(rom.fileName, 0, rom.snapshotFolder, show.index, show.picture);
    if (own == SnapshotOutcome::NoName)
        return std::nullopt;
    if (tries.shown(own)) {
        // An own place in the counter is kept even though 0 is returned.
        if (counter >= OwnSnapshotPlaces)
            counter = 0;
        return std::int16_t(0);
    }
    for (const PackKind kind : PackKinds) {
        if (tries.shown(ShowSeriesPlace(rom, PackPlace(kind), show))) {
            counter = PackPlace(kind);
            return counter;
        }
    }
    if (counter >= OwnSnapshotPlaces)
        counter = 0;
    if (tries.anyNotShown && own != SnapshotOutcome::NoFolder)
        show.picture.clearPicture();
    return std::nullopt;
}

std::optional<std::int16_t> StepInSeries(const SeriesSource& rom, int button, std::int16_t& counter,
                                         SeriesShow show) {
    Tries tries;
    bool shown = false;
    bool ownFolderMissing = false;
    // StepSeries stops at the first true, so shown is the last try's result; when it is true, the
    // new counter is the place shown.
    counter = StepSeries(counter, button, [&](std::int16_t place) {
        const SnapshotOutcome outcome = ShowSeriesPlace(rom, place, show);
        if (outcome == SnapshotOutcome::NoFolder)
            ownFolderMissing = true;
        shown = tries.shown(outcome);
        return shown;
    });
    if (shown)
        return counter;
    if (tries.anyNotShown && !ownFolderMissing)
        show.picture.clearPicture();
    return std::nullopt;
}

QHash<QString, std::int16_t> ListedOwnSnapshots(const SeriesSource& rom,
                                                SnapshotFolderIndex& index) {
    QHash<QString, std::int16_t> found;
    const auto consider = [&](const std::optional<QString>& fileName, std::int16_t place) {
        if (!fileName)
            return;
        if (const std::optional<QString> path = index.listed(rom.snapshotFolder + *fileName))
            found.insert(*path, std::min(found.value(*path, place), place));
    };
    const QString trimmed = TrimSpaces(rom.fileName);
    if (trimmed.isEmpty())
        return found;
    QStringList names{rom.fileName};
    if (trimmed != rom.fileName)
        names.append(trimmed);
    for (const QString& name : names) {
        // A name without "." has no SnapshotFileName, so its plain ".bmp" is looked for, as
        // ShowFirstPicture does.
        if (!RomBaseName(name))
            consider(name + QStringLiteral(".bmp"), 0);
        for (std::int16_t place = 0; place < OwnSnapshotPlaces; ++place) {
            const auto number = static_cast<std::int16_t>(place + 1);
            for (const QStringView extension : SnapshotExtensions) {
                // For "Game.nes" at place 1 (number 2), this checks "Game_02.bmp" and
                // "Game-1.bmp", then the other formats.
                consider(SnapshotFileName(name, number, extension), place);
                consider(EmulatorSnapshotFileName(name, number, extension), place);
            }
        }
    }
    return found;
}

} // namespace vantro
