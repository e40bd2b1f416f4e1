// The file system through the toolkit only, for systems without the POSIX calls (there file
// names are UTF-16, which a QString keeps exactly). Chosen in src/host/CMakeLists.txt.

#include "host/native_file_system.h"

#include "common/runtime_error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vantro::host {

namespace {

[[noreturn]] void throwFor(const QString& path, int number, const QString& reason = {}) {
    QString detail = QDir::toNativeSeparators(path);
    if (!reason.isEmpty())
        detail += QStringLiteral(": ") + reason;
    throw RuntimeError::withNumber(number, detail);
}

/// The error number for a file that could not be opened, read or written.
int errorNumberOf(const QFileDevice& file) {
    return file.error() == QFileDevice::PermissionsError ? ErrorNumber::PermissionDenied
                                                         : ErrorNumber::PathFileAccessError;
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

void openForReading(QFile& file) {
    if (!file.open(QIODevice::ReadOnly))
        throwFor(file.fileName(), errorNumberOf(file), file.errorString());
}

} // namespace

QString NativeFileSystem::currentFolder() {
    return QDir::toNativeSeparators(QDir::currentPath());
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
    const QDir dir(folder);
    if (!dir.exists())
        throwFor(folder, ErrorNumber::PathNotFound);
    if (!dir.isReadable())
        throwFor(folder, ErrorNumber::PermissionDenied);
    return dir.entryList(QDir::Files | QDir::System, QDir::Unsorted);
}

NameList NativeFileSystem::listFolders(const QString& folder, bool hiddenToo) {
    const QDir dir(folder);
    if (!dir.exists())
        throwFor(folder, ErrorNumber::PathNotFound);
    if (!dir.isReadable())
        throwFor(folder, ErrorNumber::PermissionDenied);
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
    if (hiddenToo)
        filters |= QDir::Hidden;
    return dir.entryList(filters, QDir::Unsorted);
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
    return info.lastModified().toMSecsSinceEpoch() * 1'000'000;
}

QByteArray NativeFileSystem::readFile(const QString& path) {
    const QFileInfo info = regularFileInfo(path);
    if (info.size() > MaxReadFileSize)
        throwFor(path, ErrorNumber::PathFileAccessError, QStringLiteral("file too large"));
    QFile file(path);
    openForReading(file);
    QByteArray content = file.read(MaxReadFileSize + 1);
    if (content.size() > MaxReadFileSize)
        throwFor(path, ErrorNumber::PathFileAccessError, QStringLiteral("file too large"));
    return content;
}

std::optional<FileFacts> NativeFileSystem::fileFacts(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return FileFacts{info.size(), info.lastModified().toMSecsSinceEpoch() * 1'000'000,
                     info.isFile()};
}

FileHead NativeFileSystem::readFileHead(const QString& path, qsizetype count) {
    const QFileInfo info = regularFileInfo(path);
    QFile file(path);
    openForReading(file);
    return {{info.size(), info.lastModified().toMSecsSinceEpoch() * 1'000'000, true},
            file.read(std::max<qsizetype>(count, 0))};
}

void NativeFileSystem::writeFile(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    file.setDirectWriteFallback(true); // in place where the folder cannot take a new file
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throwFor(path, errorNumberOf(file), file.errorString());
}

} // namespace vantro::host
