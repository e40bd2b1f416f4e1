#pragma once

// Helpers that work on the exact bytes of paths with plain POSIX calls, independent of the code
// under test (Qt's own file classes cannot reach names that are not valid UTF-8).

#include <QByteArray>
#include <QByteArrayList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace vantro::testing {

/// Every name in `folder`, hidden ones included, sorted by bytes.
inline QByteArrayList namesIn(const QByteArray& folder) {
    QByteArrayList names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// A temporary folder that is removed with everything in it, whatever the names' bytes.
class ByteTempDir {
public:
    ByteTempDir() = default;
    ByteTempDir(const ByteTempDir&) = delete;
    ByteTempDir& operator=(const ByteTempDir&) = delete;
    ~ByteTempDir() {
        ::nftw(
            m_path.constData(),
            [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }

    /// The folder's path (plain ASCII).
    const QByteArray& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QByteArray m_path = m_dir.path().toUtf8();
};

} // namespace vantro::testing
