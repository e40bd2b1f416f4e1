#include "identify/rom_identities.h"

#include "common/cross_thread.h"
#include "common/runtime_error.h"
#include "common/text.h"
#include "identify/dat_files.h"
#include "identify/hash_cache.h"
#include "roms/file_pattern.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <mutex>
#include <vector>

namespace vantro {

namespace {

/// How often a ROM that changed while it was read is read again before it is given up.
constexpr int ReadsOfAChangingRom = 3;

/// The name a DAT lists the ROM under: the file's own, or for an archive the entry's file name.
QString NameInDat(const QString& fileName, const RomScan& scan) {
    if (!scan.inArchive)
        return fileName;
    return scan.innerName.mid(scan.innerName.lastIndexOf(u'/') + 1);
}

/// True when one of the wildcards of `filePattern` names archives.
bool NamesArchives(const QString& filePattern) {
    const ScanRules rules(filePattern);
    for (const QStringView wildcard : QStringView(filePattern).split(u';'))
        if (rules.isArchive(wildcard.trimmed()))
            return true;
    return false;
}

/// One DAT file as the index kept was built from.
struct DatFileStamp {
    QString path;
    host::FileFacts facts;
    friend bool operator==(const DatFileStamp&, const DatFileStamp&) = default;
};

} // namespace

struct RomIdentities::Shared {
    std::mutex cacheMutex; ///< held by the checks' readers, never by the window's thread
    bool cacheLoaded = false;
    HashCache cache;

    std::mutex datMutex; ///< held while the index is looked at or built, on a check's thread
    std::vector<DatFileStamp> datStamps; ///< the DAT files the index was built from
    bool datsIndexed = false;
    std::shared_ptr<const DatIndex> dats;
    QStringList datWarnings; ///< those given when the index was built: not given again
    std::atomic<int> datBuilds{0};
};

struct RomIdentities::Batch {
    bool hasDats = false;
    int toRead = -1;          ///< how many ROMs the check reads; given with its first batch
    QStringList systems;      ///< the systems of the DATs read; given with the first batch
    bool over = false;        ///< the last batch: the check has ended
    bool foundNoDats = false; ///< with `over`: the check looked at the DATs and found none
    QList<std::pair<QString, RomIdentity>> identities;
};

namespace {

/// The DAT files of `folders` with their facts, in the order LoadDats reads them.
std::vector<DatFileStamp> DatFileStamps(host::FileSystem& files, const QStringList& folders) {
    static const FilePattern pattern(DatFilePattern);
    std::vector<DatFileStamp> stamps;
    for (const QString& folder : folders) {
        host::NameList names;
        try {
            names = ListMatchingFiles(files, folder, pattern);
        } catch (const RuntimeError&) {
            continue; // LoadDats says why, when it reads
        }
        const QString prefix = WithFinalSeparator(folder);
        for (const QStringView name : names) {
            const QString path = prefix + name.toString();
            stamps.push_back(
                {path, files.fileFacts(path).value_or(host::FileFacts{-1, -1, false})});
        }
    }
    return stamps;
}

/// The DAT index for `folders`: the one kept when no DAT file came, went or changed since it
/// was built, else a new one, kept from now on. Nothing when `stop` came meanwhile.
std::shared_ptr<const DatIndex> DatsFor(host::FileSystem& files, const QStringList& folders,
                                        RomIdentities::Shared& shared,
                                        const std::atomic<bool>& stop,
                                        const std::function<void(const QString&)>& warn) {
    std::vector<DatFileStamp> stamps = DatFileStamps(files, folders);
    // Held while the index is built: a check that follows a stopped one waits here, on its own
    // thread, rather than building a second index beside the first.
    const std::lock_guard lock(shared.datMutex);
    if (stop)
        return nullptr;
    if (shared.datsIndexed && stamps == shared.datStamps)
        return shared.dats;
    shared.dats.reset(); // freed before the new one is built, unless a check still holds it
    QStringList warnings;
    auto index = std::make_shared<const DatIndex>(LoadDats(
        files, folders, [&](const QString& warning) { warnings << warning; }, &stop));
    if (stop) {
        shared.datsIndexed = false;
        return nullptr;
    }
    for (const QString& warning : warnings)
        if (!shared.datWarnings.contains(warning))
            warn(warning);
    shared.datWarnings = warnings;
    shared.datStamps = std::move(stamps);
    shared.datsIndexed = true;
    shared.dats = std::move(index);
    ++shared.datBuilds;
    return shared.dats;
}

void LoadCache(host::FileSystem& files, const QString& cacheFile, RomIdentities::Shared& shared) {
    const std::lock_guard lock(shared.cacheMutex);
    if (shared.cacheLoaded || cacheFile.isEmpty())
        return;
    shared.cacheLoaded = true;
    try {
        if (files.fileFacts(cacheFile))
            shared.cache = HashCache::Deserialize(files.readFile(cacheFile));
    } catch (const RuntimeError&) {
        // An unreadable cache is an empty one: every ROM is read again.
    }
}

/// Writes the cache when it changed (nothing was read: nothing changed), forgetting the files
/// of the folder `prefix` that are not among `names`.
void SaveCache(host::FileSystem& files, const QString& cacheFile, const QString& prefix,
               const host::NameList& names, RomIdentities::Shared& shared,
               const std::function<void(const QString&)>& warn) {
    const std::lock_guard lock(shared.cacheMutex);
    if (!shared.cacheLoaded)
        return;
    shared.cache.forgetMissing(prefix, names);
    if (!shared.cache.changed() || cacheFile.isEmpty())
        return;
    try {
        files.makeFolder(cacheFile.left(cacheFile.lastIndexOf(u'/')));
        files.writeFile(cacheFile, shared.cache.serialize());
        shared.cache.markSaved();
    } catch (const RuntimeError& error) {
        warn(QStringLiteral("Could not keep the ROMs' hashes: ") + error.description());
    }
}

/// What one check is given.
struct CheckOrder {
    host::FileSystem* files;
    IdentityPlaces places; ///< absolute, clean paths
    QString folder;        ///< an absolute, clean path
    host::NameList names;
    QString filePattern;
    std::shared_ptr<RomIdentities::Shared> shared;
    std::shared_ptr<const std::atomic<bool>> stop;
    std::function<void(RomIdentities::Batch&&)> post; ///< hands a batch to the window's thread
    std::function<void(const QString&)> warn;
    std::function<void(std::function<void()>)> startReader; ///< on the owner's workers
};

/// One check as its tasks share it: the first reads the DATs and starts the readers of the ROMs;
/// the last reader to end ends the check. A stopped check ends at its next DAT or ROM and writes
/// nothing.
struct CheckRun {
    explicit CheckRun(CheckOrder given) : order(std::move(given)), files(*order.files) {}

    const CheckOrder order;
    host::FileSystem& files;

    // Set by the first task, before the readers start.
    std::shared_ptr<const DatIndex> dats;
    bool hasDats = false;
    std::unique_ptr<const ScanRules> rules;
    QString prefix;
    std::vector<QString> toRead;

    std::atomic<std::size_t> next{0}; ///< the next ROM of toRead to read
    std::atomic<int> readers{0};      ///< the readers not yet ended
    std::mutex batchMutex;
    RomIdentities::Batch batch;
    QElapsedTimer sinceSent;
};

RomIdentities::Batch EmptyBatch(bool hasDats) {
    return {hasDats, -1, {}, false, false, {}};
}

/// Reads the ROMs of the check until none is left or it is stopped; the last reader to end ends
/// the check: it writes the cache and sends the last batch.
void ReadRoms(CheckRun& run) {
    const std::atomic<bool>& stop = *run.order.stop;
    for (std::size_t i = run.next++; i < run.toRead.size() && !stop; i = run.next++) {
        const QString path = run.prefix + run.toRead[i];
        RomIdentity identity;
        std::optional<RomScan> cached;
        if (const auto facts = run.files.fileFacts(path)) {
            const std::lock_guard lock(run.order.shared->cacheMutex);
            cached = run.order.shared->cache.find(path, *facts);
        }
        // A scan that lacks a SHA-1 a DAT now wants is made again.
        if (cached && run.rules->lacksWantedHash(*cached))
            cached.reset();
        if (cached) {
            identity.scan = *cached;
        } else {
            identity.scan = ScanRom(run.files, path, *run.rules);
            for (int again = 1; identity.scan.outcome == RomScan::Outcome::Changed &&
                                again < ReadsOfAChangingRom && !stop;
                 ++again)
                identity.scan = ScanRom(run.files, path, *run.rules);
            const std::lock_guard lock(run.order.shared->cacheMutex);
            run.order.shared->cache.store(path, identity.scan);
        }
        if (run.hasDats && identity.scan.outcome == RomScan::Outcome::Hashed)
            identity.identification =
                run.dats->identify(identity.scan.hashes, NameInDat(run.toRead[i], identity.scan));

        const std::lock_guard lock(run.batchMutex);
        run.batch.identities.append({run.toRead[i], std::move(identity)});
        if (run.sinceSent.hasExpired(RomIdentities::BatchMs)) {
            run.order.post(std::exchange(run.batch, EmptyBatch(run.hasDats)));
            run.sinceSent.start();
        }
    }
    if (--run.readers > 0 || stop)
        return; // a stopped check writes nothing; what it read stays in memory
    SaveCache(run.files, run.order.places.cacheFile, run.prefix, run.order.names, *run.order.shared,
              run.order.warn);
    const std::lock_guard lock(run.batchMutex);
    run.batch.over = true;
    run.batch.foundNoDats = !run.hasDats;
    run.order.post(std::move(run.batch));
}

/// The check's first task: reads the DATs (or takes the index kept), then reads the ROMs with
/// as many readers as ThreadsAtMost allows.
void StartCheck(const std::shared_ptr<CheckRun>& run) {
    QStringList datFolders{run->order.folder};
    if (!run->order.places.datFolder.isEmpty())
        datFolders.prepend(run->order.places.datFolder);
    run->dats =
        DatsFor(run->files, datFolders, *run->order.shared, *run->order.stop, run->order.warn);
    if (!run->dats)
        return;
    run->hasDats = !run->dats->empty();
    run->rules = std::make_unique<const ScanRules>(run->order.filePattern, run->dats.get());
    run->prefix = WithFinalSeparator(run->order.folder);

    // Without DATs only archives are read: their tooltip names the ROM inside.
    for (const QStringView name : run->order.names) {
        if (run->hasDats || run->rules->isArchive(name))
            run->toRead.push_back(name.toString());
    }
    run->order.post(
        {run->hasDats, int(run->toRead.size()), run->dats->systems(), false, false, {}});
    if (!run->toRead.empty())
        LoadCache(run->files, run->order.places.cacheFile, *run->order.shared);

    run->batch = EmptyBatch(run->hasDats);
    run->sinceSent.start();
    const int threads = std::clamp(QThread::idealThreadCount(), 1, RomIdentities::ThreadsAtMost);
    const int readers = int(std::clamp<std::size_t>(run->toRead.size(), 1, std::size_t(threads)));
    run->readers = readers;
    for (int i = 1; i < readers; ++i)
        run->order.startReader([run] { ReadRoms(*run); });
    ReadRoms(*run);
}

} // namespace

RomIdentities::RomIdentities(host::FileSystem& files, IdentityPlaces places,
                             std::function<void(const QString&)> warn, QObject* parent)
    : QObject(parent), m_files(files), m_places(std::move(places)), m_warn(std::move(warn)),
      m_shared(std::make_shared<Shared>()) {}

RomIdentities::~RomIdentities() {
    stop();
    // m_workers goes first, waiting for the stopped check: it reads through m_files.
}

int RomIdentities::datIndexBuilds() const {
    return m_shared->datBuilds;
}

void RomIdentities::check(const QString& folder, const host::NameList& names,
                          const QString& filePattern) {
    stop();
    if (folder != m_folder || filePattern != m_pattern) {
        // hasDats stays: the DAT folder's DATs count for every folder, so the new folder's ROMs
        // say "Checking…" until their results come.
        m_identities.clear();
        m_folder = folder;
        m_pattern = filePattern;
    }
    m_known = 0;
    m_toKnow = 0;
    if (!m_datsMayHaveChanged && m_noDatsIn == folder && !NamesArchives(filePattern))
        return; // nothing to find: no thread, no read
    m_datsMayHaveChanged = false;
    m_noDatsIn.clear();

    const int number = ++m_jobNumber;
    m_job = std::make_shared<std::atomic<bool>>(false);
    // The folders are made absolute here, on the window's thread: the current folder may change
    // (a launch changes it) while the check reads.
    IdentityPlaces places{host::AbsolutePath(m_files, m_places.datFolder),
                          host::AbsolutePath(m_files, m_places.cacheFile)};
    auto run = std::make_shared<CheckRun>(CheckOrder{
        &m_files,
        std::move(places),
        host::AbsolutePath(m_files, folder),
        names,
        filePattern,
        m_shared,
        m_job,
        [this, number](Batch&& batch) {
            PostTo(this, [this, number, batch = std::move(batch)] { receive(number, batch); });
        },
        m_warn,
        [this](std::function<void()> read) { m_workers.start(std::move(read)); },
    });
    m_workers.start([run] { StartCheck(run); });
}

void RomIdentities::cancel() {
    if (stop())
        emit finished();
}

bool RomIdentities::stop() {
    if (!m_job)
        return false;
    *m_job = true; // the check ends on its own; it is not waited for
    m_job.reset();
    ++m_jobNumber;               // what the stopped check still posts is dropped
    m_datsMayHaveChanged = true; // it may have stopped before it looked
    return true;
}

std::optional<RomIdentity> RomIdentities::find(const QString& folder,
                                               const QString& fileName) const {
    const RomIdentity* identity = held(folder, fileName);
    return identity ? std::optional<RomIdentity>(*identity) : std::nullopt;
}

const RomIdentity* RomIdentities::held(const QString& folder, const QString& fileName) const {
    if (folder != m_folder)
        return nullptr;
    const auto identity = m_identities.constFind(fileName);
    return identity == m_identities.cend() ? nullptr : &*identity;
}

void RomIdentities::receive(int jobNumber, const Batch& batch) {
    if (jobNumber != m_jobNumber || !m_job)
        return;
    m_hasDats = batch.hasDats;
    if (batch.toRead >= 0) {
        m_toKnow = batch.toRead;
        m_systems = batch.systems;
    }
    for (const auto& [name, identity] : batch.identities)
        m_identities.insert(name, identity);
    m_known += int(batch.identities.size());
    if (!batch.identities.isEmpty())
        emit progressed();
    if (batch.over) {
        m_job.reset();
        m_known = m_toKnow;
        if (batch.foundNoDats)
            m_noDatsIn = m_folder;
        emit finished();
    }
}

} // namespace vantro
