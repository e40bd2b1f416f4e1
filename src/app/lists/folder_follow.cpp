#include "app/lists/folder_follow.h"

#include "common/cross_thread.h"
#include "common/runtime_error.h"
#include "host/forwarding_file_system.h"

#include <utility>

namespace vantro {

namespace {

/// The file system as ListMatchingFiles sees it, keeping aside the names of its listing that
/// match `noted`: one read of the folder serves both.
class NotingFiles final : public host::ForwardingFileSystem {
public:
    NotingFiles(host::FileSystem& files, const FilePattern& noted)
        : ForwardingFileSystem(files), m_noted(noted) {}
    QStringList notedNames;

    host::NameList listFiles(const QString& folder) override {
        host::NameList names = inner().listFiles(folder);
        for (const QStringView name : names)
            if (m_noted.matches(name))
                notedNames << name.toString();
        notedNames.sort();
        return names;
    }

private:
    const FilePattern& m_noted;
};

} // namespace

FolderFollow::FolderFollow(std::unique_ptr<host::FolderWatch> watch, host::FileSystem& files,
                           QObject* parent)
    : QObject(parent), m_watch(std::move(watch)), m_files(files) {
    m_gather.setSingleShot(true);
    m_gather.setInterval(GatherMs);
    connect(&m_gather, &QTimer::timeout, this, &FolderFollow::startListing);
    connect(m_watch.get(), &host::FolderWatch::changed, this, &FolderFollow::onChanged);
}

FolderFollow::~FolderFollow() = default; // m_workers goes first, waiting for its tasks

void FolderFollow::follow(const QString& folder, const FilePattern& pattern) {
    if (m_following && folder == m_folder && pattern == m_pattern)
        return;
    stop();
    m_folder = folder;
    // Made absolute here, on the window's thread: the current folder may change (a launch
    // changes it) before the listing reads the folder.
    m_absoluteFolder = host::AbsolutePath(m_files, folder);
    m_pattern = pattern;
    m_following = true;
    m_notedNames.reset();
    m_watch->watch(folder);
}

void FolderFollow::stop() {
    ++m_generation;
    m_following = false;
    m_changedAgain = false;
    m_gather.stop();
    m_watch->watch(QString());
}

void FolderFollow::onChanged() {
    if (!m_following)
        return;
    if (m_listing)
        m_changedAgain = true; // listed again once the listing under way is in
    else if (!m_gather.isActive())
        m_gather.start(); // not restarted by later changes: a steady stream is still followed
}

void FolderFollow::startListing() {
    if (!m_following || m_listing)
        return;
    m_listing = true;
    m_changedAgain = false;
    m_workers.start([this, generation = m_generation, folder = m_absoluteFolder,
                     pattern = m_pattern, noted = m_noted] {
        Listing listing{generation, true, {}, {}};
        try {
            if (noted) {
                NotingFiles files(m_files, *noted);
                listing.names = ListMatchingFiles(files, folder, pattern);
                listing.noted = std::move(files.notedNames);
            } else {
                listing.names = ListMatchingFiles(m_files, folder, pattern);
            }
        } catch (const RuntimeError&) {
            listing.ok = false;
        }
        // This object outlives its workers (its destructor waits for them).
        PostTo(this, [this, listing = std::move(listing)]() mutable { onListed(listing); });
    });
}

void FolderFollow::onListed(Listing& listing) {
    m_listing = false;
    const bool again = std::exchange(m_changedAgain, false);
    // A listing for a folder or pattern no longer followed is dropped.
    if (listing.ok && listing.generation == m_generation) {
        if (m_noted && m_notedNames != listing.noted) {
            m_notedNames = std::move(listing.noted);
            emit notedNamesChanged();
        }
        emit listed(listing.names);
    }
    // A large listing takes a while to free: a worker does it, off the window's thread.
    if (!listing.names.isEmpty())
        m_workers.start([doomed = std::move(listing.names)] {});
    if (again && m_following)
        m_gather.start();
}

} // namespace vantro
