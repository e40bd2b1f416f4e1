#pragma once

#include "common/runtime_error.h"
#include "host/name_list.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <optional>

namespace vantro::host {

/// The largest file readFile reads: 64 MiB. Its callers read snapshot pictures (an uncompressed
/// 32-bit picture of a 3840 x 2160 screen is about 32 MiB), the configuration file (under a
/// kilobyte), and, on the identification's threads, DAT files (the largest known is a few
/// megabytes), the hash cache and the archives that hold a ROM (ScanRom reads no archive larger
/// than this); anything larger is not one of them, and reading it would hold the memory of the
/// whole file.
inline constexpr qint64 MaxReadFileSize = qint64(64) * 1024 * 1024;

/// What the file system says of a file without reading it.
struct FileFacts {
    qint64 size = 0;     ///< in bytes
    qint64 modified = 0; ///< last change of the content, in nanoseconds since 1970
    bool regular = true; ///< a regular file (links followed), not a folder, FIFO or device

    friend bool operator==(const FileFacts&, const FileFacts&) = default;
};

/// The first bytes of a file and its facts, taken from the same open file.
struct FileHead {
    FileFacts facts;
    QByteArray bytes; ///< at most the count asked for; fewer when the file is shorter
};

/// Folders and files. Paths and names are texts in which bytes that are not valid UTF-8 are
/// carried losslessly (see file_names.h).
///
/// Threads: most calls are made on the window's thread, but some run on worker threads while the
/// window's thread goes on with any call: the folder follow's worker (FolderFollow, through
/// ListMatchingFiles) calls listFiles; the identification's checks (RomIdentities) call
/// listFiles, listBrokenLinks, fileFacts, readFile and readFileHead for the DATs and the ROMs,
/// and makeFolder and writeFile for the hash cache, from several threads at once. So an
/// implementation's calls other than currentFolder, changeDrive and changeFolder must be safe
/// from any thread alongside each other.
/// The real file system (NativeFileSystem) keeps no state of its own: each of its calls is safe
/// from any thread, but the current folder is the process's, so changeFolder and changeDrive
/// (which change it) and currentFolder belong to the window's thread, and a relative path given
/// on another thread names what it names in the current folder of that moment.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    /// The current folder, without a final separator except at the root. Throws error 75 when
    /// there is none: the folder was removed while it was current.
    virtual QString currentFolder() = 0;

    /// Makes the drive named by `path` current; nothing to do where there are no drives.
    virtual void changeDrive(const QString& path) = 0;

    /// Makes `folder` current. Throws error 76 when it does not exist.
    virtual void changeFolder(const QString& folder) = 0;

    /// Names (no folder part) of the files in `folder` that are neither folders nor hidden,
    /// in no particular order. Throws error 76 when the folder does not exist and another
    /// error (70 for permission denied) when it cannot be read. Safe from another thread (see
    /// above).
    virtual NameList listFiles(const QString& folder) = 0;

    /// Names (no folder part) of the links in `folder` that lead nowhere or loop, which listFiles
    /// leaves out; hidden ones left out too; in no particular order. None where the system knows
    /// of no links. Throws as listFiles does. Safe from another thread.
    virtual NameList listBrokenLinks(const QString& folder) = 0;

    /// Names (no folder part) of the folders in `folder`, links to folders included, in no
    /// particular order; never "." or "..", and hidden ones (names that begin with ".") only
    /// when `hiddenToo`. Names keep the system's exact bytes, as listFiles gives them. Throws as
    /// listFiles does.
    virtual NameList listFolders(const QString& folder, bool hiddenToo) = 0;

    /// True when `path` names an existing file or folder.
    virtual bool exists(const QString& path) = 0;

    /// A stamp that changes when the folder's list of names changes; -1 when it is missing.
    virtual qint64 folderStamp(const QString& folder) = 0;

    /// The whole content of a regular file (links followed). Throws error 53 when it does not
    /// exist, 76 when its folder does not exist, 70 when it may not be read, and 75 when it
    /// cannot be read or is not a file to read: a folder, a FIFO, a device, or a file larger
    /// than MaxReadFileSize. It never blocks waiting for a writer.
    virtual QByteArray readFile(const QString& path) = 0;

    /// The facts of the file `path` (links followed); nothing when it does not exist or cannot
    /// be looked at.
    virtual std::optional<FileFacts> fileFacts(const QString& path) = 0;

    /// The first `count` bytes of a regular file (links followed) and its facts. Throws as
    /// readFile does, but a file of any size is read: only its first bytes. It never blocks
    /// waiting for a writer.
    virtual FileHead readFileHead(const QString& path, qsizetype count) = 0;

    /// Writes the file's whole content. A symbolic link is followed to the file it names, which
    /// is created when missing. An existing file must be a regular file that we may write (a
    /// read-only one is refused); it keeps its permissions, and its owner where we may give it.
    /// Normally a new file takes the old one's place at once, so a partly written file is never
    /// left behind; where the folder cannot take a new file, or the file cannot be replaced or
    /// keep its permissions that way, it is written in place. Throws RuntimeError with the
    /// operating system's reason when it cannot be written: 70 when we may not, else 75.
    virtual void writeFile(const QString& path, const QByteArray& content) = 0;

    /// Makes the folder `folder` and every missing folder above it; nothing to do when it
    /// exists. Throws RuntimeError with the operating system's reason when it cannot: 70 when we
    /// may not, else 75.
    virtual void makeFolder(const QString& folder) = 0;
};

/// `path` as an absolute path without "." and ".." parts, a relative one taken from the current
/// folder of `files`: what a worker is given, so that a later change of the current folder does
/// not change what it reads. Empty stays empty; with no current folder (it was removed), `path`
/// is only cleaned. Calls currentFolder, so it belongs to the window's thread.
inline QString AbsolutePath(FileSystem& files, const QString& path) {
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    try {
        return QDir::cleanPath(files.currentFolder() + u'/' + path);
    } catch (const RuntimeError&) {
        return QDir::cleanPath(path);
    }
}

} // namespace vantro::host
