#pragma once

// A file system that passes every call to another one, but can hold a read of one path open
// until the test lets it go: the test sees what its caller does meanwhile (returns at once, or
// waits). Safe to call from any thread.

#include "host/forwarding_file_system.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vantro::testing {

class HoldingFileSystem final : public host::ForwardingFileSystem {
public:
    explicit HoldingFileSystem(host::FileSystem& inner) : ForwardingFileSystem(inner) {}

    /// From now on, a read of `path` (readFile, readFileHead, or listFiles of a folder) waits
    /// until release().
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

    host::NameList listFiles(const QString& folder) override {
        waitIfHeld(folder);
        return inner().listFiles(folder);
    }
    QByteArray readFile(const QString& path) override {
        waitIfHeld(path);
        return inner().readFile(path);
    }
    host::FileHead readFileHead(const QString& path, qsizetype count) override {
        waitIfHeld(path);
        return inner().readFileHead(path, count);
    }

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

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_held;
    int m_holding = 0;
};

} // namespace vantro::testing
