#include "app/lists/folder_follow.h"

#include "common/runtime_error.h"

#include <utility>

namespace vantro {

namespace {

/// The file system as ListMatchingFiles sees it, keeping aside the names of its listing that
/// match `noted`: one read of the folder serves both.
class NotingFiles final : public host::FileSystem {
public:
    NotingFiles(host::FileSystem& files, const FilePattern& noted)
        : m_files(files), m_noted(noted) {}
    QStringList notedNames;

    host::NameList listFiles(const QString& folder) override {
        host::NameList names = m_files.listFiles(folder);
        for (const QStringView name : names)
            if (m_noted.matches(name))
                notedNames << name.toString();
        notedNames.sort();
        return names;
    }
    QString currentFolder() override { return m_files.currentFolder(); }
    void changeDrive(const QString& path) override { m_files.changeDrive(path); }
    void changeFolder(const QString& folder) override { m_files.changeFolder(folder); }
    host::NameList listFolders(const QString& folder, bool hiddenToo) override {
        return m_files.listFolders(folder, hiddenToo);
    }
    bool exists(const QString& path) override { return m_files.exists(path); }
    qint64 folderStamp(const QString& folder) override { return m_files.folderStamp(folder); }
    QByteArray readFile(const QString& path) override { return m_files.readFile(path); }
    std::optional<host::FileFacts> fileFacts(const QString& path) override {
        return m_files.fileFacts(path);
    }
    host::FileHead readFileHead(const QString& path, qsizetype count) override {
        return m_files.readFileHead(path, count);
    }
    void writeFile(const QString& path, const QByteArray& content) override {
        m_files.writeFile(path, content);
    }
    void makeFolder(const QString& folder) override { m_files.makeFolder(folder); }

private:
    host::FileSystem& m_files;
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

FolderFollow::~FolderFollow() {
    if (m_worker.joinable())
        m_worker.join();
}

void FolderFollow::follow(const QString& folder, const FilePattern& pattern) {
    if (m_following && folder == m_folder && pattern == m_pattern)
        return;
    stop();
    m_folder = folder;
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
    const quint64 generation = m_generation;
    if (m_worker.joinable())
        m_worker.join(); // it handed over its listing, its last step: it has ended or is ending
    m_worker =
        std::thread([this, generation, folder = m_folder, pattern = m_pattern, noted = m_noted] {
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
            // The object outlives the worker (its destructor joins it), so the call is safe to
            // post.
            const std::lock_guard lock(m_listedMutex);
            m_listed = std::move(listing);
            QMetaObject::invokeMethod(this, &FolderFollow::takeListing, Qt::QueuedConnection);
        });
}

void FolderFollow::takeListing() {
    std::optional<Listing> listing;
    {
        const std::lock_guard lock(m_listedMutex);
        listing = std::exchange(m_listed, std::nullopt);
    }
    if (listing)
        onListed(listing->generation, listing->ok, std::move(listing->names),
                 std::move(listing->noted));
}

void FolderFollow::onListed(quint64 generation, bool ok, host::NameList names, QStringList noted) {
    m_listing = false;
    const bool again = std::exchange(m_changedAgain, false);
    // A listing for a folder or pattern no longer followed is dropped.
    if (ok && generation == m_generation) {
        if (m_noted && m_notedNames != noted) {
            m_notedNames = std::move(noted);
            emit notedNamesChanged();
        }
        emit listed(names);
    }
    // A large listing takes a while to free: a thread of its own does it, off the window's thread.
    if (!names.isEmpty())
        std::thread([doomed = std::move(names)] {}).detach();
    if (again && m_following)
        m_gather.start();
}

} // namespace vantro
