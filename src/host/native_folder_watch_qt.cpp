// The folder watch through the toolkit only (QFileSystemWatcher), for systems without inotify.
// Chosen in src/host/CMakeLists.txt.

#include "host/native_folder_watch.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace vantro::host {

struct NativeFolderWatch::System {
    QFileSystemWatcher* watcher = nullptr; ///< a child of the watch
    QDateTime born; ///< the watched folder's birth time, to notice a replaced folder; may be null
};

NativeFolderWatch::NativeFolderWatch(QObject* parent)
    : FolderWatch(parent), m_system(std::make_unique<System>()) {
    m_system->watcher = new QFileSystemWatcher(this);
    m_lookAgain.setInterval(LookAgainMs);
    connect(&m_lookAgain, &QTimer::timeout, this, &NativeFolderWatch::lookAgain);
    connect(m_system->watcher, &QFileSystemWatcher::directoryChanged, this,
            &NativeFolderWatch::changed);
}

NativeFolderWatch::~NativeFolderWatch() = default;

bool NativeFolderWatch::isWatching() const {
    return !m_system->watcher->directories().isEmpty();
}

bool NativeFolderWatch::arm() {
    const QFileInfo folder(m_folder);
    if (m_folder.isEmpty() || !folder.isDir() || !m_system->watcher->addPath(m_folder))
        return false;
    m_system->born = folder.birthTime();
    return true;
}

void NativeFolderWatch::disarm() {
    if (!m_system->watcher->directories().isEmpty())
        m_system->watcher->removePaths(m_system->watcher->directories());
}

void NativeFolderWatch::lookAgain() {
    // The toolkit drops the watch of a folder that is removed, but its watch may follow a folder
    // that is moved (Linux's engine hears nothing of that): a path that names no folder now, or
    // another folder (told by its birth time, where the file system keeps one), is met as a
    // folder that went away, and the watch is set again on whatever folder is there.
    if (isWatching()) {
        const QFileInfo folder(m_folder);
        if (!folder.isDir() || folder.birthTime() != m_system->born)
            disarm();
    }
    if (!isWatching() && arm())
        emit changed();
}

void NativeFolderWatch::readEvents() {}

} // namespace vantro::host
