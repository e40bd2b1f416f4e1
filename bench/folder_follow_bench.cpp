// Following the ROM folder: the main window in the file view over 100,000 ROMs, while another
// thread adds a ROM every 50 ms for 5 seconds. A timer on the window's event loop notes the
// longest time between two of its ticks: the longest stall of the window. The benchmark's time
// is that stall; "latency_ms" is how long after the last ROM came the list showed it.
#include "app/lists/count_panel.h"
#include "app/lists/folder_follow.h"
#include "app/lists/followed_listing.h"
#include "bench/bench_window.h"
#include "host/native_folder_watch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace vantro;

constexpr int RomCount = 100'000;
constexpr int AddEveryMs = 50;
constexpr int AddForMs = 5'000;
constexpr int Added = AddForMs / AddEveryMs;

/// The path of added ROM number `i` in `folder`.
QString AddedRom(const bench::BigRomFolder& folder, int i) {
    return folder.romFolder() + QStringLiteral("/Added %1.nes").arg(i, 4, 10, QChar(u'0'));
}

const bench::BigRomFolder& Folder() {
    static const bench::BigRomFolder folder(RomCount);
    return folder;
}

void BM_FollowWhileRomsAreAdded(benchmark::State& state) {
    const bool titleView = state.range(0) != 0;
    const bench::BigRomFolder& folder = Folder();
    for (auto _ : state) {
        bench::WindowRig rig(folder.storeFile(), folder.settings(titleView));
        rig.window->followFolder(std::make_unique<host::NativeFolderWatch>());
        rig.window->show();
        if (!QTest::qWaitForWindowExposed(rig.window.get())) {
            state.SkipWithError("the window was not shown");
            return;
        }
        QTest::qWait(200); // the first layout and painting are the start-up's, not measured
        // At 100,000 ROMs the title view's set-up says the table holds only 1,000: that box is
        // the start-up's. Following the folder must show none.
        const int boxesBefore = rig.dialogs.boxes;

        // The ticker: a precise 1 ms timer; a gap between ticks beyond that is a stall.
        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = 0;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - lastTick);
            lastTick = now;
        });
        lastTick = clock.nsecsElapsed();
        ticker.start();

        std::atomic<qint64> lastAdded{0};
        std::thread adder([&] {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < Added; ++i) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(AddEveryMs * i));
                bench::CreateEmptyFile(AddedRom(folder, i));
                lastAdded = clock.nsecsElapsed();
            }
        });
        const bool followed = QTest::qWaitFor(
            [&] { return rig.window->flbRomFiles->count() == RomCount + Added; }, AddForMs + 5'000);
        const qint64 shown = clock.nsecsElapsed();
        ticker.stop();
        adder.join();
        state.SetIterationTime(double(longest) / 1e9);
        state.counters["latency_ms"] = double(shown - lastAdded) / 1e6;

        rig.window.reset();
        for (int i = 0; i < Added; ++i)
            QFile::remove(AddedRom(folder, i));
        if (!followed) {
            state.SkipWithError("the list did not show every added ROM");
            return;
        }
        if (rig.dialogs.boxes != boxesBefore) {
            state.SkipWithError("a box was shown");
            return;
        }
    }
    state.counters["files"] = RomCount;
}
BENCHMARK(BM_FollowWhileRomsAreAdded)
    ->ArgName("title_view")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

/// The window's share of one change: a listing with one ROM more (or less) shown in the file
/// list of 100,000 ROMs, with the layout and painting it causes.
void BM_ShowListingWithOneRomMore(benchmark::State& state) {
    const bench::BigRomFolder& folder = Folder();
    bench::WindowRig rig(folder.storeFile(), folder.settings(false));
    rig.window->show();
    if (!QTest::qWaitForWindowExposed(rig.window.get())) {
        state.SkipWithError("the window was not shown");
        return;
    }
    const host::NameList before = rig.window->flbRomFiles->items();
    QStringList names = before.toStringList();
    const QString added = QStringLiteral("Quest 50000a.nes");
    names.insert(std::lower_bound(names.begin(), names.end(), added, ListedBefore) - names.begin(),
                 added);
    const host::NameList after = names;
    CountPanel& count = rig.window->romList->countPanel();
    bool more = true;
    for (auto _ : state) {
        ShowFollowedListing(more ? after : before, *rig.window->flbRomFiles, nullptr,
                            rig.state.captions, rig.store, count);
        QCoreApplication::processEvents(); // the list's layout and painting
        more = !more;
    }
    state.counters["files"] = RomCount;
}
BENCHMARK(BM_ShowListingWithOneRomMore)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The same timer on the idle window for 5 seconds, nothing added: the stalls the machine
/// itself causes (other programs, the system), for reference.
void BM_IdleWindowStall(benchmark::State& state) {
    const bench::BigRomFolder& folder = Folder();
    for (auto _ : state) {
        bench::WindowRig rig(folder.storeFile(), folder.settings(false));
        rig.window->followFolder(std::make_unique<host::NativeFolderWatch>());
        rig.window->show();
        if (!QTest::qWaitForWindowExposed(rig.window.get())) {
            state.SkipWithError("the window was not shown");
            return;
        }
        QTest::qWait(200);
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
        ticker.start();
        QTest::qWait(AddForMs);
        state.SetIterationTime(double(longest) / 1e9);
    }
}
BENCHMARK(BM_IdleWindowStall)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    return vantro::bench::RunWindowBenchmarks(argc, argv);
}
