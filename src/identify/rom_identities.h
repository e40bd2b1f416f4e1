#pragma once

#include "common/cross_thread.h"
#include "host/file_system.h"
#include "host/name_list.h"
#include "identify/dat_index.h"
#include "identify/rom_scan.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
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

/// Which game each ROM of a folder is. A check reads the DATs and hashes the ROMs on worker
/// threads, never on the window's: a ROM whose name, size and modification time are in the
/// cache is not read again. Results come back to the window's thread in batches and answer only
/// for the folder and pattern they were checked for. Without DATs only archives are read (their
/// tooltip names the ROM inside); plain ROMs are not hashed.
///
/// The window never waits for a check: a check that is stopped (by a new one or cancel()) is
/// abandoned. It stops at its next DAT or ROM, what it still sends is dropped, and it writes
/// nothing (the hashes it found stay in memory for the next check). The DAT index is
/// kept between checks and built again, on the check's thread, only when a DAT file comes, goes
/// or changes (its path, size or modification time).
class RomIdentities final : public QObject {
    Q_OBJECT
public:
    /// The readers a check runs at most, each on a thread of its own reading one file at a time.
    static constexpr int ThreadsAtMost = 4;
    /// Results are sent to the window's thread at least this often while a check runs.
    static constexpr int BatchMs = 40;
    /// What the checks one after the other share: the hashes known and the DAT index kept.
    struct Shared;
    /// What a check sends to the window's thread at a time.
    struct Batch;

    /// Reads through `files`, on the checks' threads only and alongside the window's own calls:
    /// listFiles, fileFacts, readFile and readFileHead for the DATs and the ROMs, makeFolder and
    /// writeFile for the cache; each must be safe from any thread. `files` must outlive this
    /// object, whose checks end before it does. Relative folders are taken from the current
    /// folder when a check starts. Problems with DATs go to `warn`, on a check's thread, each
    /// once while the DAT stays as it is.
    RomIdentities(host::FileSystem& files, IdentityPlaces places,
                  std::function<void(const QString&)> warn, QObject* parent = nullptr);
    /// Stops the check under way and waits for it to end (at its next DAT or ROM), at most as
    /// long as Workers::SetEnd says: the checks read through `files`.
    ~RomIdentities() override;
    RomIdentities(const RomIdentities&) = delete;
    RomIdentities& operator=(const RomIdentities&) = delete;

    /// Checks the ROMs `names` of `folder`, listed by `filePattern`, in place of a check under
    /// way (which is stopped). A relative `folder` is read where it names now, whatever the
    /// current folder becomes while the check runs; results answer for `folder` as given. Another
    /// folder or pattern forgets the results held. Nothing is started (no thread, no read) when
    /// there can be nothing to find: the pattern names no archive, the last check of this folder
    /// found no DAT, and no DAT may have come since (see datsMayHaveChanged).
    void check(const QString& folder, const host::NameList& names, const QString& filePattern);
    /// Stops the check under way, if any, at once; finished() follows at once.
    void cancel();
    /// A DAT may have come, gone or changed: the next check looks at the DAT files again even
    /// where the last one found none.
    void datsMayHaveChanged() { m_datsMayHaveChanged = true; }

    /// What is known of the ROM `fileName` of `folder`; nothing while unknown, or when the
    /// results held are another folder's.
    std::optional<RomIdentity> find(const QString& folder, const QString& fileName) const;
    /// As find(), without a copy: for a pass over every ROM. Valid until the results change
    /// (the next batch, check or cancel).
    const RomIdentity* held(const QString& folder, const QString& fileName) const;
    /// The folder whose results are held (that of the last check).
    const QString& folder() const { return m_folder; }
    /// True once the check knows whether there are DATs and there are.
    bool hasDats() const { return m_hasDats; }
    /// The systems (header names) of the DATs the last check read, each once.
    const QStringList& systems() const { return m_systems; }
    bool isChecking() const { return m_job != nullptr; }
    /// How many ROMs the check under way (or the last one) has read, and how many it reads.
    int knownCount() const { return m_known; }
    int toKnowCount() const { return m_toKnow; }
    /// How many times the DAT files were read and indexed since this object was made.
    int datIndexBuilds() const;

signals:
    /// More ROMs are known.
    void progressed();
    /// The check is over: every ROM is known, or it was stopped.
    void finished();

private:
    void receive(int jobNumber, const Batch& batch);
    bool stop();

    host::FileSystem& m_files;
    IdentityPlaces m_places;
    std::function<void(const QString&)> m_warn;
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<std::atomic<bool>> m_job; ///< the stop of the check under way; none: none runs
    int m_jobNumber = 0;
    QString m_folder;
    QString m_pattern;
    QHash<QString, RomIdentity> m_identities; ///< by file name, for m_folder and m_pattern
    bool m_hasDats = false;
    QStringList m_systems;
    bool m_datsMayHaveChanged = true;
    QString m_noDatsIn; ///< the folder whose last finished check found no DAT; empty: none
    int m_known = 0;
    int m_toKnow = 0;
    /// The checks' threads; last, so that they end before the rest of the object goes.
    Workers m_workers{ThreadsAtMost + 1};
};

} // namespace vantro
