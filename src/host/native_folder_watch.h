#pragma once

#include "host/folder_watch.h"

#include <QTimer>

#include <memory>

namespace vantro::host {

/// The operating system's notice of changes in a folder. On Linux it is inotify on the exact
/// bytes of the folder's path (see file_names.h), so a folder whose name is not valid UTF-8 is
/// watched as it is; the toolkit-only form (VANTRO_QT_ONLY_HOST) uses QFileSystemWatcher. A
/// folder that is missing or goes away (removed, renamed, its media taken out) is looked for
/// again every second, without a sound: when it is back, the watch is set again and changed()
/// tells. The same look notices a path that now names another folder (in the toolkit-only form,
/// where the file system keeps the folders' birth times).
class NativeFolderWatch final : public FolderWatch {
    Q_OBJECT
public:
    explicit NativeFolderWatch(QObject* parent = nullptr);
    ~NativeFolderWatch() override;
    NativeFolderWatch(const NativeFolderWatch&) = delete;
    NativeFolderWatch& operator=(const NativeFolderWatch&) = delete;

    void watch(const QString& folder) override;

    /// True while the folder is watched (it exists and the system took the watch).
    bool isWatching() const;

    /// How often a missing folder is looked for, in milliseconds.
    static constexpr int LookAgainMs = 1000;

private:
    /// Sets the watch on the folder when it is there; true when it is set.
    bool arm();
    void disarm();
    void lookAgain();
    void readEvents();

    /// What the system's own watch keeps: inotify's descriptors on Linux, else the toolkit's
    /// watcher. Each native_folder_watch_<system>.cpp defines it.
    struct System;

    QString m_folder;
    QTimer m_lookAgain;
    std::unique_ptr<System> m_system;
};

} // namespace vantro::host
