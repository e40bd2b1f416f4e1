#include "history/play_session_waiter.h"

#include "common/cross_thread.h"
#include "host/native_file_system.h"
#include "identify/rom_scan.h"

#include <QThread>
#include <QThreadPool>

#include <cstdio>

#include <QDateTime>

namespace vantro {

std::optional<WaiterOrders> ParseWaiterOrders(const QStringList& arguments) {
    WaiterOrders orders;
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
        else
            return std::nullopt;
    }
    if (arguments.size() % 2 != 0 || orders.database.isEmpty() || orders.romPath.isEmpty())
        return std::nullopt;
    return orders;
}

QString PlayKeyOf(const WaiterOrders& orders, host::FileSystem& files) {
    if (orders.sha1.size() == 20)
        return PlayKeyOfSha1(orders.sha1);
    const ScanRules rules(orders.filePattern.isEmpty() ? QStringLiteral("*.nes")
                                                       : orders.filePattern);
    const RomScan scan = ScanRom(files, orders.romPath, rules);
    if (scan.outcome != RomScan::Outcome::Hashed)
        return PlayKeyOfPath(orders.romPath);
    const HashedBytes& headerless =
        scan.hashes.withoutHeader ? *scan.hashes.withoutHeader : scan.hashes.whole;
    return PlayKeyOfSha1(headerless.sha1);
}

bool RecordSession(const WaiterOrders& orders, const PlaySession& session,
                   const std::function<void(const QString&)>& report,
                   const std::function<void(int seconds)>& sleep) {
    constexpr int PauseSeconds = 5;
    int waited = 0;
    for (;;) {
        PlayHistory history(orders.database);
        const bool opened = history.open();
        if (!history.movedAside().isEmpty())
            report(QStringLiteral("the play history was damaged or from a newer version: it was "
                                  "moved to ") +
                   history.movedAside() + QStringLiteral(" and a new one started"));
        if (opened && history.addSession(session))
            return true;
        if (waited >= orders.retrySeconds) {
            report(QStringLiteral("a play session was not recorded (%1): %2 started %3, played "
                                  "%4 s, game %5")
                       .arg(history.error(), session.romPath, session.started.toString(Qt::ISODate))
                       .arg(session.seconds)
                       .arg(session.key));
            return false;
        }
        if (waited == 0)
            report(QStringLiteral("the play session cannot be recorded yet (%1); trying again")
                       .arg(history.error()));
        sleep(PauseSeconds);
        waited += PauseSeconds;
    }
}

void RecordSessionInBackground(WaiterOrders orders, const QDateTime& started, qint64 seconds) {
    orders.retrySeconds = 0; // the program may be ending: no waiting for the disk
    StartOn(*QThreadPool::globalInstance(), [orders, started, seconds] {
        host::NativeFileSystem files;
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
