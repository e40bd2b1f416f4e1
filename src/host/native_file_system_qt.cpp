// The file system through the toolkit only, for systems without the POSIX calls (there file
// names are UTF-16, which a QString keeps exactly; where they are bytes, as on Linux, the toolkit
// lists no name that is not valid UTF-8). Chosen in src/host/CMakeLists.txt.

#include "host/native_file_system.h"

#include "common/runtime_error.h"
#include "host/file_names.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace vantro::host {

namespace {

[[noreturn]] void throwFor(const QString& path, int number, const QString& reason = {}) {
    QString detail = DisplayFileName(QDir::toNativeSeparators(path));
    if (!reason.isEmpty())
        detail += QStringLiteral(": ") + reason;
    throw RuntimeError::withNumber(number, detail);
}

/// The error number for the file at `path` that could not be opened, read or written: 70 when
/// its permissions (or, for a missing file, its folder's) do not let us, else 75. The toolkit
/// says only that opening failed, not why.
int failureNumber(const QString& path, bool writing) {
    const QFileInfo file(path);
    if (file.exists())
        return (writing ? file.isWritable() : file.isReadable()) ? ErrorNumber::PathFileAccessError
                                                                 : ErrorNumber::PermissionDenied;
    const QFileInfo folder(file.absolutePath());
    return writing && folder.isDir() && !folder.isWritable() ? ErrorNumber::PermissionDenied
                                                             : ErrorNumber::PathFileAccessError;
}

/// The time of the last change of the content, in nanoseconds since 1970: the toolkit gives it to
/// the millisecond.
qint64 modifiedOf(const QFileInfo& info) {
    return info.lastModified().toMSecsSinceEpoch() * 1'000'000;
}

FileFacts factsOf(const QFileInfo& info) {
    return {info.size(), modifiedOf(info), info.isFile()};
}

/// The facts of the regular file at `path`; throws as a read of it does when there is none.
QFileInfo regularFileInfo(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        if (QFileInfo(info.absolutePath()).isDir())
            throwFor(path, ErrorNumber::FileNotFound);
        throwFor(path, ErrorNumber::PathNotFound);
    }
    if (!info.isFile())
        throwFor(path, ErrorNumber::PathFileAccessError, QStringLiteral("not a regular file"));
    return info;
}

/// The folder to list; throws as FileSystem::listFiles says when it cannot be listed.
QDir listableFolder(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists())
        throwFor(folder, ErrorNumber::PathNotFound);
    if (!dir.isReadable())
        throwFor(folder, ErrorNumber::PermissionDenied);
    return dir;
}

void openForReading(QFile& file) {
    if (!file.open(QIODevice::ReadOnly))
        throwFor(file.fileName(), failureNumber(file.fileName(), false), file.errorString());
}

/// Follows `path` while it is a symbolic link, to the file that writing it reaches, which need
/// not exist yet. Throws 75 for a chain that does not end.
QString followLinks(const QString& path) {
    constexpr int MaxLinks = 40; // as Linux allows in one path
    QString target = path;
    for (int links = 0; links < MaxLinks; ++links) {
        const QFileInfo info(target);
        if (!info.isSymbolicLink())
            return target;
        target = info.symLinkTarget();
    }
    throwFor(path, ErrorNumber::PathFileAccessError,
             QStringLiteral("too many levels of symbolic links"));
}

} // namespace

QString NativeFileSystem::currentFolder() {
    const QString folder = QDir::currentPath();
    if (folder.isEmpty()) // removed while it was current
        throwFor(QStringLiteral("."), ErrorNumber::PathFileAccessError,
                 QStringLiteral("no current folder"));
    return QDir::toNativeSeparators(folder);
}

void NativeFileSystem::changeDrive(const QString& path) {
    if (path.size() >= 2 && path[1] == u':')
        QDir::setCurrent(path.left(2));
}

void NativeFileSystem::changeFolder(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        throwFor(folder, ErrorNumber::PathNotFound);
    if (!QDir::setCurrent(folder))
        throwFor(folder, ErrorNumber::PathFileAccessError);
}

NameList NativeFileSystem::listFiles(const QString& folder) {
    // QDir::System takes FIFOs and devices too, as the POSIX form lists them, but also links
    // that lead nowhere, which are left out as there.
    QDirIterator entries(listableFolder(folder).path(), QDir::Files | QDir::System);
    NameList names;
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        if (!entry.isSymbolicLink() || entry.exists())
            names.append(entry.fileName());
    }
    return names;
}

NameList NativeFileSystem::listBrokenLinks(const QString& folder) {
    QDirIterator entries(listableFolder(folder).path(), QDir::Files | QDir::System);
    NameList names;
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        if (entry.isSymbolicLink() && !entry.exists())
            names.append(entry.fileName());
    }
    return names;
}

NameList NativeFileSystem::listFolders(const QString& folder, bool hiddenToo) {
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
    if (hiddenToo)
        filters |= QDir::Hidden;
    return listableFolder(folder).entryList(filters, QDir::Unsorted);
}

bool NativeFileSystem::exists(const QString& path) {
    return QFileInfo::exists(path);
}

void NativeFileSystem::makeFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        throwFor(folder, ErrorNumber::PathFileAccessError,
                 QStringLiteral("cannot make the folder"));
}

qint64 NativeFileSystem::folderStamp(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists())
        return -1;
    return modifiedOf(info);
}

namespace {

// At most `count` bytes of an open file, in room for what the file holds rather than for the
// count: a scan asks for far more than a ROM has, and QFile::read makes room for all it is asked.
// A file whose size says nothing (or that grows) is read on, up to the count.
QByteArray readUpTo(QFile& file, qint64 count) {
    count = std::max<qint64>(count, 0);
    QByteArray bytes = file.read(std::clamp<qint64>(file.size(), 0, count));
    while (bytes.size() < count) {
        const QByteArray more = file.read(std::min<qint64>(count - bytes.size(), 64 * 1024));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    return bytes;
}

} // namespace

QByteArray NativeFileSystem::readFile(const QString& path) {
    const QFileInfo info = regularFileInfo(path);
    if (info.size() > MaxReadFileSize)
        throwFor(path, ErrorNumber::PathFileAccessError, QStringLiteral("file too large"));
    QFile file(path);
    openForReading(file);
    QByteArray content = readUpTo(file, MaxReadFileSize + 1);
    if (content.size() > MaxReadFileSize)
        throwFor(path, ErrorNumber::PathFileAccessError, QStringLiteral("file too large"));
    return content;
}

std::optional<FileFacts> NativeFileSystem::fileFacts(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return factsOf(info);
}

FileHead NativeFileSystem::readFileHead(const QString& path, qsizetype count) {
    const QFileInfo info = regularFileInfo(path);
    QFile file(path);
    openForReading(file);
    return {factsOf(info), readUpTo(file, count)};
}

void NativeFileSystem::writeFile(const QString& path, const QByteArray& content) {
    const QString target = followLinks(path);
    // QSaveFile would put a new file in the place of a FIFO or a device, and it refuses a
    // read-only file without saying that we may not write it: both are told here as the POSIX
    // form tells them.
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isFile())
        throwFor(path, ErrorNumber::PathFileAccessError, QStringLiteral("not a regular file"));
    if (existing.exists() && !existing.isWritable())
        throwFor(path, ErrorNumber::PermissionDenied, QStringLiteral("the file is read-only"));
    QSaveFile file(target);
    file.setDirectWriteFallback(true); // in place where the folder cannot take a new file
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throwFor(path, failureNumber(target, true), file.errorString());
}

} // namespace vantro::host
