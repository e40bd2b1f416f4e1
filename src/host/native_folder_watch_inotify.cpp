// The folder watch of Linux: inotify on the exact bytes of the folder's path. Chosen in
// src/host/CMakeLists.txt.

#include "host/native_folder_watch.h"

#include "host/file_names.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantro::host {

namespace {

// Names coming, going or renamed, the folder itself going away, and files written and closed.
// IN_ONLYDIR: a path that now names a file is not a folder to watch.
constexpr std::uint32_t WatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_DELETE_SELF | IN_MOVE_SELF | IN_CLOSE_WRITE | IN_ONLYDIR;

// Events that end the watch: the folder was removed, renamed or its file system unmounted.
constexpr std::uint32_t LostEvents = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

} // namespace

struct NativeFolderWatch::System {
    int fd = -1;
    int wd = -1;
    QSocketNotifier* notifier = nullptr;
    QByteArray path;
    quint64 device = 0; ///< the watched folder's device and inode, to notice a replaced folder
    quint64 inode = 0;
};

NativeFolderWatch::NativeFolderWatch(QObject* parent)
    : FolderWatch(parent), m_system(std::make_unique<System>()) {
    m_lookAgain.setInterval(LookAgainMs);
    connect(&m_lookAgain, &QTimer::timeout, this, &NativeFolderWatch::lookAgain);
    m_system->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_system->fd >= 0) {
        m_system->notifier =
            new QSocketNotifier(static_cast<qintptr>(m_system->fd), QSocketNotifier::Read, this);
        connect(m_system->notifier, &QSocketNotifier::activated, this,
                &NativeFolderWatch::readEvents);
    }
}

NativeFolderWatch::~NativeFolderWatch() {
    delete m_system->notifier; // before its descriptor closes
    if (m_system->fd >= 0)
        ::close(m_system->fd);
}

bool NativeFolderWatch::isWatching() const {
    return m_system->wd >= 0;
}

bool NativeFolderWatch::arm() {
    if (m_system->fd < 0 || m_folder.isEmpty())
        return false;
    m_system->path = EncodeFileName(m_folder);
    m_system->wd = ::inotify_add_watch(m_system->fd, m_system->path.constData(), WatchedEvents);
    if (m_system->wd < 0)
        return false;
    struct stat info {};
    if (::stat(m_system->path.constData(), &info) != 0) {
        disarm();
        return false;
    }
    m_system->device = info.st_dev;
    m_system->inode = info.st_ino;
    return true;
}

void NativeFolderWatch::disarm() {
    // Fails harmlessly for a watch the system ended.
    if (m_system->wd >= 0)
        ::inotify_rm_watch(m_system->fd, m_system->wd);
    m_system->wd = -1;
}

void NativeFolderWatch::lookAgain() {
    if (m_system->wd < 0) {
        if (arm())
            emit changed(); // the folder is back
        return;
    }
    // The watch follows the folder, not its path: a path that now names another folder (or
    // none, its parent renamed, say) is met as a folder that went away.
    struct stat info {};
    if (::stat(m_system->path.constData(), &info) != 0) {
        disarm();
        return;
    }
    if (info.st_dev != m_system->device || info.st_ino != m_system->inode) {
        disarm();
        if (arm())
            emit changed();
    }
}

void NativeFolderWatch::readEvents() {
    bool seen = false;
    bool written = false;
    bool lost = false;
    alignas(inotify_event) std::array<char, 8192> buffer{};
    while (true) {
        const ssize_t length = ::read(m_system->fd, buffer.data(), buffer.size());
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
            if (event.wd != m_system->wd || m_system->wd < 0)
                continue; // a watch that was ended before
            if ((event.mask & ~std::uint32_t(IN_CLOSE_WRITE)) == 0) {
                written = true; // the same names: only a file's content
                continue;
            }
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
    if (written)
        emit filesWritten();
}

} // namespace vantro::host
