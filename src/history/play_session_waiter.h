#pragma once

#include "history/play_history.h"
#include "host/file_system.h"

#include <QByteArray>
#include <QString>

#include <QStringList>

#include <functional>
#include <optional>

namespace vantro {

/// What the process that waits for a game is told when it is started.
struct WaiterOrders {
    QString database;       ///< the play history's file
    QString romPath;        ///< the ROM's full path
    QByteArray sha1;        ///< its headerless SHA-1 (20 raw bytes) when already known, else empty
    QString filePattern;    ///< the user's pattern of ROM names, to find the ROM in an archive
    int retrySeconds = 600; ///< how long a session that cannot be written is tried again
    int noteSeconds = 60;   ///< how often the time played so far is written while a game runs
};

/// The command line of the waiting program, as host::NativeProcesses::startGame makes it:
/// "--database D --rom R --pattern P [--sha1 HEX] [--retry-seconds N] [--note-seconds N]" (the
/// last only from the tests). Gives nothing for a command line that is not one.
std::optional<WaiterOrders> ParseWaiterOrders(const QStringList& arguments);

/// The key the game of `orders` is known by: the known SHA-1, else the SHA-1 of the ROM as the
/// identification reads it (the ROM inside an archive, without its iNES header), else, when it
/// cannot be read, its full path.
QString PlayKeyOf(const WaiterOrders& orders, host::FileSystem& files);

/// Writes `session` to the history at `orders.database`, trying again (every few seconds, for
/// `orders.retrySeconds` at most) while it cannot be written, say on a read-only or full disk.
/// Every problem is told to `report` (standard error in the waiting program), the last one
/// with everything the session held, so that none is lost without a word. True once written.
bool RecordSession(const WaiterOrders& orders, const PlaySession& session,
                   const std::function<void(const QString&)>& report,
                   const std::function<void(int seconds)>& sleep);

/// One session written in parts while its game runs: its start at once (a play with no time
/// yet), then the time played as it grows, so that a waiter that is killed loses only the time
/// since its last note. The parts add up exactly as the whole session written at its end by
/// RecordSession would: the same plays, play time (a short start adds none) and last-played
/// time. What could not be written is written with the next part.
class SessionInParts {
public:
    /// `session` with its key, ROM and start; its seconds are not used. Problems are told to
    /// `report`.
    SessionInParts(WaiterOrders orders, PlaySession session,
                   std::function<void(const QString&)> report);

    /// Writes what is not written yet of the session, which has lasted `seconds` so far: its
    /// start, and the play time since the last note. One try; false when the history could
    /// not be written (told once, until a note is written again).
    bool note(qint64 seconds);
    /// Writes the rest of the session, which lasted `seconds` in all, tried again as
    /// RecordSession tries. True once the whole session is written.
    bool finish(qint64 seconds, const std::function<void(int seconds)>& sleep);

    /// Whether the start is written, and how much play time.
    bool startWritten() const { return m_startWritten; }
    qint64 secondsWritten() const { return m_secondsWritten; }

private:
    bool writeUpTo(PlayHistory& history, qint64 seconds);

    WaiterOrders m_orders;
    PlaySession m_session;
    std::function<void(const QString&)> m_report;
    bool m_startWritten = false;
    qint64 m_secondsWritten = 0;
    bool m_failureTold = false;
};

/// Records a session that ended while this program ran (the toolkit-only host, which has no
/// waiter): the ROM is hashed when `orders.sha1` is empty and the session written once, on a
/// thread of the global pool, never on the caller's; a session that cannot be written is told
/// on standard error.
void RecordSessionInBackground(WaiterOrders orders, const QDateTime& started, qint64 seconds);

} // namespace vantro
