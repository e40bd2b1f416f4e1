/*
 * Implements the POSIX helpers shared by the host files: closing a descriptor wrapper on demand,
 * reading the current folder, and turning errno values into text or a RuntimeError.
 */
#include "host/posix_support.h"

#include "common/runtime_error.h"
#include "host/file_names.h"

#include <cerrno>
#include <vector>

#include <unistd.h>

namespace vantro::host::posix {

int FileDescriptor::close() {
    const int result = ::close(m_fd);
    // Cleared even when close fails, so the destructor's reset() never closes this number a second
    // time.
    m_fd = -1;
    return result == 0 ? 0 : errno;
}

void FileDescriptor::reset() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

QByteArray CurrentFolderBytes(int* error) {
    std::vector<char> buffer(4096);
    // getcwd fails with ERANGE only while the buffer is too short, so it doubles (4096, 8192,
    // ...); any other errno gives an empty result.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            if (error != nullptr)
                *error = errno;
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    // The length comes from the NUL that getcwd wrote at the end of the path.
    return QByteArray(buffer.data());
}

QString WithReason(const QString& subject, int error) {
    if (subject.isEmpty())
        return qt_error_string(error);
    return subject + QStringLiteral(": ") + qt_error_string(error);
}

QString PathWithReason(const QString& path, int error) {
    return DisplayFileName(path) + QStringLiteral(": ") + qt_error_string(error);
}

void ThrowAccessError(const QString& path, int error) {
    if (error == EACCES || error == EPERM || error == EROFS)
        throw RuntimeError::withNumber(ErrorNumber::PermissionDenied, PathWithReason(path, error));
    throw RuntimeError::withNumber(ErrorNumber::PathFileAccessError, PathWithReason(path, error));
}

QByteArray FolderOf(const QByteArray& path) {
    // "a/b" gives "a", "/x" gives "/", and "x" gives ".".
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

} // namespace vantro::host::posix
