#include "host/native_folder_watch.h"

#include "host/file_names.h"

#ifdef Q_OS_LINUX

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#else

#include <QFileInfo>
#include <QFileSystemWatcher>

#endif

namespace vantro::host {

#ifdef Q_OS_LINUX

namespace {

// Names coming, going or renamed, and the folder itself going away. IN_ONLYDIR: a path that now
// names a file is not a folder to watch.
constexpr std::uint32_t WatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Events that end the watch: the folder was removed, renamed or its file system unmounted.
constexpr std::uint32_t LostEvents = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

} // namespace

NativeFolderWatch::NativeFolderWatch(QObject* parent) : FolderWatch(parent) {
    m_lookAgain.setInterval(LookAgainMs);
    connect(&m_lookAgain, &QTimer::timeout, this, &NativeFolderWatch::lookAgain);
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(static_cast<qintptr>(m_fd), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &NativeFolderWatch::readEvents);
    }
}

NativeFolderWatch::~NativeFolderWatch() {
    delete m_notifier; // before its descriptor closes
    if (m_fd >= 0)
        ::close(m_fd);
}

bool NativeFolderWatch::isWatching() const {
    return m_wd >= 0;
}

bool NativeFolderWatch::arm() {
    if (m_fd < 0 || m_folder.isEmpty())
        return false;
    m_path = EncodeFileName(m_folder);
    m_wd = ::inotify_add_watch(m_fd, m_path.constData(), WatchedEvents);
    if (m_wd < 0)
        return false;
    struct stat info {};
    if (::stat(m_path.constData(), &info) != 0) {
        disarm();
        return false;
    }
    m_device = info.st_dev;
    m_inode = info.st_ino;
    return true;
}

void NativeFolderWatch::disarm() {
    if (m_wd >= 0)
        ::inotify_rm_watch(m_fd, m_wd); // fails harmlessly for a watch the system ended
    m_wd = -1;
}

void NativeFolderWatch::lookAgain() {
    if (m_wd < 0) {
        if (arm())
            emit changed(); // the folder is back
        return;
    }
    // The watch follows the folder, not its path: a path that now names another folder (or
    // none, its parent renamed, say) is met as a folder that went away.
    struct stat info {};
    if (::stat(m_path.constData(), &info) != 0) {
        disarm();
        return;
    }
    if (info.st_dev != m_device || info.st_ino != m_inode) {
        disarm();
        if (arm())
            emit changed();
    }
}

void NativeFolderWatch::readEvents() {
    bool seen = false;
    bool lost = false;
    alignas(inotify_event) std::array<char, 8192> buffer{};
    while (true) {
        const ssize_t length = ::read(m_fd, buffer.data(), buffer.size());
        if (length <= 0) {
            if (length < 0 && errno == EINTR)
                continue;
            break; // EAGAIN: nothing more to read
        }
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= length;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            at += ssize_t(sizeof(inotify_event)) + ssize_t(event.len);
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                seen = true; // events were dropped: anything may have changed
                continue;
            }
            if (event.wd != m_wd || m_wd < 0)
                continue; // a watch that was ended before
            seen = true;
            lost = lost || (event.mask & LostEvents) != 0;
        }
    }
    if (lost) {
        disarm();
        arm(); // another folder may stand at the path already; else it is looked for later
    }
    if (seen)
        emit changed();
}

#else

NativeFolderWatch::NativeFolderWatch(QObject* parent)
    : FolderWatch(parent), m_watcher(new QFileSystemWatcher(this)) {
    m_lookAgain.setInterval(LookAgainMs);
    connect(&m_lookAgain, &QTimer::timeout, this, &NativeFolderWatch::lookAgain);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &NativeFolderWatch::changed);
}

NativeFolderWatch::~NativeFolderWatch() = default;

bool NativeFolderWatch::isWatching() const {
    return !m_watcher->directories().isEmpty();
}

bool NativeFolderWatch::arm() {
    return !m_folder.isEmpty() && QFileInfo(m_folder).isDir() && m_watcher->addPath(m_folder);
}

void NativeFolderWatch::disarm() {
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
}

void NativeFolderWatch::lookAgain() {
    // The toolkit drops the watch of a folder that goes away.
    if (!isWatching() && arm())
        emit changed();
}

void NativeFolderWatch::readEvents() {}

#endif

void NativeFolderWatch::watch(const QString& folder) {
    disarm();
    m_folder = folder;
    if (folder.isEmpty()) {
        m_lookAgain.stop();
        return;
    }
    arm();
    m_lookAgain.start();
}

} // namespace vantro::host
