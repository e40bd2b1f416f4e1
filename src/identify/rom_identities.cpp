#include "identify/rom_identities.h"

#include "common/runtime_error.h"
#include "common/text.h"
#include "identify/dat_files.h"
#include "identify/hash_cache.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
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

} // namespace

/// The cache of hashes, shared by the checks one after the other; read from its file once.
struct RomIdentities::SharedCache {
    std::mutex mutex;
    bool loaded = false;
    HashCache cache;
};

/// One check, on a thread of its own that hands the ROMs to up to ThreadsAtMost readers.
struct RomIdentities::Job {
    std::atomic<bool> stop{false};
    std::thread thread;
};

namespace {

struct Batch {
    bool hasDats = false;
    int toRead = -1; ///< how many ROMs the check reads; given with its first batch
    QList<std::pair<QString, RomIdentity>> identities;
};

/// Runs one check; `post` hands a batch to the window's thread.
void RunCheck(host::FileSystem& files, const IdentityPlaces& places, const QString& folder,
              const host::NameList& names, const QString& filePattern,
              RomIdentities::SharedCache& shared, const std::atomic<bool>& stop,
              const std::function<void(Batch)>& post,
              const std::function<void(const QString&)>& warn) {
    {
        const std::lock_guard lock(shared.mutex);
        if (!shared.loaded && !places.cacheFile.isEmpty()) {
            shared.loaded = true;
            try {
                if (files.fileFacts(places.cacheFile))
                    shared.cache = HashCache::Deserialize(files.readFile(places.cacheFile));
            } catch (const RuntimeError&) {
                // An unreadable cache is an empty one: every ROM is read again.
            }
        }
    }
    QStringList datFolders{folder};
    if (!places.datFolder.isEmpty())
        datFolders.prepend(places.datFolder);
    const DatIndex dats = LoadDats(files, datFolders, warn);
    const bool hasDats = !dats.empty();
    const ScanRules rules(filePattern, &dats);
    const QString prefix = WithFinalSeparator(folder);

    // Without DATs only archives are read: their tooltip names the ROM inside.
    std::vector<QString> toRead;
    for (const QStringView name : names) {
        if (hasDats || rules.isArchive(name))
            toRead.push_back(name.toString());
    }
    post({hasDats, int(toRead.size()), {}});

    std::mutex batchMutex;
    Batch batch{hasDats, -1, {}};
    QElapsedTimer sinceSent;
    sinceSent.start();
    std::atomic<std::size_t> next{0};
    const auto read = [&] {
        for (std::size_t i = next++; i < toRead.size() && !stop; i = next++) {
            const QString path = prefix + toRead[i];
            RomIdentity identity;
            std::optional<RomScan> cached;
            if (const auto facts = files.fileFacts(path)) {
                const std::lock_guard lock(shared.mutex);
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
                const std::lock_guard lock(shared.mutex);
                shared.cache.store(path, identity.scan);
            }
            if (hasDats && identity.scan.outcome == RomScan::Outcome::Hashed)
                identity.identification =
                    dats.identify(identity.scan.hashes, NameInDat(toRead[i], identity.scan));

            const std::lock_guard lock(batchMutex);
            batch.identities.append({toRead[i], std::move(identity)});
            if (sinceSent.hasExpired(RomIdentities::BatchMs)) {
                post(std::exchange(batch, Batch{hasDats, -1, {}}));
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
        reader.join();
    post(std::move(batch));

    const std::lock_guard lock(shared.mutex);
    if (!stop)
        shared.cache.forgetMissing(prefix, names);
    if (!shared.cache.changed() || places.cacheFile.isEmpty())
        return;
    try {
        files.makeFolder(places.cacheFile.left(places.cacheFile.lastIndexOf(u'/')));
        files.writeFile(places.cacheFile, shared.cache.serialize());
        shared.cache.markSaved();
    } catch (const RuntimeError& error) {
        warn(QStringLiteral("Could not keep the ROMs' hashes: ") + error.description());
    }
}

} // namespace

RomIdentities::RomIdentities(host::FileSystem& files, IdentityPlaces places,
                             std::function<void(const QString&)> warn, QObject* parent)
    : QObject(parent), m_files(files), m_places(std::move(places)), m_warn(std::move(warn)),
      m_cache(std::make_shared<SharedCache>()) {}

RomIdentities::~RomIdentities() {
    stop();
}

void RomIdentities::check(const QString& folder, const host::NameList& names,
                          const QString& filePattern) {
    stop();
    if (folder != m_folder) {
        m_identities.clear();
        m_hasDats = false;
        m_folder = folder;
    }
    m_known = 0;
    m_toKnow = 0;
    const int number = ++m_jobNumber;
    m_job = std::make_shared<Job>();
    const auto post = [this, number](Batch batch) {
        QMetaObject::invokeMethod(
            this,
            [this, number, batch = std::move(batch)] {
                if (number != m_jobNumber)
                    return;
                m_hasDats = batch.hasDats;
                if (batch.toRead >= 0)
                    m_toKnow = batch.toRead;
                receive(batch.identities);
            },
            Qt::QueuedConnection);
    };
    m_job->thread = std::thread([this, job = m_job.get(), cache = m_cache, folder, names,
                                 filePattern, post, number] {
        RunCheck(m_files, m_places, folder, names, filePattern, *cache, job->stop, post, m_warn);
        QMetaObject::invokeMethod(
            this, [this, number] { jobOver(number); }, Qt::QueuedConnection);
    });
}

void RomIdentities::cancel() {
    if (stop())
        emit finished();
}

bool RomIdentities::stop() {
    if (!m_job)
        return false;
    m_job->stop = true;
    m_job->thread.join();
    m_job.reset();
    ++m_jobNumber; // what the stopped check still posted is not taken
    return true;
}

std::optional<RomIdentity> RomIdentities::find(const QString& fileName) const {
    const auto identity = m_identities.constFind(fileName);
    if (identity == m_identities.cend())
        return std::nullopt;
    return *identity;
}

void RomIdentities::receive(const QList<std::pair<QString, RomIdentity>>& batch) {
    for (const auto& [name, identity] : batch)
        m_identities.insert(name, identity);
    m_known += int(batch.size());
    if (!batch.isEmpty())
        emit progressed();
}

void RomIdentities::jobOver(int jobNumber) {
    if (jobNumber != m_jobNumber || !m_job)
        return;
    m_job->thread.join();
    m_job.reset();
    m_known = m_toKnow;
    emit finished();
}

} // namespace vantro
