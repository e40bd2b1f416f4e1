#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <mutex>

namespace vantro::testing {

/// The folders a file system double was asked to list, in order, noted from any thread (the
/// folder follow lists on a worker).
class ListingLog {
public:
    /// Notes a listing of `folder`, as the caller named it.
    void note(const QString& folder) {
        const std::lock_guard lock(m_mutex);
        m_folders.append(folder);
    }

    /// How many times `folder` was listed; "/a" and "/a/" name the same folder.
    int of(const QString& folder) const {
        const QString wanted = QDir::cleanPath(folder);
        const std::lock_guard lock(m_mutex);
        int count = 0;
        for (const QString& listed : m_folders)
            count += QDir::cleanPath(listed) == wanted ? 1 : 0;
        return count;
    }

    /// Every folder listed, in order, as the callers named them.
    QStringList all() const {
        const std::lock_guard lock(m_mutex);
        return m_folders;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_folders;
};

} // namespace vantro::testing
