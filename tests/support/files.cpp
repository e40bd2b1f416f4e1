/*
 * Writes files and makes folders on the real disk for tests: PutFile keeps to open, write and
 * close, so a forked child may call it, and the other helpers fail the test on error.
 */
#include "support/files.h"

#include "host/file_names.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace vantro::testing {

bool PutFile(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // The file is closed even after a short write, and both must succeed; a short write is not
    // retried.
    return ::close(fd) == 0 && written;
}

void WriteFile(const QByteArray& path, const QByteArray& content) {
    ASSERT_TRUE(PutFile(path, content)) << path.toStdString() << ": " << std::strerror(errno);
}

void WriteFile(const QString& path, const QByteArray& content) {
    WriteFile(host::EncodeFileName(path), content);
}

void MakeFolder(const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
}

} // namespace vantro::testing
