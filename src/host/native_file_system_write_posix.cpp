// The file system's writing of a file with the POSIX calls: through symbolic links, keeping the
// file's owner and permissions, and replacing it at once where the folder lets a new file take its
// place. Part of native_file_system_posix.cpp's service; chosen in src/host/CMakeLists.txt.

#include "host/native_file_system.h"

#include "common/runtime_error.h"
#include "host/file_names.h"
#include "host/posix_support.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantro::host {

namespace {

// Writes all of `content`; gives 0 or the error.
int writeAll(int fd, const QByteArray& content) {
    const char* data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t count = ::write(fd, data, static_cast<size_t>(left));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += count;
        left -= count;
    }
    return 0;
}

// Creates a new hidden file next to the target (so the rename stays in one file system and
// listings skip it); gives its descriptor and name, or -1 with errno set.
int createTemporary(const QByteArray& folder, QByteArray& name) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "/.vantro-" + QByteArray::number(::getpid()) + '-' +
               QByteArray::number(counter.fetch_add(1)) + ".tmp";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Follows `path` while it is a symbolic link, to the file that writing it reaches, which need
// not exist yet. Gives 0 or the error (ELOOP for a chain that does not end).
int followLinks(QByteArray& path) {
    constexpr int MaxLinks = 40; // as the system allows in one path
    for (int links = 0; links < MaxLinks; ++links) {
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return 0; // not a link: writing decides what else is wrong
        // Some file systems give links no size: then room for the longest path.
        QByteArray target(std::max<qsizetype>(qsizetype(info.st_size), PATH_MAX) + 1, '\0');
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return errno;
        if (length >= target.size())
            continue; // the link changed meanwhile: read it again
        target.truncate(length);
        path = target.startsWith('/') ? target : posix::FolderOf(path) + '/' + target;
    }
    return ELOOP;
}

// True for a failure to create or rename a file that says this folder cannot take a new file
// for the target (no right to, a read-only mount, a file that is mounted in place), while the
// target itself may still be written.
bool cannotReplace(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == EXDEV || error == EBUSY;
}

// Writes `content` over the open file, then cuts it to that length and flushes it. Gives 0 or
// the error.
int writeInPlace(int fd, const QByteArray& content) {
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return errno;
    if (const int error = writeAll(fd, content))
        return error;
    if (::ftruncate(fd, off_t(content.size())) != 0 || ::fsync(fd) != 0)
        return errno;
    return 0;
}

} // namespace

void NativeFileSystem::writeFile(const QString& path, const QByteArray& content) {
    QByteArray target = EncodeFileName(path);
    if (const int error = followLinks(target))
        posix::ThrowAccessError(path, error);
    const QByteArray folder = posix::FolderOf(target);

    // An existing file is opened for writing (not emptied): the system itself says whether we
    // may write it, whatever the reason (its mode, an access list, a read-only mount). The open
    // file is also the way to write in place when it cannot be replaced.
    posix::FileDescriptor existing(
        ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat old {};
    if (existing.get() < 0) {
        if (errno != ENOENT)
            posix::ThrowAccessError(path, errno);
    } else {
        if (::fstat(existing.get(), &old) != 0)
            posix::ThrowAccessError(path, errno);
        if (!S_ISREG(old.st_mode))
            throw RuntimeError::withNumber(ErrorNumber::PathFileAccessError,
                                           DisplayFileName(path) +
                                               QStringLiteral(": not a regular file"));
        const int flags = ::fcntl(existing.get(), F_GETFL);
        if (flags < 0 || ::fcntl(existing.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
            posix::ThrowAccessError(path, errno);
    }
    const auto inPlaceOr = [&](int error) {
        if (existing.get() >= 0 && cannotReplace(error))
            error = writeInPlace(existing.get(), content);
        if (error != 0)
            posix::ThrowAccessError(path, error);
    };

    QByteArray temporary;
    posix::FileDescriptor fd(createTemporary(folder, temporary));
    if (fd.get() < 0) {
        inPlaceOr(errno);
        return;
    }
    int error = writeAll(fd.get(), content);
    int modeError = 0;
    if (existing.get() >= 0) {
        // The new file takes the old one's owner where we may give it (before the mode, which a
        // change of owner can clear) and its permissions; a file whose permissions cannot be
        // kept this way is written in place.
        [[maybe_unused]] const int owner = ::fchown(fd.get(), old.st_uid, old.st_gid);
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0)
            modeError = errno;
    }
    if (error == 0 && ::fsync(fd.get()) != 0)
        error = errno;
    const int closeError = fd.close();
    if (error == 0)
        error = closeError;
    if (error != 0) {
        ::unlink(temporary.constData());
        posix::ThrowAccessError(path, error);
    }
    if (modeError != 0 || ::rename(temporary.constData(), target.constData()) != 0) {
        error = modeError != 0 ? modeError : errno;
        ::unlink(temporary.constData());
        inPlaceOr(error);
        return;
    }
    // Make the rename itself durable.
    posix::FileDescriptor folderFd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() >= 0)
        ::fsync(folderFd.get());
}

} // namespace vantro::host
