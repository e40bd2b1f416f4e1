// The settings store's commit guard with the POSIX calls: flock() on "<file>.guard". Chosen in
// src/host/CMakeLists.txt.

#include "host/settings_commit_guard.h"

#include "host/posix_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantro::host {

namespace {

// QSettings guards each write of its file with a QLockFile named "<file>.lock". That lock file
// is created, then held with flock() for as long as it is in use, and only then filled with the
// writer's process id. A writer killed before filling it leaves it empty, and an empty lock file
// cannot be told from a live one by its content, so every later save would wait for QLockFile's
// 30-second stale time. Such a file is removed here, but only while holding it: under flock()
// on the file itself, which no live holder would let us take, and only while this process also
// holds the commit guard below, so that no other store of ours is between creating its lock
// file and taking flock() on it.

/// An exclusive flock() on "<file>.guard", held by every commit of a store while it clears an
/// abandoned lock and writes. The guard file stays: removing it would let two commits hold locks
/// on two different files of that name. Held at once when no other commit runs; otherwise waited
/// for up to GuardWaitMs, then the commit goes on without it and without the clearing.
class CommitGuard {
public:
    static constexpr int GuardWaitMs = 35'000; // more than QLockFile's 30-second stale time

    explicit CommitGuard(const QString& filePath)
        : m_fd(openGuard(filePath + QStringLiteral(".guard"))) {
        if (m_fd.get() < 0)
            return;
        const QDeadlineTimer deadline(GuardWaitMs);
        while (::flock(m_fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                m_fd.reset();
                return;
            }
            QThread::msleep(5);
        }
    }

    bool held() const { return m_fd.get() >= 0; }

private:
    static int openGuard(const QString& guardPath) {
        // The folder is made as QSettings would make it for the file.
        if (!QDir().mkpath(QFileInfo(guardPath).absolutePath()))
            return -1;
        return ::open(QFile::encodeName(guardPath).constData(),
                      O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    }

    posix::FileDescriptor m_fd;
};

/// Removes the lock file of `filePath` when it is empty and no one holds it (see above).
void clearAbandonedLock(const QString& filePath) {
    const QByteArray lockPath = QFile::encodeName(filePath + QStringLiteral(".lock"));
    const posix::FileDescriptor lock(
        ::open(lockPath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (lock.get() < 0)
        return; // no lock file: the common case
    struct stat opened {};
    if (::fstat(lock.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size != 0)
        return;
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
        return; // a live holder
    // Still empty, and still the file of that name? Then no one can take it from us until it
    // is gone: QLockFile removes a lock only while holding it too.
    struct stat named {};
    if (::fstat(lock.get(), &opened) != 0 || opened.st_size != 0 ||
        ::lstat(lockPath.constData(), &named) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino)
        return;
    ::unlink(lockPath.constData());
}

} // namespace

void RunGuardedCommit(const QString& filePath, const std::function<void()>& commit) {
    const CommitGuard guard(filePath);
    if (guard.held())
        clearAbandonedLock(filePath);
    commit();
}

} // namespace vantro::host
