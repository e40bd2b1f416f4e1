// The window while its ROMs are checked against a full DAT pack (bench/dat_pack.h: 92 files,
// 110,000 entries, about 28 MB) and the ROM folder changes every 100 ms through the set-up (as
// Options → Vantro Settings changes it), for 5 seconds: every change starts a check of the new
// folder in place of the one under way. A timer on the window's event loop notes the longest
// time between two of its ticks: the benchmark's time is that stall. The same window without
// DATs is the row to compare with (target: under 16 ms more).
#include "bench/bench_window.h"
#include "bench/dat_pack.h"
#include "host/native_file_system.h"
#include "identify/rom_identities.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace vantro;

constexpr int RomsPerFolder = 500;
constexpr qsizetype RomSize = 64 * 1024;
constexpr int ChangeEveryMs = 100;
constexpr int ChangeForMs = 5'000;

/// Two ROM folders of made-up ROMs with iNES headers, the pack in a DAT folder, an empty DAT
/// folder, and the store; made once, never timed.
struct Collection {
    QTemporaryDir root;
    QString roms[2] = {root.filePath(QStringLiteral("roms-a")),
                       root.filePath(QStringLiteral("roms-b"))};
    QString pack = root.filePath(QStringLiteral("dat-pack"));
    QString noDats = root.filePath(QStringLiteral("dat-none"));
    QString storeFile = root.filePath(QStringLiteral("Vantro.conf"));
    qint64 packBytes = 0;

    Collection() {
        host::NativeFileSystem files;
        for (int folder = 0; folder < 2; ++folder) {
            files.makeFolder(roms[folder]);
            for (int i = 0; i < RomsPerFolder; ++i) {
                QByteArray rom(RomSize, Qt::Uninitialized);
                QRandomGenerator random{quint32(folder * RomsPerFolder + i)};
                random.fillRange(reinterpret_cast<quint32*>(rom.data()), RomSize / 4);
                rom.replace(0, 4, QByteArrayView("NES\x1A"));
                files.writeFile(roms[folder] + u'/' + bench::RomFileName(i), rom);
            }
        }
        files.makeFolder(noDats);
        packBytes = bench::WriteDatPack(pack);
    }
};

Collection& TheCollection() {
    static Collection collection;
    return collection;
}

void BM_WindowStallWhileTheFolderChangesDuringChecks(benchmark::State& state) {
    const bool withDats = state.range(0) != 0;
    Collection& collection = TheCollection();
    int changes = 0;
    int datBuilds = 0;
    for (auto _ : state) {
        AppSettings settings = AppSettings::Defaults();
        settings.RomFolder = collection.roms[0];
        settings.SnapshotFolder = collection.root.path();
        const QString cache = collection.root.filePath(QStringLiteral("cache/rom-hashes"));
        QFile::remove(cache); // every run starts without hashes
        bench::WindowRig rig(collection.storeFile, settings,
                             {withDats ? collection.pack : collection.noDats, cache});
        rig.window->show();
        if (!QTest::qWaitForWindowExposed(rig.window.get())) {
            state.SkipWithError("the window was not shown");
            return;
        }
        QTest::qWait(200); // the first layout and painting are the start-up's, not measured

        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = clock.nsecsElapsed();
        qint64 longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - lastTick);
            lastTick = now;
        });
        QTimer changer;
        changer.setTimerType(Qt::PreciseTimer);
        changer.setInterval(ChangeEveryMs);
        changes = 0;
        QObject::connect(&changer, &QTimer::timeout, [&] {
            ++changes;
            rig.state.settings.RomFolder = collection.roms[changes % 2];
            rig.window->SetupSequence();
        });
        ticker.start();
        changer.start();
        rig.window->romList->startIdentifying();
        QTest::qWait(ChangeForMs);
        changer.stop();
        ticker.stop();
        state.SetIterationTime(double(longest) / 1e9);

        // The last check runs to its end, so that the row says the checks did their work.
        RomIdentities& identities = rig.window->romList->identities();
        if (!QTest::qWaitFor([&] { return !identities.isChecking(); }, 120'000)) {
            state.SkipWithError("the last check did not end");
            return;
        }
        if (withDats && (!identities.hasDats() || identities.knownCount() != RomsPerFolder)) {
            state.SkipWithError("the last check did not identify every ROM");
            return;
        }
        datBuilds = identities.datIndexBuilds();
    }
    state.counters["folder_changes"] = changes;
    state.counters["dat_index_builds"] = datBuilds;
    state.counters["pack_mb"] = double(collection.packBytes) / 1e6;
}
BENCHMARK(BM_WindowStallWhileTheFolderChangesDuringChecks)
    ->ArgName("with_dats")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    return vantro::bench::RunWindowBenchmarks(argc, argv);
}
