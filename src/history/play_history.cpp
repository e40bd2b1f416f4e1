#include "history/play_history.h"

#include "host/file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <sqlite3.h>

namespace vantro {

namespace {

// One game per row. Every change is one statement, and so one transaction of its own.
const char* const CreateSchema = "CREATE TABLE IF NOT EXISTS games ("
                                 " key TEXT PRIMARY KEY NOT NULL,"
                                 " last_path TEXT NOT NULL DEFAULT '',"
                                 " plays INTEGER NOT NULL DEFAULT 0,"
                                 " seconds INTEGER NOT NULL DEFAULT 0,"
                                 " last_played INTEGER,"
                                 " favourite INTEGER NOT NULL DEFAULT 0)";

// A prepared statement, finalized on leaving scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        m_result = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepared() const { return m_result == SQLITE_OK; }
    // The texts are keys and paths, stored as the bytes of the file's name: a name that is not
    // UTF-8 keeps its exact bytes, so two such names never become one (UTF-8 text, as earlier
    // files hold, is stored and read as before).
    void bind(int index, const QString& text) {
        const QByteArray bytes = host::EncodeFileName(text);
        sqlite3_bind_text(m_statement, index, bytes.constData(), int(bytes.size()),
                          SQLITE_TRANSIENT);
    }
    void bind(int index, qint64 value) { sqlite3_bind_int64(m_statement, index, value); }
    /// SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return sqlite3_step(m_statement); }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    bool isNull(int column) const {
        return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
    }
    QString text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return host::DecodeFileName(
            QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column)));
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_result = SQLITE_ERROR;
};

// SQLite's progress handler: a nonzero answer interrupts the statement under way.
int stopRequested(void* stop) {
    return static_cast<const std::atomic<bool>*>(stop)->load(std::memory_order_relaxed) ? 1 : 0;
}

// Reads the row a "SELECT key, last_path, plays, seconds, last_played, favourite" stands on.
PlayRecord recordOfRow(const Statement& select) {
    PlayRecord record;
    record.key = select.text(0);
    record.lastPath = select.text(1);
    record.plays = int(select.integer(2));
    record.seconds = select.integer(3);
    if (!select.isNull(4))
        record.lastPlayed = QDateTime::fromSecsSinceEpoch(select.integer(4), Qt::UTC);
    record.favourite = select.integer(5) != 0;
    return record;
}

const char* const SelectRecords = "SELECT key, last_path, plays, seconds, last_played, favourite"
                                  " FROM games";

// The result codes that say the file is not a sound database of ours.
bool isBrokenCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

} // namespace

QString PlayKeyOfSha1(const QByteArray& sha1) {
    return QStringLiteral("sha1:") + QString::fromLatin1(sha1.toHex());
}

QString PlayKeyOfPath(const QString& fullPath) {
    return QStringLiteral("path:") + fullPath;
}

QString DefaultPlayHistoryPath() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Vantro/history.sqlite");
}

PlayHistory::PlayHistory(QString path) : m_path(std::move(path)) {}

PlayHistory::~PlayHistory() {
    close();
}

void PlayHistory::close() {
    if (m_db != nullptr)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool PlayHistory::fail(const char* what) {
    m_error = QString::fromUtf8(what);
    if (m_db != nullptr)
        m_error += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

bool PlayHistory::exec(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool PlayHistory::openFile() {
    close();
    const QByteArray name = host::EncodeFileName(m_path);
    const int result = sqlite3_open_v2(name.constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        fail("cannot open the play history");
        close();
        return false;
    }
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    if (m_stop != nullptr)
        sqlite3_progress_handler(m_db, 1000, stopRequested,
                                 const_cast<std::atomic<bool>*>(m_stop)); // only read
    return true;
}

// True when the open file is not a database, fails SQLite's quick check, or was written by a
// newer schema than this program knows.
bool PlayHistory::looksBroken() {
    Statement version(m_db, "PRAGMA user_version");
    if (!version.prepared())
        return isBrokenCode(sqlite3_errcode(m_db));
    const int stepped = version.step();
    if (stepped != SQLITE_ROW)
        return isBrokenCode(stepped);
    if (version.integer(0) > SchemaVersion)
        return true;
    Statement check(m_db, "PRAGMA quick_check");
    if (!check.prepared())
        return isBrokenCode(sqlite3_errcode(m_db));
    const int checked = check.step();
    if (checked != SQLITE_ROW)
        return isBrokenCode(checked);
    return check.text(0) != QStringLiteral("ok");
}

// Renames the file (and its journal) to "<name>.broken-<date>"; the shared-memory index is
// only a cache of the journal and goes.
bool PlayHistory::moveAside() {
    close();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_path + QStringLiteral(".broken-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = m_path + QStringLiteral(".broken-") + stamp + u'-' + QString::number(n);
    if (!QFile::rename(m_path, target)) {
        m_error = QStringLiteral("cannot move the broken play history aside to ") + target;
        return false;
    }
    const QString journal = m_path + QStringLiteral("-wal");
    if (QFileInfo::exists(journal))
        QFile::rename(journal, target + QStringLiteral("-wal"));
    QFile::remove(m_path + QStringLiteral("-shm"));
    m_movedAside = target;
    return true;
}

bool PlayHistory::prepareSchema() {
    // WAL lets readers go on while one process writes; it may be refused on a read-only
    // medium, where the history is read in the journal mode it has.
    exec("PRAGMA journal_mode=WAL");
    if (!exec("BEGIN IMMEDIATE"))
        return fail("cannot prepare the play history");
    Statement version(m_db, "PRAGMA user_version");
    const qint64 found = version.step() == SQLITE_ROW ? version.integer(0) : -1;
    bool made = found == SchemaVersion;
    if (found == 0)
        made = exec(CreateSchema) && exec("PRAGMA user_version=1");
    if (!made || !exec("COMMIT")) {
        fail("cannot prepare the play history");
        exec("ROLLBACK");
        return false;
    }
    return true;
}

bool PlayHistory::open(Check check) {
    m_error.clear();
    m_movedAside.clear();
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        m_error = QStringLiteral("cannot make the folder ") + info.absolutePath();
        return false;
    }
    // Two processes opening at once must not both move a broken file aside, the second one
    // moving the first one's new file: the check and the move are done under a lock file.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(30'000);
    const bool locked = lock.tryLock(BusyTimeoutMs);
    if (!openFile())
        return false;
    if (check == Check::Full && looksBroken()) {
        if (!locked) {
            close();
            m_error = QStringLiteral("the play history is damaged and another process holds it");
            return false;
        }
        if (!moveAside() || !openFile())
            return false;
    }
    if (!prepareSchema()) {
        close();
        return false;
    }
    return true;
}

bool PlayHistory::addSession(const PlaySession& session) {
    return writeSession("INSERT INTO games (key, last_path, plays, seconds, last_played)"
                        " VALUES (?1, ?2, 1, ?3, ?4) ON CONFLICT(key) DO UPDATE SET"
                        " plays = plays + 1, seconds = seconds + excluded.seconds,"
                        " last_played = max(coalesce(last_played, 0), excluded.last_played),"
                        " last_path = excluded.last_path",
                        session, PlaySession::CountedSeconds(session.seconds),
                        "cannot record the play session");
}

bool PlayHistory::addSessionTime(const PlaySession& session, qint64 seconds) {
    return writeSession("INSERT INTO games (key, last_path, plays, seconds, last_played)"
                        " VALUES (?1, ?2, 1, ?3, ?4) ON CONFLICT(key) DO UPDATE SET"
                        " seconds = seconds + excluded.seconds",
                        session, seconds, "cannot record the play time");
}

bool PlayHistory::writeSession(const char* upsert, const PlaySession& session, qint64 seconds,
                               const char* what) {
    if (m_db == nullptr && !open())
        return false;
    Statement insert(m_db, upsert);
    if (!insert.prepared())
        return fail(what);
    insert.bind(1, session.key);
    insert.bind(2, session.romPath);
    insert.bind(3, seconds);
    insert.bind(4, session.started.toSecsSinceEpoch());
    if (insert.step() != SQLITE_DONE)
        return fail(what);
    return true;
}

bool PlayHistory::setFavourite(const QString& key, const QString& romPath, bool favourite) {
    if (m_db == nullptr && !open())
        return false;
    Statement upsert(m_db, "INSERT INTO games (key, last_path, favourite) VALUES (?1, ?2, ?3)"
                           " ON CONFLICT(key) DO UPDATE SET favourite = excluded.favourite,"
                           " last_path = excluded.last_path");
    if (!upsert.prepared())
        return fail("cannot mark the favourite");
    upsert.bind(1, key);
    upsert.bind(2, romPath);
    upsert.bind(3, qint64(favourite ? 1 : 0));
    if (upsert.step() != SQLITE_DONE)
        return fail("cannot mark the favourite");
    return true;
}

bool PlayHistory::forget(const QString& key) {
    if (m_db == nullptr && !open())
        return false;
    Statement remove(m_db, "DELETE FROM games WHERE key = ?1");
    if (!remove.prepared())
        return fail("cannot forget the play history");
    remove.bind(1, key);
    if (remove.step() != SQLITE_DONE)
        return fail("cannot forget the play history");
    return true;
}

bool PlayHistory::forgetAll() {
    if (m_db == nullptr && !open())
        return false;
    if (!exec("DELETE FROM games"))
        return fail("cannot clear the play history");
    return true;
}

QHash<QString, PlayRecord> PlayHistory::records(bool* ok) {
    QHash<QString, PlayRecord> result;
    if (ok != nullptr)
        *ok = false;
    if (m_db == nullptr && !open())
        return result;
    Statement select(m_db, SelectRecords);
    if (!select.prepared()) {
        fail("cannot read the play history");
        return result;
    }
    int stepped = SQLITE_ROW;
    while ((stepped = select.step()) == SQLITE_ROW) {
        const PlayRecord record = recordOfRow(select);
        result.insert(record.key, record);
    }
    if (stepped != SQLITE_DONE) { // what was read before stays
        fail("cannot read the play history");
        return result;
    }
    if (ok != nullptr)
        *ok = true;
    return result;
}

std::optional<PlayRecord> PlayHistory::record(const QString& key) {
    if (m_db == nullptr && !open())
        return std::nullopt;
    Statement select(m_db, (QByteArray(SelectRecords) + " WHERE key = ?1").constData());
    if (!select.prepared()) {
        fail("cannot read the play history");
        return std::nullopt;
    }
    select.bind(1, key);
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    return recordOfRow(select);
}

} // namespace vantro
