#include "identify/dat_files.h"

#include "common/runtime_error.h"
#include "common/text.h"
#include "host/file_names.h"
#include "roms/file_pattern.h"

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vantro {

namespace {

const FilePattern& datPattern() {
    static const FilePattern pattern(DatFilePattern);
    return pattern;
}

/// The DAT files in `folder`, in name order; none when it is missing or cannot be listed.
host::NameList datFilesIn(host::FileSystem& files, const QString& folder,
                          const std::function<void(const QString&)>& warn) {
    try {
        return ListMatchingFiles(files, folder, datPattern());
    } catch (const RuntimeError& error) {
        if (error.number() != ErrorNumber::PathNotFound)
            warn(QStringLiteral("Skipped the DAT folder %1: %2")
                     .arg(host::DisplayFileName(folder), error.description()));
        return {};
    }
}

// "Skipped 1 ROM of the DAT x.dat, line 3: <why>", or for several, "Skipped 4 ROMs of the DAT
// x.dat, the first at line 3: <why>".
QString skippedRomsText(const QString& path, const QList<DatProblem>& skipped) {
    const DatProblem& first = skipped.front();
    if (skipped.size() == 1)
        return QStringLiteral("Skipped 1 ROM of the DAT %1, line %2: %3")
            .arg(path, QString::number(first.line), first.message);
    return QStringLiteral("Skipped %1 ROMs of the DAT %2, the first at line %3: %4")
        .arg(QString::number(skipped.size()), path, QString::number(first.line), first.message);
}

// Reading a pack leaves tens of MiB freed in small pieces (each DAT's bytes and contents) in the
// allocator's arena of this thread; glibc keeps them while anything lives above them, so each
// load would add its transient peak to the process for good. They are handed back at once.
void HandBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Warns of each link in `folder` named as a DAT that leads nowhere or loops: the listing of
// files leaves it out, so it would be skipped in silence.
void warnOfBrokenLinks(host::FileSystem& files, const QString& folder,
                       const std::function<void(const QString&)>& warn) {
    QStringList broken;
    try {
        for (const QStringView name : files.listBrokenLinks(folder))
            if (datPattern().matches(name))
                broken.append(WithFinalSeparator(folder) + name.toString());
    } catch (const RuntimeError&) {
        return; // the folder's own problem is reported as it is listed
    }
    std::sort(broken.begin(), broken.end());
    for (const QString& path : broken)
        warn(QStringLiteral("Skipped the DAT %1: a link that leads nowhere or loops")
                 .arg(host::DisplayFileName(path)));
}

} // namespace

DatIndex LoadDats(host::FileSystem& files, const QStringList& folders,
                  const std::function<void(const QString& warning)>& warn,
                  const std::atomic<bool>* stop) {
    DatIndex index;
    const auto stopped = [stop] { return stop != nullptr && stop->load(); };
    for (const QString& folder : folders) {
        const QString prefix = WithFinalSeparator(folder);
        warnOfBrokenLinks(files, folder, warn);
        for (const QStringView name : datFilesIn(files, folder, warn)) {
            if (stopped())
                return index;
            const QString path = prefix + name.toString();
            QByteArray bytes;
            try {
                bytes = files.readFile(path);
            } catch (const RuntimeError& error) {
                warn(QStringLiteral("Skipped the DAT %1: %2")
                         .arg(host::DisplayFileName(path), error.description()));
                continue;
            }
            const DatContents contents = ReadDat(bytes);
            if (contents.problem)
                warn(QStringLiteral("Skipped the DAT %1, line %2: %3")
                         .arg(host::DisplayFileName(path), QString::number(contents.problem->line),
                              contents.problem->message));
            else
                index.add(contents);
            if (!contents.skipped.isEmpty())
                warn(skippedRomsText(host::DisplayFileName(path), contents.skipped));
        }
    }
    index.squeeze();
    HandBackFreedMemory();
    return index;
}

} // namespace vantro
