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
};

/// The command line of the waiting program, as host::NativeProcesses::startGame makes it:
/// "--database D --rom R --pattern P [--sha1 HEX] [--retry-seconds N]". Gives nothing for a
/// command line that is not one.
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

/// Records a session that ended while this program ran (the toolkit-only host, which has no
/// waiter): the ROM is hashed when `orders.sha1` is empty and the session written once, on a
/// thread of the global pool, never on the caller's; a session that cannot be written is told
/// on standard error.
void RecordSessionInBackground(WaiterOrders orders, const QDateTime& started, qint64 seconds);

} // namespace vantro
