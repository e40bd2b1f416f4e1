#pragma once

#include "history/play_history.h"
#include "host/file_system.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace vantro {

/// The play history as the window sees it: the records held in memory, read once at the start
/// and again, on a thread of their own, when the database changed (the process that waits for a
/// game writes to it); the user's changes (favourites, forgetting) shown at once and written on
/// that thread, never on the window's. A ROM is found by its headerless SHA-1 when known, else by
/// the path it was last played or marked at, else by its path.
class GameHistory final : public QObject {
    Q_OBJECT
public:
    /// How often the database's files are looked at for changes, in milliseconds.
    static constexpr int PollMs = 2000;

    /// Uses the history at `path` (none at all when empty); a ROM whose SHA-1 is not known is
    /// read through `files` (safe from other threads) on the writing thread.
    /// `filePattern` gives the user's pattern of ROM names, for the ROM inside an archive.
    GameHistory(QString path, host::FileSystem& files, std::function<QString()> filePattern,
                QObject* parent = nullptr);
    /// Waits for the changes already handed to the writing thread: one statement each.
    ~GameHistory() override;
    GameHistory(const GameHistory&) = delete;
    GameHistory& operator=(const GameHistory&) = delete;

    /// Opens the history and reads it. Gives where a broken file was moved to, else nothing;
    /// a history that cannot be opened is told on standard error and stays empty.
    QString open();
    QString path() const { return m_path; }

    /// The record of the ROM at `fullPath` whose headerless SHA-1 is `sha1` (empty: unknown).
    std::optional<PlayRecord> find(const QString& fullPath, const QByteArray& sha1) const;
    bool isFavourite(const QString& fullPath, const QByteArray& sha1) const;
    /// True while no game has a record: nothing to look up.
    bool isEmpty() const { return m_records.isEmpty(); }

    /// The records of the ROMs of one folder, for a pass over all of them: each ROM's found as
    /// find() finds it, by its SHA-1, else by the path it was last played or marked at, without
    /// making a key or a path for each ROM. Valid until the records change.
    class FolderRecords {
    public:
        const PlayRecord* find(const QString& fileName, const QByteArray& sha1) const;

    private:
        friend class GameHistory;
        QHash<QByteArray, const PlayRecord*> m_bySha1;
        QHash<QString, const PlayRecord*> m_byFileName;
    };
    /// The records as FolderRecords finds them for the ROMs of `folderPath` (with its final
    /// separator).
    FolderRecords recordsIn(const QString& folderPath) const;

    void setFavourite(const QString& fullPath, const QByteArray& sha1, bool favourite);
    void forget(const QString& fullPath, const QByteArray& sha1);
    void forgetAll();

    /// Reads the history again, on the writing thread, when its files changed since the last
    /// reading; changed() tells when the records are in.
    void refresh();

signals:
    /// The records changed: read again, or changed by the user.
    void changed();

private:
    /// Where a record sits in m_records, found as find() does.
    QString recordKey(const QString& fullPath, const QByteArray& sha1) const;
    /// Runs `change` on the writing thread with the game's key (`known`, else found from the
    /// ROM at `fullPath`), and reads the history again afterwards.
    void write(const QString& fullPath, const QString& known,
               std::function<bool(PlayHistory&, const QString& key)> change);
    QByteArray filesStamp() const;
    /// Reads the history on this thread (at the start only).
    void load();
    /// Reads it on the writing thread and shows the records once they are in.
    void readLater();
    void apply(QHash<QString, PlayRecord> records);

    QString m_path;
    host::FileSystem& m_files;
    std::function<QString()> m_filePattern;
    std::unique_ptr<PlayHistory> m_reader;
    QHash<QString, PlayRecord> m_records; ///< by key
    QHash<QString, QString> m_keyByPath;  ///< the key of the record last at each path
    QByteArray m_stamp;                   ///< sizes and times of the files at the last reading
    QTimer m_poll;
    QThreadPool m_writer;
};

} // namespace vantro
