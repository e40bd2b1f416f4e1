// The folder watch through the toolkit only (QFileSystemWatcher), for systems without inotify.
// Chosen in src/host/CMakeLists.txt.

#include "host/native_folder_watch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace vantro::host {

struct NativeFolderWatch::System {
    QFileSystemWatcher* watcher = nullptr; ///< a child of the watch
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
    return !m_folder.isEmpty() && QFileInfo(m_folder).isDir() &&
           m_system->watcher->addPath(m_folder);
}

void NativeFolderWatch::disarm() {
    if (!m_system->watcher->directories().isEmpty())
        m_system->watcher->removePaths(m_system->watcher->directories());
}

void NativeFolderWatch::lookAgain() {
    // The toolkit drops the watch of a folder that goes away.
    if (!isWatching() && arm())
        emit changed();
}

void NativeFolderWatch::readEvents() {}

} // namespace vantro::host
