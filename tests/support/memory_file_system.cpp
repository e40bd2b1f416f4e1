/*
 * Keeps an in-memory tree behind the host file system calls. Folders sit in a QMap keyed by clean
 * path, each holding its file names in the order they were added and a stamp. File contents sit in
 * a QHash under the same clean paths. Each public method takes the one mutex, while the Locked
 * helpers and listableFolder expect it held. Failures throw RuntimeError carrying an error number
 * and the path as the caller wrote it.
 */
#include "support/memory_file_system.h"

#include "common/runtime_error.h"
#include "host/file_names.h"

#include <QDir>

namespace vantro::testing {

namespace {

/// The folder of the clean path `path`.
QString parentOf(const QString& path) {
    // No slash, or a slash only at the start, yields the root: "/a" gives "/", "/a/b" gives "/a".
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString& path) {
    // With no slash, lastIndexOf gives -1, so the whole path is the name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

[[noreturn]] void fail(int number, const QString& path) {
    throw RuntimeError::withNumber(number, path);
}

} // namespace

// The root must exist from the start: currentFolder checks it, and addFolderLocked stops climbing
// once it reaches a folder that exists.
MemoryFileSystem::MemoryFileSystem() {
    m_folders.insert(QStringLiteral("/"), {});
}

void MemoryFileSystem::addFolder(const QString& folder) {
    const std::lock_guard lock(m_mutex);
    addFolderLocked(QDir::cleanPath(folder));
}

void MemoryFileSystem::addFile(const QString& path, const QByteArray& content) {
    const std::lock_guard lock(m_mutex);
    const QString clean = QDir::cleanPath(path);
    addFileLocked(parentOf(clean), nameOf(clean), content);
}

void MemoryFileSystem::addFiles(const QString& folder, const QStringList& names) {
    const std::lock_guard lock(m_mutex);
    const QString clean = QDir::cleanPath(folder);
    for (const QString& name : names)
        addFileLocked(clean, name, {});
}

void MemoryFileSystem::addFileByBytes(const QString& folder, QByteArrayView nameBytes,
                                      const QByteArray& content) {
    const std::lock_guard lock(m_mutex);
    addFileLocked(QDir::cleanPath(folder), host::DecodeFileName(nameBytes), content);
}

void MemoryFileSystem::removeFile(const QString& path) {
    const std::lock_guard lock(m_mutex);
    const QString clean = QDir::cleanPath(path);
    // The name is dropped from its folder's list only when a file was really there.
    if (m_files.remove(clean))
        m_folders[parentOf(clean)].files.removeOne(nameOf(clean));
}

void MemoryFileSystem::removeFolder(const QString& folder) {
    const std::lock_guard lock(m_mutex);
    const QString clean = QDir::cleanPath(folder);
    // The trailing slash keeps "/ab" from being removed along with "/a". Folders keep no list of
    // subfolders, so no parent needs updating.
    const QString under = clean + u'/';
    m_folders.removeIf(
        [&](const auto& entry) { return entry.key() == clean || entry.key().startsWith(under); });
    m_files.removeIf([&](const auto& entry) { return entry.key().startsWith(under); });
}

void MemoryFileSystem::denyReading(const QString& path) {
    const std::lock_guard lock(m_mutex);
    m_denied.insert(QDir::cleanPath(path));
}

void MemoryFileSystem::setStamp(const QString& folder, qint64 stamp) {
    const std::lock_guard lock(m_mutex);
    const QString clean = QDir::cleanPath(folder);
    // Setting a stamp makes the folder and its parents when they are missing.
    addFolderLocked(clean);
    m_folders[clean].stamp = stamp;
}

QStringList MemoryFileSystem::readPaths() const {
    const std::lock_guard lock(m_mutex);
    return m_reads;
}

QStringList MemoryFileSystem::writtenPaths() const {
    const std::lock_guard lock(m_mutex);
    return m_writes;
}

int MemoryFileSystem::probes() const {
    const std::lock_guard lock(m_mutex);
    return m_probes;
}

std::optional<QByteArray> MemoryFileSystem::content(const QString& path) const {
    const std::lock_guard lock(m_mutex);
    const auto file = m_files.constFind(QDir::cleanPath(path));
    if (file == m_files.cend())
        return std::nullopt;
    return *file;
}

QString MemoryFileSystem::currentFolder() {
    const std::lock_guard lock(m_mutex);
    // The current folder may have been removed by removeFolder since it was set.
    if (!m_folders.contains(m_current))
        fail(ErrorNumber::PathFileAccessError, m_current);
    return m_current;
}

void MemoryFileSystem::changeDrive(const QString& /*path*/) {}

void MemoryFileSystem::changeFolder(const QString& folder) {
    const std::lock_guard lock(m_mutex);
    // A relative name is resolved against the current folder; an absolute one replaces it. With
    // current "/a", "../b" becomes "/a/../b" and then "/b".
    const QString clean = QDir::cleanPath(QDir(m_current).filePath(folder));
    if (!m_folders.contains(clean))
        fail(ErrorNumber::PathNotFound, folder);
    m_current = clean;
}

QString MemoryFileSystem::listableFolder(const QString& folder) const {
    const QString clean = QDir::cleanPath(folder);
    if (!m_folders.contains(clean))
        fail(ErrorNumber::PathNotFound, folder);
    if (m_denied.contains(clean))
        fail(ErrorNumber::PermissionDenied, folder);
    return clean;
}

host::NameList MemoryFileSystem::listFiles(const QString& folder) {
    // The listing is noted before the lock and before any check, so failed listings count as well.
    // ListingLog guards itself.
    m_listings.note(folder);
    const std::lock_guard lock(m_mutex);
    const QString clean = QDir::cleanPath(folder);
    const auto found = m_folders.constFind(clean);
    if (found == m_folders.cend())
        fail(ErrorNumber::PathNotFound, folder);
    if (m_denied.contains(clean))
        fail(ErrorNumber::PermissionDenied, folder);
    return found->files;
}

host::NameList MemoryFileSystem::listBrokenLinks(const QString& folder) {
    const std::lock_guard lock(m_mutex);
    listableFolder(folder);
    return {};
}

host::NameList MemoryFileSystem::listFolders(const QString& folder, bool hiddenToo) {
    const std::lock_guard lock(m_mutex);
    const QString clean = listableFolder(folder);
    // Subfolders come from the map keys. For "/a" the prefix is "/a/": key "/a/b" gives "b",
    // "/a/b/c" is skipped because "b/c" has a slash, and "/a/.h" gives ".h" only with hiddenToo.
    const QString prefix = clean.endsWith(u'/') ? clean : clean + u'/';
    QStringList names;
    for (auto it = m_folders.keyBegin(); it != m_folders.keyEnd(); ++it) {
        if (!it->startsWith(prefix) || *it == clean)
            continue;
        const QString name = it->mid(prefix.size());
        if (!name.contains(u'/') && (hiddenToo || !name.startsWith(u'.')))
            names.append(name);
    }
    return names;
}

bool MemoryFileSystem::exists(const QString& path) {
    const std::lock_guard lock(m_mutex);
    // Every call counts, whether or not the path exists.
    ++m_probes;
    const QString clean = QDir::cleanPath(path);
    return m_files.contains(clean) || m_folders.contains(clean);
}

qint64 MemoryFileSystem::folderStamp(const QString& folder) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_folders.constFind(QDir::cleanPath(folder));
    // A missing folder gives -1 rather than throwing.
    return found == m_folders.cend() ? -1 : found->stamp;
}

QByteArray MemoryFileSystem::readFile(const QString& path) {
    const std::lock_guard lock(m_mutex);
    // The path is logged as given, before fileLocked can throw, so failed reads also show in
    // readPaths.
    m_reads.append(path);
    return fileLocked(path);
}

std::optional<host::FileFacts> MemoryFileSystem::fileFacts(const QString& path) {
    const std::lock_guard lock(m_mutex);
    const QString clean = QDir::cleanPath(path);
    // A file reports its size and true; a folder reports 0 and false; anything else reports
    // nothing.
    if (const auto file = m_files.constFind(clean); file != m_files.cend())
        return host::FileFacts{file->size(), 0, true};
    if (m_folders.contains(clean))
        return host::FileFacts{0, 0, false};
    return std::nullopt;
}

host::FileHead MemoryFileSystem::readFileHead(const QString& path, qsizetype count) {
    const std::lock_guard lock(m_mutex);
    m_reads.append(path);
    const QByteArray& file = fileLocked(path);
    // The facts carry the full size even when the head is shorter. left() returns the whole
    // content when count exceeds it.
    return {host::FileFacts{file.size(), 0, true}, file.left(count)};
}

void MemoryFileSystem::writeFile(const QString& path, const QByteArray& content) {
    const std::lock_guard lock(m_mutex);
    m_writes.append(path);
    const QString clean = QDir::cleanPath(path);
    // Unlike addFile, this makes no folders: the parent must already exist, and the path must not
    // be a folder. An existing file is replaced. The write is logged even when it fails.
    if (!m_folders.contains(parentOf(clean)) || m_folders.contains(clean))
        fail(ErrorNumber::PathFileAccessError, path);
    addFileLocked(parentOf(clean), nameOf(clean), content);
}

void MemoryFileSystem::makeFolder(const QString& folder) {
    const std::lock_guard lock(m_mutex);
    const QString clean = QDir::cleanPath(folder);
    // An existing folder is accepted as is; only a file at that path fails.
    if (m_files.contains(clean))
        fail(ErrorNumber::PathFileAccessError, folder);
    addFolderLocked(clean);
}

void MemoryFileSystem::addFolderLocked(const QString& folder) {
    // Climbs until it reaches an existing folder, which the root always is. Starting from "/a/b"
    // with only "/" present, it inserts "/a/b" and then "/a".
    for (QString at = folder; !m_folders.contains(at); at = parentOf(at))
        m_folders.insert(at, {});
}

void MemoryFileSystem::addFileLocked(const QString& folder, const QString& name,
                                     const QByteArray& content) {
    addFolderLocked(folder);
    // At the root this joins without a doubled slash, giving "/name".
    const QString path = folder == u'/' ? u'/' + name : folder + u'/' + name;
    // Replacing a file keeps its one name at its original place in the list.
    if (!m_files.contains(path))
        m_folders[folder].files.append(name);
    m_files.insert(path, content);
}

const QByteArray& MemoryFileSystem::fileLocked(const QString& path) const {
    const QString clean = QDir::cleanPath(path);
    if (const auto file = m_files.constFind(clean); file != m_files.cend()) {
        // Denial is checked only after the file is found. A denied missing path throws the
        // not-found errors below.
        if (m_denied.contains(clean))
            fail(ErrorNumber::PermissionDenied, path);
        return *file;
    }
    if (m_folders.contains(clean))
        fail(ErrorNumber::PathFileAccessError, path);
    // When the parent exists the file is missing: with "/a" present, "/a/x" gives FileNotFound.
    // Otherwise the path itself is missing.
    fail(m_folders.contains(parentOf(clean)) ? ErrorNumber::FileNotFound
                                             : ErrorNumber::PathNotFound,
         path);
}

} // namespace vantro::testing
