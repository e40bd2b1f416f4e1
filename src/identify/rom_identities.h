#pragma once

#include "common/name_list.h"
#include "host/file_system.h"
#include "identify/dat_index.h"
#include "identify/rom_scan.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vantro {

/// Where the DATs kept for every folder are and where the hashes are cached.
struct IdentityPlaces {
    QString datFolder; ///< every DAT in it counts, beside those in the ROM folder
    QString cacheFile; ///< the hashes of the ROMs already read
};

/// What is known of one ROM of the folder.
struct RomIdentity {
    RomScan scan;
    /// The ROM against the DATs; nothing when there are no DATs or the ROM was not hashed.
    std::optional<Identification> identification;
};

/// Which game each ROM of the folder is. A check reads the DATs and hashes the ROMs on worker
/// threads, never on the window's: a ROM whose name, size and modification time are in the
/// cache is not read again. Results come back to the window's thread in batches. Without DATs
/// only archives are read (their tooltip names the ROM inside); plain ROMs are not hashed.
class RomIdentities final : public QObject {
    Q_OBJECT
public:
    /// Files read at most in one go: each read holds no more than this in memory per thread.
    static constexpr int ThreadsAtMost = 4;
    /// Results are sent to the window's thread at least this often while a check runs.
    static constexpr int BatchMs = 40;
    /// The hashes known, shared by the checks one after the other (one at a time).
    struct SharedCache;

    /// Reads through `files`, which must be safe from other threads (host::FileSystem's
    /// readFileHead, fileFacts, listFiles and readFile) and must outlive this object. Problems
    /// with DATs go to `warn`, on a worker thread.
    RomIdentities(host::FileSystem& files, IdentityPlaces places,
                  std::function<void(const QString&)> warn, QObject* parent = nullptr);
    ~RomIdentities() override;
    RomIdentities(const RomIdentities&) = delete;
    RomIdentities& operator=(const RomIdentities&) = delete;

    /// Checks the ROMs `names` of `folder`, listed by `filePattern`. A check under way is
    /// stopped for this one; what it found stays known.
    void check(const QString& folder, const host::NameList& names, const QString& filePattern);
    /// Stops the check under way, if any: what it found stays known and is cached.
    void cancel();

    /// What is known of the ROM `fileName` of the folder checked last; nothing while unknown.
    std::optional<RomIdentity> find(const QString& fileName) const;
    /// True once the check knows whether there are DATs and there are.
    bool hasDats() const { return m_hasDats; }
    /// The systems (header names) of the DATs the last check read, each once.
    const QStringList& systems() const { return m_systems; }
    bool isChecking() const { return m_job != nullptr; }
    /// How many ROMs the check under way (or the last one) has read, and how many it reads.
    int knownCount() const { return m_known; }
    int toKnowCount() const { return m_toKnow; }

signals:
    /// More ROMs are known.
    void progressed();
    /// The check is over: every ROM is known, or it was stopped.
    void finished();

private:
    struct Job;
    void receive(const QList<std::pair<QString, RomIdentity>>& batch);
    bool stop();
    void jobOver(int jobNumber);

    host::FileSystem& m_files;
    IdentityPlaces m_places;
    std::function<void(const QString&)> m_warn;
    std::shared_ptr<SharedCache> m_cache;
    std::shared_ptr<Job> m_job;
    int m_jobNumber = 0;
    QString m_folder;
    QHash<QString, RomIdentity> m_identities; ///< by file name, for m_folder
    bool m_hasDats = false;
    QStringList m_systems;
    int m_known = 0;
    int m_toKnow = 0;
};

} // namespace vantro
