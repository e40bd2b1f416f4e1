#include "snapshots/snapshot_viewer.h"

#include "common/runtime_error.h"
#include "common/steps.h"
#include "common/text.h"

namespace vantro {

void ShowSnapshot(QString& Name, std::int16_t Number, const QString& SnapshotFolder,
                  SnapshotFolderIndex& index, PictureBox& picture) {
    // Step 1 cannot fail, so it runs before the steps that the handler watches.
    Name = TrimSpaces(Name);
    if (Name.isEmpty())
        return;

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
        if (error.number() == ErrorNumber::PathNotFound)
            return Recovery::Leave;
        if (extension < 0) {
            // A name without ".": only its ".bmp", without suffix or other formats.
            try {
                picture.loadPicture(index.resolve(SnapshotFolder + Name + QStringLiteral(".bmp")));
            } catch (const RuntimeError& fallbackError) {
                if (fallbackError.number() != ErrorNumber::PathNotFound)
                    picture.clearPicture();
            }
            return Recovery::Leave;
        }
        if (++extension < int(SnapshotExtensions.size()))
            return Recovery::Retry;
        picture.clearPicture();
        return Recovery::Leave;
    };

    // The handler never ends the program.
    RunSteps(steps, handler, [] {});
}

} // namespace vantro
