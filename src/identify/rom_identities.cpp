#include "identify/rom_identities.h"

#include "common/runtime_error.h"
#include "common/text.h"
#include "identify/dat_files.h"
#include "identify/hash_cache.h"
#include "roms/file_pattern.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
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

/// The checks running in the process, stopped ones included: the file system they read through
/// must outlive them.
struct RunningChecks {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

RunningChecks& Running() {
    static RunningChecks running;
    return running;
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

/// One check; the thread that runs it holds it as long as it runs.
struct RomIdentities::Job {
    std::atomic<bool> stop{false};
};

struct RomIdentities::Batch {
    bool hasDats = false;
    int toRead = -1;          ///< how many ROMs the check reads; given with its first batch
    QStringList systems;      ///< the systems of the DATs read; given with the first batch
    bool over = false;        ///< the last batch: the check has ended
    bool foundNoDats = false; ///< with `over`: the check looked at the DATs and found none
    QList<std::pair<QString, RomIdentity>> identities;
};

/// The way from the checks' threads to the object: the batches wait here, and the object is
/// woken to take them. Closed when the object goes, so that a check that ends later sends
/// nothing. The batches pass under this mutex, not inside the toolkit's event, so that their
/// hand-over is one a race detector sees.
struct RomIdentities::Mailbox {
    std::mutex mutex; ///< held only to put in or take out, never while a file is read
    RomIdentities* target = nullptr;
    int current =
        0; ///< the number of the check whose batches are taken; those of others are dropped
    std::vector<std::pair<int, Batch>> waiting; ///< by job number, in the order sent
    bool woken = false;                         ///< a wake-up is on its way to the object

    void post(int jobNumber, Batch&& batch) {
        const std::lock_guard lock(mutex);
        if (target == nullptr || jobNumber != current)
            return; // a stopped check's late batch: dropped here, not carried to the window
        waiting.emplace_back(jobNumber, std::move(batch));
        if (!std::exchange(woken, true))
            QMetaObject::invokeMethod(target, &RomIdentities::takeMail, Qt::QueuedConnection);
    }
    std::vector<std::pair<int, Batch>> take() {
        const std::lock_guard lock(mutex);
        woken = false;
        return std::exchange(waiting, {});
    }
    /// From now on only the batches of check `jobNumber` are taken.
    void expect(int jobNumber) {
        const std::lock_guard lock(mutex);
        current = jobNumber;
        std::erase_if(waiting, [&](const auto& mail) { return mail.first != jobNumber; });
    }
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
    QString folder;
    host::NameList names;
    QString filePattern;
};

/// Runs one check; `post` hands a batch to the window's thread. A stopped check ends at its next
/// DAT or ROM and writes nothing.
void RunCheck(host::FileSystem& files, const IdentityPlaces& places, const CheckOrder& order,
              RomIdentities::Shared& shared, const std::atomic<bool>& stop,
              const std::function<void(RomIdentities::Batch&&)>& post,
              const std::function<void(const QString&)>& warn) {
    QStringList datFolders{order.folder};
    if (!places.datFolder.isEmpty())
        datFolders.prepend(places.datFolder);
    const std::shared_ptr<const DatIndex> dats = DatsFor(files, datFolders, shared, stop, warn);
    if (!dats)
        return;
    const bool hasDats = !dats->empty();
    const ScanRules rules(order.filePattern, dats.get());
    const QString prefix = WithFinalSeparator(order.folder);

    // Without DATs only archives are read: their tooltip names the ROM inside.
    std::vector<QString> toRead;
    for (const QStringView name : order.names) {
        if (hasDats || rules.isArchive(name))
            toRead.push_back(name.toString());
    }
    post({hasDats, int(toRead.size()), dats->systems(), false, false, {}});
    if (!toRead.empty())
        LoadCache(files, places.cacheFile, shared);

    std::mutex batchMutex;
    RomIdentities::Batch batch{hasDats, -1, {}, false, false, {}};
    QElapsedTimer sinceSent;
    sinceSent.start();
    std::atomic<std::size_t> next{0};
    const auto read = [&] {
        for (std::size_t i = next++; i < toRead.size() && !stop; i = next++) {
            const QString path = prefix + toRead[i];
            RomIdentity identity;
            std::optional<RomScan> cached;
            if (const auto facts = files.fileFacts(path)) {
                const std::lock_guard lock(shared.cacheMutex);
                cached = shared.cache.find(path, *facts);
            }
            // A scan that lacks a SHA-1 a DAT now wants is made again.
            if (cached && rules.lacksWantedHash(*cached))
                cached.reset();
            if (cached) {
                identity.scan = *cached;
            } else {
                identity.scan = ScanRom(files, path, rules);
                for (int again = 1; identity.scan.outcome == RomScan::Outcome::Changed &&
                                    again < ReadsOfAChangingRom && !stop;
                     ++again)
                    identity.scan = ScanRom(files, path, rules);
                const std::lock_guard lock(shared.cacheMutex);
                shared.cache.store(path, identity.scan);
            }
            if (hasDats && identity.scan.outcome == RomScan::Outcome::Hashed)
                identity.identification =
                    dats->identify(identity.scan.hashes, NameInDat(toRead[i], identity.scan));

            const std::lock_guard lock(batchMutex);
            batch.identities.append({toRead[i], std::move(identity)});
            if (sinceSent.hasExpired(RomIdentities::BatchMs)) {
                post(std::exchange(batch, RomIdentities::Batch{hasDats, -1, {}, false, false, {}}));
                sinceSent.start();
            }
        }
    };
    const int threads = std::clamp(QThread::idealThreadCount(), 1, RomIdentities::ThreadsAtMost);
    std::vector<std::thread> readers;
    for (int i = 1; i < threads && std::size_t(i) < toRead.size(); ++i)
        readers.emplace_back(read);
    read();
    for (std::thread& reader : readers)
        reader.join(); // the check's own readers, on the check's thread
    if (stop)
        return; // a stopped check writes nothing; what it read stays in memory
    SaveCache(files, places.cacheFile, prefix, order.names, shared, warn);
    batch.over = true;
    batch.foundNoDats = !hasDats;
    post(std::move(batch));
}

} // namespace

RomIdentities::RomIdentities(host::FileSystem& files, IdentityPlaces places,
                             std::function<void(const QString&)> warn, QObject* parent)
    : QObject(parent), m_files(files), m_places(std::move(places)), m_warn(std::move(warn)),
      m_shared(std::make_shared<Shared>()), m_mailbox(std::make_shared<Mailbox>()) {
    m_mailbox->target = this;
}

RomIdentities::~RomIdentities() {
    stop();
    const std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->target = nullptr;
}

bool RomIdentities::WaitForStoppedChecks(std::chrono::milliseconds limit) {
    RunningChecks& running = Running();
    std::unique_lock lock(running.mutex);
    return running.ended.wait_for(lock, limit, [&] { return running.count == 0; });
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
    m_mailbox->expect(number);
    m_job = std::make_shared<Job>();
    auto post = [mailbox = m_mailbox, number](Batch&& batch) {
        mailbox->post(number, std::move(batch));
    };
    {
        const std::lock_guard lock(Running().mutex);
        ++Running().count;
    }
    std::thread([job = m_job, shared = m_shared, &files = m_files, places = m_places,
                 order = CheckOrder{folder, names, filePattern}, post = std::move(post),
                 warn = m_warn] {
        RunCheck(files, places, order, *shared, job->stop, post, warn);
        RunningChecks& running = Running();
        const std::lock_guard lock(running.mutex);
        --running.count;
        running.ended.notify_all();
    }).detach();
}

void RomIdentities::cancel() {
    if (stop())
        emit finished();
}

bool RomIdentities::stop() {
    if (!m_job)
        return false;
    m_job->stop = true; // the check ends on its own; it is not waited for
    m_job.reset();
    m_mailbox->expect(++m_jobNumber); // what the stopped check still posts is dropped
    m_datsMayHaveChanged = true;      // it may have stopped before it looked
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

void RomIdentities::takeMail() {
    for (const auto& [jobNumber, batch] : m_mailbox->take())
        receive(jobNumber, batch);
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
