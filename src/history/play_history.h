#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <atomic>
#include <optional>

struct sqlite3;

namespace vantro {

/// What is kept of one game: how often and how long it was played, when last, and whether it
/// is a favourite.
struct PlayRecord {
    QString key;          ///< PlayKeyOfSha1 or PlayKeyOfPath
    QString lastPath;     ///< the ROM's full path when it was last played or marked
    int plays = 0;        ///< starts, short ones included
    qint64 seconds = 0;   ///< play time in all; starts under PlaySession::ShortSeconds add none
    QDateTime lastPlayed; ///< UTC; invalid when never played
    bool favourite = false;

    friend bool operator==(const PlayRecord&, const PlayRecord&) = default;
};

/// One start of a game, as the process that waited for the emulator saw it.
struct PlaySession {
    /// A start that ends sooner than this counts as a start, with no play time.
    static constexpr qint64 ShortSeconds = 2;
    /// The play time a session that lasted `seconds` adds: none for a short start.
    static constexpr qint64 CountedSeconds(qint64 seconds) {
        return seconds < ShortSeconds ? 0 : seconds;
    }

    QString key;
    QString romPath;
    QDateTime started; ///< UTC
    qint64 seconds = 0;
};

/// The key of a game known by its headerless SHA-1 (20 raw bytes).
QString PlayKeyOfSha1(const QByteArray& sha1);
/// The key of a game whose ROM could not be read: its full path.
QString PlayKeyOfPath(const QString& fullPath);

/// `$XDG_DATA_HOME/Vantro/history.sqlite` (XDG_DATA_HOME defaulting to ~/.local/share).
QString DefaultPlayHistoryPath();

/// The play history in an SQLite database: WAL journal, a busy timeout so that two processes
/// writing at once wait for each other, every change one transaction, the schema's version in
/// `PRAGMA user_version`. A file that is no database, fails its check, or has a newer schema is
/// moved aside (`<name>.broken-<date>`), never overwritten, and a new one started.
class PlayHistory {
public:
    static constexpr int SchemaVersion = 1;
    /// How long a writer waits for another one before it gives up.
    static constexpr int BusyTimeoutMs = 5000;

    explicit PlayHistory(QString path);
    ~PlayHistory();
    PlayHistory(const PlayHistory&) = delete;
    PlayHistory& operator=(const PlayHistory&) = delete;

    /// Whether open() checks the whole file first.
    enum class Check {
        Full, ///< SQLite's quick check over every page: a broken file is moved aside
        None  ///< for a file checked already in this run: a broken one fails its statements
    };

    /// Opens (creating the folder and the file as needed). False when it cannot: error() says
    /// why. With Check::Full a broken file is moved aside first; movedAside() then names where
    /// it went.
    bool open(Check check = Check::Full);
    /// Makes the check and the reading of this connection end early, failing, once `*stop` is
    /// true (read from the thread that uses this object); nullptr: never. Set before open().
    void setStop(const std::atomic<bool>* stop) { m_stop = stop; }
    bool isOpen() const { return m_db != nullptr; }
    void close();

    QString path() const { return m_path; }
    QString error() const { return m_error; }
    QString movedAside() const { return m_movedAside; }

    /// Adds one session to its game's record. False (with error()) when it could not be written.
    bool addSession(const PlaySession& session);
    /// Adds `seconds` of play time to a session whose start addSession() wrote already (with
    /// less time): its play is not counted again. A record forgotten meanwhile comes back with
    /// this one play. False (with error()) when it could not be written.
    bool addSessionTime(const PlaySession& session, qint64 seconds);
    /// Marks or unmarks a favourite.
    bool setFavourite(const QString& key, const QString& romPath, bool favourite);
    /// Forgets everything about one game, or about all of them.
    bool forget(const QString& key);
    bool forgetAll();

    /// Every record, by key. Empty when the history cannot be read; the rows read before a
    /// reading that failed part-way. `ok` (when given) tells whether every row was read.
    QHash<QString, PlayRecord> records(bool* ok = nullptr);
    /// The record of one game; nothing when it has none or it cannot be read.
    std::optional<PlayRecord> record(const QString& key);

private:
    bool openFile();
    bool looksBroken();
    bool moveAside();
    bool prepareSchema();
    bool exec(const char* sql);
    bool fail(const char* what);
    /// Runs `upsert`, an insert of one session's row (key, path, seconds, start as ?1 to ?4)
    /// that updates the row already there; `what` names the change in an error.
    bool writeSession(const char* upsert, const PlaySession& session, qint64 seconds,
                      const char* what);

    QString m_path;
    QString m_error;
    QString m_movedAside;
    sqlite3* m_db = nullptr;
    const std::atomic<bool>* m_stop = nullptr;
};

} // namespace vantro
