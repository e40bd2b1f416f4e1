#include "identify/dat_files.h"

#include "common/runtime_error.h"
#include "common/text.h"
#include "host/file_names.h"
#include "roms/file_pattern.h"

namespace vantro {

namespace {

QString shownPath(const QString& path) {
    return host::DisplayFileName(path);
}

/// The DAT files in `folder`, in name order; none when it is missing or cannot be listed.
host::NameList datFilesIn(host::FileSystem& files, const QString& folder,
                          const std::function<void(const QString&)>& warn) {
    static const host::FilePattern pattern(DatFilePattern);
    try {
        return host::ListMatchingFiles(files, folder, pattern);
    } catch (const RuntimeError& error) {
        if (error.number() != ErrorNumber::PathNotFound)
            warn(QStringLiteral("Skipped the DAT folder %1: %2")
                     .arg(shownPath(folder), error.description()));
        return {};
    }
}

} // namespace

DatIndex LoadDats(host::FileSystem& files, const QStringList& folders,
                  const std::function<void(const QString& warning)>& warn,
                  const std::atomic<bool>* stop) {
    DatIndex index;
    const auto stopped = [stop] { return stop != nullptr && stop->load(); };
    for (const QString& folder : folders) {
        const QString prefix = WithFinalSeparator(folder);
        for (const QStringView name : datFilesIn(files, folder, warn)) {
            if (stopped())
                return index;
            const QString path = prefix + name.toString();
            QByteArray bytes;
            try {
                bytes = files.readFile(path);
            } catch (const RuntimeError& error) {
                warn(QStringLiteral("Skipped the DAT %1: %2")
                         .arg(shownPath(path), error.description()));
                continue;
            }
            const DatContents contents = ReadDat(bytes);
            if (contents.problem)
                warn(QStringLiteral("Skipped the DAT %1, line %2: %3")
                         .arg(shownPath(path), QString::number(contents.problem->line),
                              contents.problem->message));
            else
                index.add(contents);
        }
    }
    return index;
}

} // namespace vantro
