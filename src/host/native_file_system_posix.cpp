// The file system with the POSIX calls, on the exact bytes of every name (see file_names.h).
// Chosen in src/host/CMakeLists.txt.

#include "host/native_file_system.h"

#include "common/runtime_error.h"
#include "host/file_names.h"
#include "host/posix_support.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantro::host {

namespace {

// The most text a listing makes room for before it knows how much it needs, in code units.
constexpr off_t MaxReservedNameText = off_t(16) << 20;

// The path's bytes as a C string.
QByteArray nativePath(const QString& path) {
    return EncodeFileName(path);
}

[[noreturn]] void throwPathNotFound(const QString& path) {
    throw RuntimeError::withNumber(ErrorNumber::PathNotFound, DisplayFileName(path));
}

[[noreturn]] void throwPermissionDenied(const QString& path) {
    throw RuntimeError::withNumber(ErrorNumber::PermissionDenied, DisplayFileName(path));
}

bool isFolder(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder's listing, read entry by entry and closed when it goes out of scope. Opening it and
// reading it throw as FileSystem::listFiles says.
class FolderListing {
public:
    explicit FolderListing(const QString& folder)
        : m_folder(folder), m_dir(::opendir(nativePath(folder).constData())) {
        if (m_dir != nullptr)
            return;
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throwPathNotFound(folder);
        if (error == EACCES)
            throwPermissionDenied(folder);
        posix::ThrowAccessError(folder, error);
    }
    ~FolderListing() { ::closedir(m_dir); }
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;
    DIR* get() const { return m_dir; }

    // The next entry, "." and ".." included; none at the end.
    const dirent* next() {
        errno = 0;
        const dirent* entry = ::readdir(m_dir);
        if (entry == nullptr && errno != 0)
            posix::ThrowAccessError(m_folder, errno);
        return entry;
    }

private:
    QString m_folder;
    DIR* m_dir;
};

// What an entry of a listing names, links followed.
enum class EntryKind {
    Folder,
    Other,  // a file, a FIFO, a device...
    Nothing // a link that leads nowhere
};

EntryKind kindOf(DIR* dir, const dirent* entry) {
    switch (entry->d_type) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0)
            return EntryKind::Nothing;
        return S_ISDIR(info.st_mode) ? EntryKind::Folder : EntryKind::Other;
    }
    default:
        return EntryKind::Other;
    }
}

} // namespace

QString NativeFileSystem::currentFolder() {
    int error = 0;
    const QByteArray folder = posix::CurrentFolderBytes(&error);
    if (folder.isEmpty())
        posix::ThrowAccessError(QStringLiteral("."), error);
    return DecodeFileName(folder);
}

void NativeFileSystem::changeDrive(const QString&) {}

void NativeFileSystem::changeFolder(const QString& folder) {
    if (::chdir(nativePath(folder).constData()) == 0)
        return;
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
        throwPathNotFound(folder);
    posix::ThrowAccessError(folder, error);
}

NameList NativeFileSystem::listFiles(const QString& folder) {
    FolderListing listing(folder);
    NameList names;
    // The folder's size in bytes is about what its entries take on most file systems: room for
    // that much text, and for a name per 16 bytes, spares copying them as they grow. Room that
    // is not used costs no memory, only addresses.
    struct stat info {};
    if (::fstat(::dirfd(listing.get()), &info) == 0 && info.st_size > 0) {
        const auto size = qsizetype(std::min<off_t>(info.st_size, MaxReservedNameText));
        names.reserve(size / 16, size);
    }
    while (const dirent* entry = listing.next()) {
        // Links are followed, so a link to a file counts as a file; a link that leads nowhere is
        // left out.
        if (entry->d_name[0] == '.' || kindOf(listing.get(), entry) != EntryKind::Other)
            continue;
        names.appendFileName(QByteArrayView(entry->d_name));
    }
    return names;
}

NameList NativeFileSystem::listBrokenLinks(const QString& folder) {
    FolderListing listing(folder);
    NameList names;
    while (const dirent* entry = listing.next()) {
        if (entry->d_name[0] != '.' && kindOf(listing.get(), entry) == EntryKind::Nothing)
            names.appendFileName(QByteArrayView(entry->d_name));
    }
    return names;
}

NameList NativeFileSystem::listFolders(const QString& folder, bool hiddenToo) {
    FolderListing listing(folder);
    NameList names;
    while (const dirent* entry = listing.next()) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == ".." || (name.front() == '.' && !hiddenToo))
            continue;
        // Links are followed, so a link to a folder counts as a folder.
        if (kindOf(listing.get(), entry) == EntryKind::Folder)
            names.appendFileName(QByteArrayView(entry->d_name));
    }
    return names;
}

bool NativeFileSystem::exists(const QString& path) {
    struct stat info {};
    return ::stat(nativePath(path).constData(), &info) == 0;
}

void NativeFileSystem::makeFolder(const QString& folder) {
    const QByteArray path = nativePath(folder);
    // Each folder from the top down: one that exists already (made meanwhile too) is fine.
    for (qsizetype end = path.indexOf('/', 1);; end = path.indexOf('/', end + 1)) {
        const QByteArray part = end < 0 ? path : path.left(end);
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            posix::ThrowAccessError(DecodeFileName(part), errno);
        if (end < 0)
            break;
    }
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        posix::ThrowAccessError(folder, errno);
    if (!S_ISDIR(info.st_mode))
        posix::ThrowAccessError(folder, ENOTDIR);
}

qint64 NativeFileSystem::folderStamp(const QString& folder) {
    struct stat info {};
    if (::stat(nativePath(folder).constData(), &info) != 0)
        return -1;
    return qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

namespace {

// Opens a regular file for reading and gives its descriptor and facts; throws as readFile.
int openRegularFile(const QString& path, struct stat& info) {
    const QByteArray native = nativePath(path);
    // O_NONBLOCK: opening a FIFO that has no writer, or a device that waits for a line, must not
    // block. Only regular files are read, and for them the flag is cleared again below.
    posix::FileDescriptor fd(
        ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ENOENT) {
            if (isFolder(posix::FolderOf(native)))
                throw RuntimeError::withNumber(ErrorNumber::FileNotFound, DisplayFileName(path));
            throwPathNotFound(path);
        }
        if (error == ENOTDIR)
            throwPathNotFound(path);
        if (error == EACCES)
            throwPermissionDenied(path);
        posix::ThrowAccessError(path, error);
    }
    // What was opened decides, not a look at the name before: no one can swap it in between.
    if (::fstat(fd.get(), &info) != 0)
        posix::ThrowAccessError(path, errno);
    if (S_ISDIR(info.st_mode))
        throw RuntimeError::withNumber(ErrorNumber::PathFileAccessError,
                                       posix::PathWithReason(path, EISDIR));
    if (!S_ISREG(info.st_mode))
        throw RuntimeError::withNumber(ErrorNumber::PathFileAccessError,
                                       DisplayFileName(path) +
                                           QStringLiteral(": not a regular file"));
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        posix::ThrowAccessError(path, errno);
    const int result = fd.get();
    fd.release();
    return result;
}

FileFacts factsOf(const struct stat& info) {
    return {qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            S_ISREG(info.st_mode)};
}

} // namespace

QByteArray NativeFileSystem::readFile(const QString& path) {
    struct stat info {};
    posix::FileDescriptor fd(openRegularFile(path, info));
    if (info.st_size > MaxReadFileSize)
        posix::ThrowAccessError(path, EFBIG);

    QByteArray content;
    content.reserve(qsizetype(info.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            posix::ThrowAccessError(path, errno);
        }
        // A file that grows while it is read is held to the same limit.
        if (content.size() + count > MaxReadFileSize)
            posix::ThrowAccessError(path, EFBIG);
        content.append(buffer, count);
    }
    return content;
}

std::optional<FileFacts> NativeFileSystem::fileFacts(const QString& path) {
    struct stat info {};
    if (::stat(nativePath(path).constData(), &info) != 0)
        return std::nullopt;
    return factsOf(info);
}

FileHead NativeFileSystem::readFileHead(const QString& path, qsizetype count) {
    struct stat info {};
    posix::FileDescriptor fd(openRegularFile(path, info));
    // Room for the whole file and one byte more (which shows a file that grew since it was
    // looked at) rather than for `count` bytes: callers ask for far more than most files hold.
    const qsizetype wanted = std::max<qsizetype>(count, 0);
    const qsizetype expected = qsizetype(std::max<off_t>(info.st_size, 0));
    FileHead head{factsOf(info),
                  QByteArray(expected < wanted ? expected + 1 : wanted, Qt::Uninitialized)};
    qsizetype filled = 0;
    while (filled < wanted) {
        if (filled == head.bytes.size())
            head.bytes.resize(std::min(wanted, std::max<qsizetype>(filled * 2, 4096)));
        const ssize_t got =
            ::read(fd.get(), head.bytes.data() + filled, size_t(head.bytes.size() - filled));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            posix::ThrowAccessError(path, errno);
        }
        filled += got;
    }
    head.bytes.truncate(filled);
    return head;
}

} // namespace vantro::host
