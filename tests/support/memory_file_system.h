#pragma once

// A file system in memory for the tests of code that only lists, looks at, reads and writes
// files: folders and files are made by the test, and every listing, read, write and probe
// through host::FileSystem is noted. Safe to call from any thread.

#include "host/file_system.h"
#include "support/listing_log.h"

#include <QByteArrayView>
#include <QHash>
#include <QMap>
#include <QSet>

#include <mutex>

namespace vantro::testing {

class MemoryFileSystem final : public host::FileSystem {
public:
    /// An empty file system: only the root folder "/", which is current.
    MemoryFileSystem();

    // ---- What the test makes ------------------------------------------------------------

    /// Makes `folder` and the folders above it, where missing.
    void addFolder(const QString& folder);
    /// Puts a file at `path` with `content` (replacing one there), making its folders. Names
    /// list in the order they were added, as a real folder lists in no particular order.
    void addFile(const QString& path, const QByteArray& content = {});
    /// Puts files named `names` into `folder`, in this order.
    void addFiles(const QString& folder, const QStringList& names);
    /// Puts a file whose name is the exact bytes `nameBytes` (not necessarily UTF-8) into
    /// `folder`; it lists as the real file system lists such a name (see DecodeFileName).
    void addFileByBytes(const QString& folder, QByteArrayView nameBytes,
                        const QByteArray& content = {});
    /// Removes the file at `path`.
    void removeFile(const QString& path);
    /// Removes `folder` with everything in and under it.
    void removeFolder(const QString& folder);
    /// Makes reading the file `path`, or listing the folder `path`, fail with error 70
    /// (permission denied), as for a file or folder we may not read.
    void denyReading(const QString& path);
    /// Sets the stamp of `folder`. A folder's stamp is 0 until the test sets it: the test says
    /// when its list of names counts as changed.
    void setStamp(const QString& folder, qint64 stamp);

    // ---- What was asked through host::FileSystem --------------------------------------------

    /// How many times `folder` was listed, a failed listing included.
    int listingsOf(const QString& folder) const { return m_listings.of(folder); }
    /// Every folder listed, in order, as the caller named it.
    QStringList listedFolders() const { return m_listings.all(); }
    /// The paths read whole or in part (readFile, readFileHead), in order.
    QStringList readPaths() const;
    /// The paths written (writeFile), in order.
    QStringList writtenPaths() const;
    /// The number of exists() calls.
    int probes() const;
    /// The content of the file at `path`; nothing when there is none.
    std::optional<QByteArray> content(const QString& path) const;

    // ---- host::FileSystem -------------------------------------------------------------------

    QString currentFolder() override;
    void changeDrive(const QString& path) override;
    void changeFolder(const QString& folder) override;
    host::NameList listFiles(const QString& folder) override;
    /// None: a file system in memory has no links. Throws as listFiles does.
    host::NameList listBrokenLinks(const QString& folder) override;
    host::NameList listFolders(const QString& folder, bool hiddenToo) override;
    bool exists(const QString& path) override;
    qint64 folderStamp(const QString& folder) override;
    QByteArray readFile(const QString& path) override;
    std::optional<host::FileFacts> fileFacts(const QString& path) override;
    host::FileHead readFileHead(const QString& path, qsizetype count) override;
    void writeFile(const QString& path, const QByteArray& content) override;
    void makeFolder(const QString& folder) override;

private:
    /// The clean path of `folder`; throws error 76 where it does not exist and 70 where it may
    /// not be listed. Called with the lock held.
    QString listableFolder(const QString& folder) const;
    struct Folder {
        QStringList files; ///< the names of its files, in the order they were added
        qint64 stamp = 0;
    };
    void addFolderLocked(const QString& folder);
    /// Puts the file `name` (any text, even empty) into the clean path `folder`.
    void addFileLocked(const QString& folder, const QString& name, const QByteArray& content);
    /// The content of the file at `path`; throws as readFile when it cannot be read.
    const QByteArray& fileLocked(const QString& path) const;

    mutable std::mutex m_mutex;
    QMap<QString, Folder> m_folders;    ///< by clean path
    QHash<QString, QByteArray> m_files; ///< by clean path
    QString m_current = QStringLiteral("/");
    QSet<QString> m_denied; ///< clean paths that may not be read or listed
    QStringList m_reads;
    QStringList m_writes;
    int m_probes = 0;
    ListingLog m_listings;
};

} // namespace vantro::testing
