#pragma once

// A file system that passes every call to another one, but can hold a read of one path open
// until the test lets it go: the test sees what its caller does meanwhile (returns at once, or
// waits). Safe to call from any thread.

#include "host/file_system.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vantro::testing {

class HoldingFileSystem final : public host::FileSystem {
public:
    explicit HoldingFileSystem(host::FileSystem& inner) : m_inner(inner) {}

    /// From now on, a read (readFile, readFileHead) of `path` waits until release().
    void hold(const QString& path) {
        const std::lock_guard lock(m_mutex);
        m_held = path;
    }
    /// Lets the held reads go, and holds nothing more.
    void release() {
        const std::lock_guard lock(m_mutex);
        m_held.clear();
        m_changed.notify_all();
    }
    /// Waits until a read of the held path is being held; false when none came within `limit`.
    bool waitUntilHolding(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [this] { return m_holding > 0; });
    }
    /// True while a read is being held.
    bool holding() const {
        const std::lock_guard lock(m_mutex);
        return m_holding > 0;
    }

    QString currentFolder() override { return m_inner.currentFolder(); }
    void changeDrive(const QString& path) override { m_inner.changeDrive(path); }
    void changeFolder(const QString& folder) override { m_inner.changeFolder(folder); }
    host::NameList listFiles(const QString& folder) override { return m_inner.listFiles(folder); }
    host::NameList listFolders(const QString& folder, bool hiddenToo) override {
        return m_inner.listFolders(folder, hiddenToo);
    }
    bool exists(const QString& path) override { return m_inner.exists(path); }
    qint64 folderStamp(const QString& folder) override { return m_inner.folderStamp(folder); }
    QByteArray readFile(const QString& path) override {
        waitIfHeld(path);
        return m_inner.readFile(path);
    }
    std::optional<host::FileFacts> fileFacts(const QString& path) override {
        return m_inner.fileFacts(path);
    }
    host::FileHead readFileHead(const QString& path, qsizetype count) override {
        waitIfHeld(path);
        return m_inner.readFileHead(path, count);
    }
    void writeFile(const QString& path, const QByteArray& content) override {
        m_inner.writeFile(path, content);
    }
    void makeFolder(const QString& folder) override { m_inner.makeFolder(folder); }

private:
    void waitIfHeld(const QString& path) {
        std::unique_lock lock(m_mutex);
        if (m_held.isEmpty() || path != m_held)
            return;
        ++m_holding;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_held != path; });
        --m_holding;
    }

    host::FileSystem& m_inner;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_held;
    int m_holding = 0;
};

} // namespace vantro::testing
