#pragma once

#include "common/cross_thread.h"
#include "host/file_system.h"
#include "host/folder_watch.h"
#include "roms/file_pattern.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace vantro {

/// Lists a folder again whenever its watch tells of a change, so that a window can follow it.
/// Changes close together are taken as one: the first starts a short wait, and the folder is
/// listed once when it ends. The listing (ListMatchingFiles) runs on a worker of this object,
/// so that a large folder never holds the window; its result comes back on the window's thread.
/// A relative folder is listed where it named when it was given to follow(), whatever the
/// current folder becomes.
/// A folder that cannot be listed (gone, unreadable) gives nothing: the window keeps what it
/// shows. The file system's listFiles must allow being called from another thread, as
/// NativeFileSystem does (it keeps no state).
class FolderFollow final : public QObject {
    Q_OBJECT
public:
    /// How long changes are gathered before the folder is listed, in milliseconds.
    static constexpr int GatherMs = 150;

    FolderFollow(std::unique_ptr<host::FolderWatch> watch, host::FileSystem& files,
                 QObject* parent = nullptr);
    /// Waits for a listing still running (at the program's end, or when the watch is replaced),
    /// at most as long as Workers::SetEnd says: it reads through `files`.
    ~FolderFollow() override;
    FolderFollow(const FolderFollow&) = delete;
    FolderFollow& operator=(const FolderFollow&) = delete;

    /// Follows `folder`, listing the files that match `pattern`, from now on. A listing begun
    /// for an earlier folder or pattern is dropped. Following the folder and pattern followed
    /// already changes nothing: a change told of meanwhile is still listed.
    void follow(const QString& folder, const FilePattern& pattern);
    /// Follows nothing until the next follow(); a listing under way is dropped.
    void stop();
    /// Each listing also notes the names of the folder that match `pattern` (whatever the
    /// followed pattern), from the same read of the folder: notedNamesChanged() tells when they
    /// differ from those of the last listing of the folder (or at its first listing).
    void noteNamesMatching(const FilePattern& pattern) { m_noted = pattern; }

    host::FolderWatch& watch() const { return *m_watch; }

signals:
    /// A new listing of the followed folder, in the order of ListMatchingFiles.
    void listed(const host::NameList& names);
    /// The names noted (see noteNamesMatching) changed; told before the listing that shows it.
    void notedNamesChanged();

private:
    void onChanged();
    void startListing();
    /// A listing as the worker hands it to the window's thread.
    struct Listing {
        quint64 generation = 0;
        bool ok = false;
        host::NameList names;
        QStringList noted;
    };
    /// Takes a listing on the window's thread; its names are moved out, to be freed off it.
    void onListed(Listing& listing);

    std::unique_ptr<host::FolderWatch> m_watch;
    host::FileSystem& m_files;
    QString m_folder;         ///< as follow() was given it
    QString m_absoluteFolder; ///< what the listings read
    FilePattern m_pattern{QStringLiteral("*")};
    bool m_following = false;
    quint64 m_generation = 0;    ///< grows with every follow() and stop()
    bool m_listing = false;      ///< a listing is under way
    bool m_changedAgain = false; ///< a change came while it was
    std::optional<FilePattern> m_noted;
    std::optional<QStringList> m_notedNames; ///< in name order; nothing before the first listing
    QTimer m_gather;
    /// The listings and the freeing of large ones; last, so that they end before the rest of the
    /// object goes.
    Workers m_workers{2};
};

} // namespace vantro
