#include "history/game_history.h"

#include "common/cross_thread.h"
#include "history/play_session_waiter.h"

#include <QFileInfo>

#include <cstdio>
#include <utility>

namespace vantro {

namespace {

// The sizes and times of the database's files: a change by another process changes them.
// SQLite follows a link to the database and keeps its write-ahead log beside the file linked to.
QByteArray FilesStamp(const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    const QString database = target.isEmpty() ? path : target;
    QByteArray stamp;
    for (const QString& file : {database, database + QStringLiteral("-wal")}) {
        const QFileInfo info(file);
        stamp += QByteArray::number(info.size()) + ':' +
                 QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ';';
    }
    return stamp;
}

} // namespace

struct GameHistory::Table {
    QHash<QString, PlayRecord> records;
    QHash<QString, QString> keyByPath;

    /// Reads every record of `history` (opened), with the key last at each path. False when not
    /// all could be read.
    bool read(PlayHistory& history) {
        bool whole = false;
        records = history.records(&whole);
        keyByPath.reserve(records.size());
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            if (!it->lastPath.isEmpty())
                keyByPath.insert(it->lastPath, it.key());
        return whole;
    }
};

GameHistory::GameHistory(QString path, host::FileSystem& files,
                         std::function<QString()> filePattern, QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_files(files),
      m_filePattern(std::move(filePattern)), m_loaded(m_path.isEmpty()),
      m_stop(std::make_shared<std::atomic<bool>>(false)) {
    m_writer.setMaxThreadCount(1); // one change after the other, in the order they were made
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &GameHistory::refresh);
}

GameHistory::~GameHistory() {
    m_stop->store(true);
    if (!m_writer.waitForDone(WriteWaitMs)) {
        m_writer.clear();
        std::fprintf(stderr, "vantro: changes of the play history were not written in time\n");
    }
}

void GameHistory::open() {
    if (m_loaded || m_opening)
        return;
    m_opening = true;
    // The lock file, the check over the whole file and the reading: on the writing thread.
    StartOn(m_writer, [self = this, path = m_path, stop = m_stop] {
        auto table = std::make_shared<Table>();
        QString moved;
        {
            PlayHistory history(path);
            history.setStop(stop.get());
            const bool read = history.open() && table->read(history);
            if (stop->load())
                return; // the history is going away
            if (!read)
                std::fprintf(stderr, "vantro: %s\n", history.error().toLocal8Bit().constData());
            moved = history.movedAside();
        }
        // Taken once the connection is closed: the last one out folds the journal in.
        const QByteArray stamp = FilesStamp(path);
        PostTo(self, [self, table, moved, stamp] { self->loaded(table, moved, stamp); });
    });
}

void GameHistory::loaded(const std::shared_ptr<Table>& table, const QString& movedAside,
                         const QByteArray& stamp) {
    m_loaded = true;
    m_opening = false;
    m_stamp = stamp;
    swapIn(table);
    // The changes made before the records were in: shown again over them, and written now, in
    // the order they were made.
    for (const std::function<void()>& change : std::exchange(m_early, {}))
        change();
    m_poll.start();
    emit changed();
    emit opened(movedAside);
}

void GameHistory::swapIn(const std::shared_ptr<Table>& table) {
    m_records.swap(table->records);
    m_keyByPath.swap(table->keyByPath);
    // Freeing the records shown before is left to the writing thread.
    StartOn(m_writer, [table] {
        table->records.clear();
        table->keyByPath.clear();
    });
}

void GameHistory::readLater() {
    // Read on the writing thread, after the changes handed to it before (they are in what it
    // reads), with a connection of its own; what could not be read leaves the records shown as
    // they are.
    StartOn(m_writer, [self = this, path = m_path, stop = m_stop, seen = m_handedOver] {
        auto table = std::make_shared<Table>();
        {
            PlayHistory history(path);
            history.setStop(stop.get());
            if (!history.open(PlayHistory::Check::None) || !table->read(history) || stop->load())
                return;
        }
        const QByteArray stamp = FilesStamp(path);
        PostTo(self, [self, table, seen, stamp] { self->reread(table, seen, stamp); });
    });
}

void GameHistory::reread(const std::shared_ptr<Table>& table, quint64 seen,
                         const QByteArray& stamp) {
    m_stamp = stamp;
    swapIn(table);
    // The changes handed over after the reading began are not in it yet.
    for (const Pending& pending : m_pending)
        if (pending.number > seen)
            pending.redo();
    emit changed();
}

void GameHistory::refresh() {
    // While changes of this object's are on their way their outcome tells how the files stand.
    if (!m_loaded || m_path.isEmpty() || !m_pending.empty())
        return;
    QByteArray stamp = FilesStamp(m_path);
    if (stamp == m_stamp)
        return;
    m_stamp = std::move(stamp);
    readLater();
}

QString GameHistory::recordKey(const QString& fullPath, const QByteArray& sha1) const {
    if (!sha1.isEmpty()) {
        QString key = PlayKeyOfSha1(sha1);
        if (m_records.contains(key))
            return key;
    }
    return m_keyByPath.value(fullPath);
}

std::optional<PlayRecord> GameHistory::find(const QString& fullPath, const QByteArray& sha1) const {
    const auto found = m_records.constFind(recordKey(fullPath, sha1));
    if (found == m_records.cend())
        return std::nullopt;
    return *found;
}

GameHistory::FolderRecords GameHistory::recordsIn(const QString& folderPath) const {
    FolderRecords records;
    records.m_bySha1.reserve(m_records.size());
    const QString sha1Key = PlayKeyOfSha1({});
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        if (it.key().startsWith(sha1Key))
            records.m_bySha1.insert(QByteArray::fromHex(it.key().mid(sha1Key.size()).toLatin1()),
                                    &*it);
    }
    for (auto it = m_keyByPath.cbegin(); it != m_keyByPath.cend(); ++it) {
        const QString& path = it.key();
        // Only the folder's own files: a name with a separator is in a folder below.
        if (!path.startsWith(folderPath) || path.indexOf(u'/', folderPath.size()) >= 0)
            continue;
        const auto record = m_records.constFind(it.value());
        if (record != m_records.cend())
            records.m_byFileName.insert(path.mid(folderPath.size()), &*record);
    }
    return records;
}

const PlayRecord* GameHistory::FolderRecords::find(const QString& fileName,
                                                   const QByteArray& sha1) const {
    if (!sha1.isEmpty())
        if (const PlayRecord* record = m_bySha1.value(sha1))
            return record;
    return m_byFileName.value(fileName);
}

bool GameHistory::isFavourite(const QString& fullPath, const QByteArray& sha1) const {
    const std::optional<PlayRecord> record = find(fullPath, sha1);
    return record && record->favourite;
}

GameHistory::Pending GameHistory::markShown(const QString& fullPath, const QByteArray& sha1,
                                            bool favourite) {
    Pending pending;
    pending.fullPath = fullPath;
    QString key = recordKey(fullPath, sha1);
    if (key.isEmpty())
        key = sha1.isEmpty() ? PlayKeyOfPath(fullPath) : PlayKeyOfSha1(sha1);
    pending.created = !m_records.contains(key);
    PlayRecord& record = m_records[key];
    record.key = key;
    record.lastPath = fullPath;
    record.favourite = favourite;
    m_keyByPath.insert(fullPath, key);
    pending.shownKey = std::move(key);
    return pending;
}

QString GameHistory::forgetShown(const QString& fullPath, const QByteArray& sha1) {
    QString key = recordKey(fullPath, sha1);
    if (key.isEmpty())
        return key; // nothing is known of it
    m_records.remove(key);
    m_keyByPath.remove(fullPath);
    return key;
}

void GameHistory::write(Pending pending, const QString& known,
                        std::function<bool(PlayHistory&, const QString& key)> change) {
    if (m_path.isEmpty())
        return;
    pending.number = ++m_handedOver;
    WaiterOrders orders;
    orders.database = m_path;
    orders.romPath = pending.fullPath;
    orders.filePattern = m_filePattern ? m_filePattern() : QString();
    StartOn(m_writer, [self = this, files = &m_files, number = pending.number, orders, known,
                       readBack = pending.readBack, change = std::move(change)] {
        const QString key = known.isEmpty() ? PlayKeyOf(orders, *files) : known;
        const QByteArray before = FilesStamp(orders.database);
        std::optional<PlayRecord> record;
        bool done = false;
        {
            // Checked at the open: a file broken since fails here, and is moved aside at the
            // next start.
            PlayHistory history(orders.database);
            done = history.open(PlayHistory::Check::None) && change(history, key);
            if (!done)
                std::fprintf(stderr, "vantro: %s\n", history.error().toLocal8Bit().constData());
            else if (readBack)
                record = history.record(key);
        }
        // Taken once the connection is closed: the last one out folds the journal in.
        const QByteArray after = FilesStamp(orders.database);
        PostTo(self, [self, number, record, done, before, after] {
            self->written(number, record, done, before, after);
        });
    });
    m_pending.push_back(std::move(pending));
}

void GameHistory::written(quint64 number, const std::optional<PlayRecord>& record, bool done,
                          const QByteArray& before, const QByteArray& after) {
    // Outcomes come back in the order the changes were handed over.
    if (m_pending.empty() || m_pending.front().number != number)
        return;
    const Pending change = std::move(m_pending.front());
    m_pending.pop_front();
    if (before == m_stamp)
        m_stamp = after; // nothing but this change touched the files since the last reading
    if (!done) {
        readLater(); // show what is there, not what could not be written
        return;
    }
    if (!change.readBack || !record)
        return;
    // A later change of the same ROM, still on its way, has the last word.
    for (const Pending& later : m_pending)
        if (later.fullPath.isEmpty() || later.fullPath == change.fullPath)
            return;
    bool differs = false;
    if (change.created && change.shownKey != record->key)
        differs = m_records.remove(change.shownKey) > 0; // shown under a key made up for it
    const auto shown = m_records.constFind(record->key);
    if (shown == m_records.cend() || *shown != *record) {
        m_records.insert(record->key, *record);
        differs = true;
    }
    if (m_keyByPath.value(change.fullPath) != record->key) {
        m_keyByPath.insert(change.fullPath, record->key);
        differs = true;
    }
    if (differs)
        emit changed();
}

void GameHistory::mark(const QString& fullPath, const QByteArray& sha1, bool favourite) {
    // A key the history has for the ROM already is kept; else the game's key is found as the
    // waiter finds it, which may read the ROM: on the writing thread.
    const QString known = sha1.isEmpty() ? recordKey(fullPath, sha1) : PlayKeyOfSha1(sha1);
    Pending pending = markShown(fullPath, sha1, favourite);
    pending.readBack = true;
    pending.redo = [this, fullPath, sha1, favourite] { markShown(fullPath, sha1, favourite); };
    write(std::move(pending), known,
          [fullPath, favourite](PlayHistory& history, const QString& found) {
              return history.setFavourite(found, fullPath, favourite);
          });
}

bool GameHistory::forgetAndWrite(const QString& fullPath, const QByteArray& sha1) {
    const QString key = forgetShown(fullPath, sha1);
    if (key.isEmpty())
        return false;
    Pending pending;
    pending.fullPath = fullPath;
    pending.redo = [this, fullPath, sha1] { forgetShown(fullPath, sha1); };
    write(std::move(pending), key,
          [key](PlayHistory& history, const QString&) { return history.forget(key); });
    return true;
}

void GameHistory::forgetAllAndWrite() {
    const auto clear = [this] {
        m_records.clear();
        m_keyByPath.clear();
    };
    clear();
    Pending pending;
    pending.redo = clear;
    write(std::move(pending), QStringLiteral("*"),
          [](PlayHistory& history, const QString&) { return history.forgetAll(); });
}

void GameHistory::setFavourite(const QString& fullPath, const QByteArray& sha1, bool favourite) {
    if (m_loaded) {
        mark(fullPath, sha1, favourite);
    } else {
        markShown(fullPath, sha1, favourite);
        m_early.emplace_back(
            [this, fullPath, sha1, favourite] { mark(fullPath, sha1, favourite); });
    }
    emit changed();
}

void GameHistory::forget(const QString& fullPath, const QByteArray& sha1) {
    if (m_loaded) {
        if (forgetAndWrite(fullPath, sha1))
            emit changed();
        return;
    }
    // What is known of the ROM is known once the records are in.
    m_early.emplace_back([this, fullPath, sha1] { forgetAndWrite(fullPath, sha1); });
    if (!forgetShown(fullPath, sha1).isEmpty())
        emit changed();
}

void GameHistory::forgetAll() {
    if (m_loaded) {
        forgetAllAndWrite();
    } else {
        m_records.clear();
        m_keyByPath.clear();
        m_early.emplace_back([this] { forgetAllAndWrite(); });
    }
    emit changed();
}

} // namespace vantro
