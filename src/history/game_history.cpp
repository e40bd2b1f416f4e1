#include "history/game_history.h"

#include "common/cross_thread.h"
#include "history/play_session_waiter.h"

#include <QFileInfo>

#include <cstdio>

namespace vantro {

GameHistory::GameHistory(QString path, host::FileSystem& files,
                         std::function<QString()> filePattern, QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_files(files),
      m_filePattern(std::move(filePattern)) {
    m_writer.setMaxThreadCount(1); // one change after the other, in the order they were made
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &GameHistory::refresh);
}

GameHistory::~GameHistory() {
    m_writer.waitForDone();
}

QString GameHistory::open() {
    if (m_path.isEmpty())
        return {};
    m_reader = std::make_unique<PlayHistory>(m_path);
    if (!m_reader->open())
        std::fprintf(stderr, "vantro: %s\n", m_reader->error().toLocal8Bit().constData());
    load();
    m_poll.start();
    return m_reader->movedAside();
}

QByteArray GameHistory::filesStamp() const {
    QByteArray stamp;
    for (const QString& file : {m_path, m_path + QStringLiteral("-wal")}) {
        const QFileInfo info(file);
        stamp += QByteArray::number(info.size()) + ':' +
                 QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ';';
    }
    return stamp;
}

void GameHistory::load() {
    if (!m_reader)
        return;
    m_stamp = filesStamp();
    apply(m_reader->records());
}

void GameHistory::apply(QHash<QString, PlayRecord> records) {
    m_records = std::move(records);
    m_keyByPath.clear();
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
        if (!it->lastPath.isEmpty())
            m_keyByPath.insert(it->lastPath, it.key());
    emit changed();
}

void GameHistory::readLater() {
    // Read on the writing thread, after the changes handed to it before, with a connection of
    // its own; what could not be read leaves the records shown as they are.
    StartOn(m_writer, [this, path = m_path] {
        PlayHistory history(path);
        if (!history.open())
            return;
        // The records are copied, not moved, out of the call: the call may be destroyed on this
        // thread after the window's thread ran it, and must be as it was handed over.
        PostTo(this, [this, records = history.records()] { apply(records); });
    });
}

void GameHistory::refresh() {
    if (!m_reader)
        return;
    QByteArray stamp = filesStamp();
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

void GameHistory::write(const QString& fullPath, const QString& known,
                        std::function<bool(PlayHistory&, const QString& key)> change) {
    if (m_path.isEmpty())
        return;
    WaiterOrders orders;
    orders.database = m_path;
    orders.romPath = fullPath;
    orders.filePattern = m_filePattern ? m_filePattern() : QString();
    StartOn(m_writer, [this, orders, known, change = std::move(change)] {
        const QString key = known.isEmpty() ? PlayKeyOf(orders, m_files) : known;
        PlayHistory history(orders.database);
        if (!history.open() || !change(history, key))
            std::fprintf(stderr, "vantro: %s\n", history.error().toLocal8Bit().constData());
    });
    readLater();
}

void GameHistory::setFavourite(const QString& fullPath, const QByteArray& sha1, bool favourite) {
    // A key the history has for the ROM already is kept; else the game's key is found as the
    // waiter finds it, which may read the ROM: on the writing thread.
    const QString known = sha1.isEmpty() ? recordKey(fullPath, sha1) : PlayKeyOfSha1(sha1);
    QString key = recordKey(fullPath, sha1);
    if (key.isEmpty())
        key = sha1.isEmpty() ? PlayKeyOfPath(fullPath) : PlayKeyOfSha1(sha1);
    PlayRecord& record = m_records[key];
    record.key = key;
    record.lastPath = fullPath;
    record.favourite = favourite;
    m_keyByPath.insert(fullPath, key);
    emit changed();
    write(fullPath, known, [fullPath, favourite](PlayHistory& history, const QString& found) {
        return history.setFavourite(found, fullPath, favourite);
    });
}

void GameHistory::forget(const QString& fullPath, const QByteArray& sha1) {
    const QString key = recordKey(fullPath, sha1);
    if (key.isEmpty())
        return; // nothing is known of it
    m_records.remove(key);
    m_keyByPath.remove(fullPath);
    emit changed();
    write(fullPath, key,
          [key](PlayHistory& history, const QString&) { return history.forget(key); });
}

void GameHistory::forgetAll() {
    m_records.clear();
    m_keyByPath.clear();
    emit changed();
    write(QString(), QStringLiteral("*"),
          [](PlayHistory& history, const QString&) { return history.forgetAll(); });
}

} // namespace vantro
