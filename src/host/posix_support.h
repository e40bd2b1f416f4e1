#pragma once

// What the files that use the POSIX calls share: a descriptor closed on leaving scope, the
// current folder's bytes, and the operating system's reasons as text and as errors.

#include <QByteArray>
#include <QString>

namespace vantro::host::posix {

/// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    /// Takes `fd`, which may be -1 (none).
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    /// The descriptor, -1 when there is none.
    int get() const { return m_fd; }
    /// Gives the descriptor up: it stays open.
    void release() { m_fd = -1; }
    /// Closes now and gives the error of close(), 0 when it worked.
    int close();
    /// Closes now when there is a descriptor, minding no error.
    void reset();

private:
    int m_fd;
};

/// The current folder's path as the bytes the system gives, however long it is. Empty when
/// there is none (it was removed while current, say); `error`, when given, then takes the
/// reason (an errno value).
QByteArray CurrentFolderBytes(int* error = nullptr);

/// "<subject>: <the operating system's reason for `error`>", or the reason alone when
/// `subject` is empty. `error` is an errno value.
QString WithReason(const QString& subject, int error);

/// "<path as it is shown>: <the operating system's reason for `error`>" (see DisplayFileName).
QString PathWithReason(const QString& path, int error);

/// Throws RuntimeError for `path`, which could not be used for `error` (an errno value): 70
/// (permission denied) for a refusal (EACCES, EPERM, EROFS), 75 (path/file access error) for
/// anything else; the description is PathWithReason.
[[noreturn]] void ThrowAccessError(const QString& path, int error);

/// The folder part of a path's bytes: "." when it has none, "/" for a file at the root.
QByteArray FolderOf(const QByteArray& path);

} // namespace vantro::host::posix
