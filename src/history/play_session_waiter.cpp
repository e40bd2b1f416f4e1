/*
 * Turns the waiter's command line into orders, finds the key a game is recorded under, and writes
 * play sessions to the history. Every write goes through writeOnce, which opens the history afresh
 * for each try and reports a file moved aside; writeWithRetries repeats it with pauses until it
 * works or the retry time is used up. SessionInParts remembers whether the start is written and
 * how many counted seconds are, so each note writes only what is new and finish writes the rest
 * with retries. RecordSessionInBackground writes one whole session, once, on a pool thread.
 */
#include "history/play_session_waiter.h"

#include "common/cross_thread.h"
#include "host/native_file_system.h"
#include "identify/rom_scan.h"

#include <QThread>
#include <QThreadPool>

#include <cstdio>
#include <utility>

#include <QDateTime>

namespace vantro {

// Reads name and value pairs in order; a name given twice keeps its last value, and any unknown
// name rejects the whole line. For example, "--rom a --database d" gives those two with the
// defaults of 600 retry and 60 note seconds.
std::optional<WaiterOrders> ParseWaiterOrders(const QStringList& arguments) {
    WaiterOrders orders;
    // A trailing name with no value is never read here; the size check below rejects it.
    for (qsizetype at = 0; at + 1 < arguments.size(); at += 2) {
        const QString& name = arguments.at(at);
        const QString& value = arguments.at(at + 1);
        if (name == QStringLiteral("--database"))
            orders.database = value;
        else if (name == QStringLiteral("--rom"))
            orders.romPath = value;
        else if (name == QStringLiteral("--pattern"))
            orders.filePattern = value;
        else if (name == QStringLiteral("--sha1"))
            orders.sha1 = QByteArray::fromHex(value.toLatin1());
        else if (name == QStringLiteral("--retry-seconds"))
            orders.retrySeconds = value.toInt();
        else if (name == QStringLiteral("--note-seconds"))
            orders.noteSeconds = value.toInt();
        else
            return std::nullopt;
    }
    // A note time below one second is refused, so the waiter's wait between notes always has a
    // positive length.
    if (arguments.size() % 2 != 0 || orders.database.isEmpty() || orders.romPath.isEmpty() ||
        orders.noteSeconds < 1)
        return std::nullopt;
    return orders;
}

QString PlayKeyOf(const WaiterOrders& orders, host::FileSystem& files) {
    // A given SHA-1 of any other length is ignored and the ROM is hashed instead.
    if (orders.sha1.size() == 20)
        return PlayKeyOfSha1(orders.sha1);
    const ScanRules rules(orders.filePattern.isEmpty() ? QStringLiteral("*.nes")
                                                       : orders.filePattern);
    const RomScan scan = ScanRom(files, orders.romPath, rules);
    // Any outcome other than a hash falls back to the path, so a key is always given.
    if (scan.outcome != RomScan::Outcome::Hashed)
        return PlayKeyOfPath(orders.romPath);
    const HashedBytes& headerless =
        scan.hashes.withoutHeader ? *scan.hashes.withoutHeader : scan.hashes.whole;
    return PlayKeyOfSha1(headerless.sha1);
}

namespace {

// Opens the history of `orders` (telling `report` when a broken file was moved aside) and
// writes to it with `write`. False, with the reason in `error`, when either failed.
bool writeOnce(const WaiterOrders& orders, const std::function<void(const QString&)>& report,
               const std::function<bool(PlayHistory&)>& write, QString& error) {
    // Opened again on every call, so each retry gets a fresh attempt at the file.
    PlayHistory history(orders.database);
    const bool opened = history.open();
    // Told whether or not the open then succeeded.
    if (!history.movedAside().isEmpty())
        report(QStringLiteral("the play history was damaged or from a newer version: it was "
                              "moved to ") +
               history.movedAside() + QStringLiteral(" and a new one started"));
    if (opened && write(history))
        return true;
    // The same error text serves both failures, the open and the write.
    error = history.error();
    return false;
}

// writeOnce() again every few seconds, for `orders.retrySeconds` at most, while it fails; the
// last failure is told with `lost`, which says everything that was not written.
bool writeWithRetries(const WaiterOrders& orders, const std::function<void(const QString&)>& report,
                      const std::function<void(int seconds)>& sleep,
                      const std::function<bool(PlayHistory&)>& write, const QString& lost) {
    constexpr int PauseSeconds = 5;
    int waited = 0;
    for (;;) {
        QString error;
        if (writeOnce(orders, report, write, error))
            return true;
        // Checked before the pause, so with 600 retry seconds and 5-second pauses the tries come
        // at 0, 5, ... 600: 121 in all. With 0 there is one try and only this final report.
        if (waited >= orders.retrySeconds) {
            report(QStringLiteral("a play session was not recorded (%1): %2").arg(error, lost));
            return false;
        }
        // Told once, before the first pause; later failures stay silent until the last.
        if (waited == 0)
            report(QStringLiteral("the play session cannot be recorded yet (%1); trying again")
                       .arg(error));
        sleep(PauseSeconds);
        waited += PauseSeconds;
    }
}

// What a session held, for a report of one that was not written.
QString described(const PlaySession& session, qint64 seconds) {
    return QStringLiteral("%1 started %2, played %3 s, game %4")
        .arg(session.romPath, session.started.toString(Qt::ISODate), QString::number(seconds),
             session.key);
}

} // namespace

bool RecordSession(const WaiterOrders& orders, const PlaySession& session,
                   const std::function<void(const QString&)>& report,
                   const std::function<void(int seconds)>& sleep) {
    // The lost text is built from session.seconds, the whole time of the session.
    return writeWithRetries(
        orders, report, sleep,
        [&session](PlayHistory& history) { return history.addSession(session); },
        described(session, session.seconds));
}

SessionInParts::SessionInParts(WaiterOrders orders, PlaySession session,
                               std::function<void(const QString&)> report)
    : m_orders(std::move(orders)), m_session(std::move(session)), m_report(std::move(report)) {}

// The first successful call adds the session whole with the seconds so far; later calls add only
// growth in counted seconds. A failed addSession changes nothing, so the next call writes the
// start again with the newer time.
bool SessionInParts::writeUpTo(PlayHistory& history, qint64 seconds) {
    const qint64 counted = PlaySession::CountedSeconds(seconds);
    if (!m_startWritten) {
        PlaySession upToNow = m_session;
        upToNow.seconds = seconds;
        if (!history.addSession(upToNow))
            return false;
        m_startWritten = true;
        m_secondsWritten = counted;
        return true;
    }
    // Only what the counted time grew by since the last note: the notes add up to the time the
    // whole session counts, a short start to none.
    if (counted <= m_secondsWritten)
        return true;
    // On failure m_secondsWritten stays as it was, so the unwritten time is added with the next
    // part that succeeds.
    if (!history.addSessionTime(m_session, counted - m_secondsWritten))
        return false;
    m_secondsWritten = counted;
    return true;
}

bool SessionInParts::note(qint64 seconds) {
    // Same test as in writeUpTo, made before the history is opened so a note with nothing new
    // costs no file access.
    if (m_startWritten && PlaySession::CountedSeconds(seconds) <= m_secondsWritten)
        return true; // nothing new: the history is not opened
    QString error;
    if (writeOnce(
            m_orders, m_report,
            [this, seconds](PlayHistory& history) { return writeUpTo(history, seconds); }, error)) {
        // Clearing this lets a later failure be reported again.
        m_failureTold = false;
        return true;
    }
    if (!m_failureTold)
        m_report(QStringLiteral("the play session cannot be recorded yet (%1); it is tried "
                                "again while the game runs and when it ends")
                     .arg(error));
    m_failureTold = true;
    return false;
}

bool SessionInParts::finish(qint64 seconds, const std::function<void(int seconds)>& sleep) {
    if (m_startWritten && PlaySession::CountedSeconds(seconds) <= m_secondsWritten)
        return true;
    QString lost = described(m_session, seconds);
    // The report of what is lost says what earlier notes already recorded.
    if (m_startWritten)
        lost += QStringLiteral(" (its start and %1 s of it are recorded)").arg(m_secondsWritten);
    return writeWithRetries(
        m_orders, m_report, sleep,
        [this, seconds](PlayHistory& history) { return writeUpTo(history, seconds); }, lost);
}

void RecordSessionInBackground(WaiterOrders orders, const QDateTime& started, qint64 seconds) {
    orders.retrySeconds = 0; // the program may be ending: no waiting for the disk
    StartOn(*QThreadPool::globalInstance(), [orders, started, seconds] {
        host::NativeFileSystem files;
        // The key is found on the pool thread, so any ROM hashing happens off the caller's thread.
        const PlaySession session{PlayKeyOf(orders, files), orders.romPath, started, seconds};
        RecordSession(
            orders, session,
            [](const QString& text) {
                std::fprintf(stderr, "vantro: %s\n", text.toLocal8Bit().constData());
            },
            [](int pause) { QThread::sleep(pause); });
    });
}

} // namespace vantro
