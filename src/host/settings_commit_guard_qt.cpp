// The settings store's commit guard without the POSIX calls: there is no guard, and a lock file
// is cleared when it can be removed. Chosen in src/host/CMakeLists.txt.

#include "host/settings_commit_guard.h"

#include <QFile>
#include <QFileInfo>

namespace vantro::host {

namespace {

// A live QLockFile keeps its file open without letting it be deleted, so an empty lock file
// that can be removed is an abandoned one.
void clearAbandonedLock(const QString& filePath) {
    const QString lockPath = filePath + QStringLiteral(".lock");
    const QFileInfo lock(lockPath);
    if (lock.exists() && lock.size() == 0)
        QFile::remove(lockPath);
}

} // namespace

void RunGuardedCommit(const QString& filePath, const std::function<void()>& commit) {
    clearAbandonedLock(filePath);
    commit();
}

} // namespace vantro::host
