#include "snapshots/snapshot_viewer.h"

#include "common/runtime_error.h"
#include "common/steps.h"
#include "common/text.h"

namespace vantro {

namespace {

// Shows the first readable snapshot of the non-empty ROM name `Name`, leaving the picture
// alone when there is none.
SnapshotOutcome ShowFirstPicture(const QString& Name, std::int16_t Number,
                                 const QString& SnapshotFolder, SnapshotFolderIndex& index,
                                 PictureBox& picture) {
    SnapshotOutcome outcome = SnapshotOutcome::Shown;
    QString base;
    int extension = -1; // index into SnapshotExtensions; -1 while none is chosen
    const std::vector<Step> steps{
        [&] { base = Name; },
        [&] {
            const std::optional<QString> withoutExtension = RomBaseName(base);
            if (!withoutExtension)
                throw RuntimeError::withNumber(ErrorNumber::InvalidProcedureCall);
            base = *withoutExtension;
        },
        [&] { base += SnapshotSuffix(Number); },
        [&] { extension = 0; },
        [&] {
            QString path = SnapshotFolder + base;
            path += SnapshotExtensions[std::size_t(extension)];
            picture.loadPicture(index.resolve(path));
        },
    };

    const auto handler = [&](const RuntimeError& error, int) {
        if (error.number() == ErrorNumber::PathNotFound) {
            outcome = SnapshotOutcome::NoFolder;
            return Recovery::Leave;
        }
        if (extension < 0) {
            // A name without ".": only its ".bmp", without suffix or other formats.
            try {
                picture.loadPicture(index.resolve(SnapshotFolder + Name + QStringLiteral(".bmp")));
            } catch (const RuntimeError& fallbackError) {
                outcome = fallbackError.number() == ErrorNumber::PathNotFound
                              ? SnapshotOutcome::NoFolder
                              : SnapshotOutcome::NotShown;
            }
            return Recovery::Leave;
        }
        if (++extension < int(SnapshotExtensions.size()))
            return Recovery::Retry;
        outcome = SnapshotOutcome::NotShown;
        return Recovery::Leave;
    };

    // The handler never ends the program.
    RunSteps(steps, handler, [] {});
    return outcome;
}

// Shows the first readable picture of the non-empty ROM name `Name` under the emulator's own
// snapshot names, leaving the picture alone when there is none.
SnapshotOutcome ShowEmulatorPicture(const QString& Name, std::int16_t Number,
                                    const QString& SnapshotFolder, SnapshotFolderIndex& index,
                                    PictureBox& picture) {
    for (const QStringView extension : SnapshotExtensions) {
        const std::optional<QString> fileName = EmulatorSnapshotFileName(Name, Number, extension);
        if (!fileName)
            return SnapshotOutcome::NotShown;
        try {
            picture.loadPicture(index.resolve(SnapshotFolder + *fileName));
            return SnapshotOutcome::Shown;
        } catch (const RuntimeError& error) {
            if (error.number() == ErrorNumber::PathNotFound)
                return SnapshotOutcome::NoFolder;
        }
    }
    return SnapshotOutcome::NotShown;
}

} // namespace

SnapshotOutcome TryShowSnapshot(const QString& Name, std::int16_t Number,
                                const QString& SnapshotFolder, SnapshotFolderIndex& index,
                                PictureBox& picture) {
    const QString trimmed = TrimSpaces(Name);
    if (trimmed.isEmpty())
        return SnapshotOutcome::NoName;

    // Spaces at the ends of a listed name belong to the file's name, so the snapshots of the
    // name as given come first; the trimmed name's are tried only when none of those is shown.
    SnapshotOutcome outcome = SnapshotOutcome::NotShown;
    if (trimmed != Name)
        outcome = ShowFirstPicture(Name, Number, SnapshotFolder, index, picture);
    if (outcome == SnapshotOutcome::NotShown)
        outcome = ShowFirstPicture(trimmed, Number, SnapshotFolder, index, picture);
    // The emulator's own names only when no picture under the names above could be shown.
    if (outcome == SnapshotOutcome::NotShown && trimmed != Name)
        outcome = ShowEmulatorPicture(Name, Number, SnapshotFolder, index, picture);
    if (outcome == SnapshotOutcome::NotShown)
        outcome = ShowEmulatorPicture(trimmed, Number, SnapshotFolder, index, picture);
    return outcome;
}

void ShowSnapshot(const QString& Name, std::int16_t Number, const QString& SnapshotFolder,
                  SnapshotFolderIndex& index, PictureBox& picture) {
    if (TryShowSnapshot(Name, Number, SnapshotFolder, index, picture) == SnapshotOutcome::NotShown)
        picture.clearPicture();
}

} // namespace vantro
