#pragma once

#include "history/play_history.h"
#include "host/file_system.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantro {

/// The play history as the window sees it: the records held in memory, opened, checked and read
/// on a thread of their own (the writing thread), at the start and again when the database
/// changed (the process that waits for a game writes to it); the user's changes (favourites,
/// forgetting) shown at once and written on that thread, never on the window's. A ROM is found
/// by its headerless SHA-1 when known, else by the path it was last played or marked at, else by
/// its path.
class GameHistory final : public QObject {
    Q_OBJECT
public:
    /// How often the database's files are looked at for changes, in milliseconds.
    static constexpr int PollMs = 2000;
    /// How long the destructor waits for the changes handed to the writing thread.
    static constexpr int WriteWaitMs = 10'000;

    /// Uses the history at `path` (none at all when empty); a ROM whose SHA-1 is not known is
    /// read through `files` (safe from other threads) on the writing thread.
    /// `filePattern` gives the user's pattern of ROM names, for the ROM inside an archive.
    GameHistory(QString path, host::FileSystem& files, std::function<QString()> filePattern,
                QObject* parent = nullptr);
    /// Ends an open or a reading under way at its next step, and waits for the changes already
    /// handed to the writing thread: WriteWaitMs at most, after which those not begun are
    /// dropped (the one under way, a single statement, still ends first).
    ~GameHistory() override;
    GameHistory(const GameHistory&) = delete;
    GameHistory& operator=(const GameHistory&) = delete;

    /// Opens, checks and reads the history on the writing thread, and returns at once. Until the
    /// records are in, lookups answer as an empty history does, and the user's changes show at
    /// once and are written once the records are in. opened() tells when they are; a history that
    /// cannot be opened is told on standard error and stays empty.
    void open();
    /// True once the records of open() are in; from the start when there is no history.
    bool isLoaded() const { return m_loaded; }
    /// True while changes handed to the writing thread have not come back from it.
    bool isWriting() const { return !m_pending.empty(); }
    QString path() const { return m_path; }

    /// The record of the ROM at `fullPath` whose headerless SHA-1 is `sha1` (empty: unknown).
    std::optional<PlayRecord> find(const QString& fullPath, const QByteArray& sha1) const;
    bool isFavourite(const QString& fullPath, const QByteArray& sha1) const;
    /// True while no game has a record: nothing to look up.
    bool isEmpty() const { return m_records.isEmpty(); }
    /// How many games have a record.
    qsizetype size() const { return m_records.size(); }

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

    /// Shown at once; written on the writing thread. The record as written (under the game's
    /// own key, found there from the ROM when its SHA-1 is not known) replaces the one shown.
    void setFavourite(const QString& fullPath, const QByteArray& sha1, bool favourite);
    void forget(const QString& fullPath, const QByteArray& sha1);
    void forgetAll();

    /// Reads the history again, on the writing thread, when its files changed since the last
    /// reading (not by this object's own writes); changed() tells when the records are in.
    void refresh();

signals:
    /// The records changed: read, read again, or changed by the user.
    void changed();
    /// The records of open() are in (changed() came just before). `movedAside` names where a
    /// broken file was moved to; empty when none was.
    void opened(const QString& movedAside);

private:
    /// Records read on the writing thread, handed to the window's whole.
    struct Table;
    /// A change handed to the writing thread whose outcome has not come back yet.
    struct Pending {
        quint64 number = 0;
        QString fullPath;           ///< the ROM changed; empty for all of them
        QString shownKey;           ///< the key the change was shown under
        bool created = false;       ///< the record shown was made for the change
        bool readBack = false;      ///< the record as written replaces the one shown
        std::function<void()> redo; ///< shows the change again over records read before it
    };

    /// Where a record sits in m_records, found as find() does.
    QString recordKey(const QString& fullPath, const QByteArray& sha1) const;
    /// The user's changes in memory, then in memory and written.
    Pending markShown(const QString& fullPath, const QByteArray& sha1, bool favourite);
    QString forgetShown(const QString& fullPath, const QByteArray& sha1);
    void mark(const QString& fullPath, const QByteArray& sha1, bool favourite);
    bool forgetAndWrite(const QString& fullPath, const QByteArray& sha1);
    void forgetAllAndWrite();
    /// Runs `change` on the writing thread with the game's key (`known`, else found from the
    /// ROM at `pending.fullPath`); written() takes its outcome back.
    void write(Pending pending, const QString& known,
               std::function<bool(PlayHistory&, const QString& key)> change);
    void written(quint64 number, const std::optional<PlayRecord>& record, bool done,
                 const QByteArray& before, const QByteArray& after);
    /// Reads the history on the writing thread and swaps the records in once they are there.
    void readLater();
    void loaded(const std::shared_ptr<Table>& table, const QString& movedAside,
                const QByteArray& stamp);
    void reread(const std::shared_ptr<Table>& table, quint64 seen, const QByteArray& stamp);
    /// Swaps the records of `table` in; the ones shown before go to the writing thread's end.
    void swapIn(const std::shared_ptr<Table>& table);

    QString m_path;
    host::FileSystem& m_files;
    std::function<QString()> m_filePattern;
    QHash<QString, PlayRecord> m_records; ///< by key
    QHash<QString, QString> m_keyByPath;  ///< the key of the record last at each path
    QByteArray m_stamp; ///< sizes and times of the files after the last reading or own change
    bool m_loaded = false;
    bool m_opening = false;
    std::vector<std::function<void()>> m_early; ///< changes made before the records were in
    std::deque<Pending> m_pending;              ///< in the order handed over
    quint64 m_handedOver = 0;                   ///< changes handed to the writing thread
    std::shared_ptr<std::atomic<bool>> m_stop;  ///< ends an open or a reading at its next step
    QTimer m_poll;
    QThreadPool m_writer;
};

} // namespace vantro
