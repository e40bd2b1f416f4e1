// The window while the play history is opened, and while a favourite is marked, with a history of
// 50,000 games (about 9.7 MB, written by the history's own writer), against the same window with
// no history file. A 1 ms timer on the window's event loop notes the longest time between two of
// its ticks: the benchmark's time is that gap, over the first 3 seconds after the open is started,
// and over Ctrl+D on a listed ROM until the change came back from the writing thread (and 300 ms
// more). Targets: each adds at most 16 ms to the longest gap of the window without a history.
#include "app/history/play_history_menus.h"
#include "app/lists/file_list_box.h"
#include "app/lists/rom_list_pane.h"
#include "bench/bench_window.h"
#include "history/game_history.h"
#include "history/play_history.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using namespace vantro;

constexpr int Games = 50'000;
constexpr int ListedRoms = 1'000;
constexpr int OpenForMs = 3'000;
constexpr int AfterWriteMs = 300;

/// The ROM folder, the history and the store. The history is written where fsync costs nothing
/// (/dev/shm when there is one): 50,000 transactions on a disk would take minutes.
struct Collection {
    bench::BigRomFolder roms{ListedRoms};
    QTemporaryDir historyDir{QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/vantro-history-bench-XXXXXX")
                                 : QDir::tempPath() +
                                       QStringLiteral("/vantro-history-bench-XXXXXX")};
    QString history = historyDir.filePath(QStringLiteral("history.sqlite"));
    qint64 bytes = 0;
    int noHistories = 0;

    Collection() {
        if (!historyDir.isValid())
            bench::Fail(QStringLiteral("cannot create a temporary folder"));
        PlayHistory store(history);
        if (!store.open())
            bench::Fail(store.error());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString elsewhere = QStringLiteral("/home/someone/Games/NES/Full Collection/");
        for (int n = 0; n < Games; ++n) {
            // The listed ROMs by their paths (not read yet), the others by their games' SHA-1.
            const bool listed = n < ListedRoms;
            const QString path = listed ? roms.romFolder() + u'/' + roms.names().at(n)
                                        : elsewhere + bench::RomFileName(n);
            const QString key = listed ? PlayKeyOfPath(path)
                                       : PlayKeyOfSha1(QCryptographicHash::hash(
                                             QByteArray::number(n), QCryptographicHash::Sha1));
            if (!store.addSession({key, path, now.addSecs(-n), 60 + n % 5000}))
                bench::Fail(store.error());
            if (n % 10 == 0 && !store.setFavourite(key, path, true))
                bench::Fail(store.error());
        }
        store.close();
        bytes = QFileInfo(history).size();
    }

    /// A place with no history file yet, new for each run.
    QString noHistory() {
        return historyDir.filePath(QStringLiteral("none-%1/history.sqlite").arg(++noHistories));
    }
};

Collection& TheCollection() {
    static Collection collection;
    return collection;
}

/// Notes the longest time between two turns of the event loop while it runs.
class GapMeter {
public:
    GapMeter() {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (now - m_last > m_longest) {
                m_longest = now - m_last;
                m_longestEnded = now;
            }
            m_last = now;
        });
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_ticker.start();
    }
    double longestMs() const { return double(m_longest) / 1e6; }
    /// When the longest gap began, in milliseconds after the meter started.
    double longestBeganMs() const { return double(m_longestEnded - m_longest) / 1e6; }

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_longestEnded = 0;
    QTimer m_ticker;
};

/// The longest gaps of each benchmark row, for the summary.
std::map<std::string, std::vector<double>>& Gaps() {
    static std::map<std::string, std::vector<double>> gaps;
    return gaps;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// The shown window, its history not opened yet.
std::unique_ptr<bench::WindowRig> ShownWindow(benchmark::State& state, const QString& history) {
    Collection& collection = TheCollection();
    auto rig = std::make_unique<bench::WindowRig>(
        collection.roms.storeFile(), collection.roms.settings(false), IdentityPlaces{}, history);
    rig->window->show();
    if (!QTest::qWaitForWindowExposed(rig->window.get())) {
        state.SkipWithError("the window was not shown");
        return nullptr;
    }
    QTest::qWait(200); // the first layout and painting are the start-up's, not measured
    return rig;
}

void BM_WindowGapWhileTheHistoryOpens(benchmark::State& state) {
    const bool withHistory = state.range(0) != 0;
    Collection& collection = TheCollection();
    for (auto _ : state) {
        const auto rig =
            ShownWindow(state, withHistory ? collection.history : collection.noHistory());
        if (!rig)
            return;
        GameHistory& history = rig->window->playHistory->history();
        QSignalSpy changed(&history, &GameHistory::changed);
        double gap = 0;
        {
            GapMeter meter;
            QTimer::singleShot(0, rig->window.get(),
                               [&rig] { rig->window->playHistory->openHistory(); });
            QTest::qWait(OpenForMs);
            gap = meter.longestMs();
            state.counters["gap_began_ms"] = meter.longestBeganMs();
        }
        state.SetIterationTime(gap / 1e3);
        Gaps()[withHistory ? "open" : "open, no history"].push_back(gap);
        state.counters["changed_signals"] = double(changed.size());
        if (!history.isLoaded() || history.isEmpty() != !withHistory) {
            state.SkipWithError("the history was not read within 3 s");
            return;
        }
    }
    state.counters["history_mb"] = withHistory ? double(collection.bytes) / 1e6 : 0.0;
}
BENCHMARK(BM_WindowGapWhileTheHistoryOpens)
    ->ArgName("history")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_WindowGapOverCtrlD(benchmark::State& state) {
    const bool withHistory = state.range(0) != 0;
    Collection& collection = TheCollection();
    int changes = 0;
    for (auto _ : state) {
        const auto rig =
            ShownWindow(state, withHistory ? collection.history : collection.noHistory());
        if (!rig)
            return;
        GameHistory& history = rig->window->playHistory->history();
        rig->window->playHistory->openHistory();
        if (!QTest::qWaitFor([&] { return history.isLoaded(); }, 30'000)) {
            state.SkipWithError("the history was not read");
            return;
        }
        QTest::qWait(300); // the lists' answers to the records' arrival
        FileListBox* list = rig->window->flbRomFiles;
        list->setChosenIndex(7);
        list->setFocus();
        rig->window->activateWindow();
        if (!QTest::qWaitForWindowActive(rig->window.get())) {
            state.SkipWithError("the window did not become active");
            return;
        }
        const QString rom =
            collection.roms.romFolder() + u'/' + rig->window->romList->chosenRom().fileName;
        const bool was = history.isFavourite(rom, {});
        QSignalSpy changed(&history, &GameHistory::changed);
        double gap = 0;
        {
            GapMeter meter;
            QTimer::singleShot(0, list,
                               [list] { QTest::keyClick(list, Qt::Key_D, Qt::ControlModifier); });
            QTest::qWait(1);
            if (!QTest::qWaitFor([&] { return !changed.isEmpty() && !history.isWriting(); },
                                 30'000)) {
                state.SkipWithError("the favourite was not written");
                return;
            }
            QTest::qWait(AfterWriteMs);
            gap = meter.longestMs();
            state.counters["gap_began_ms"] = meter.longestBeganMs();
        }
        changes = int(changed.size());
        state.SetIterationTime(gap / 1e3);
        Gaps()[withHistory ? "ctrl+d" : "ctrl+d, no history"].push_back(gap);
        if (history.isFavourite(rom, {}) == was) {
            state.SkipWithError("Ctrl+D did not change the favourite");
            return;
        }
    }
    state.counters["changed_signals"] = changes;
}
BENCHMARK(BM_WindowGapOverCtrlD)
    ->ArgName("history")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

/// The load average of the last 1, 5 and 15 minutes.
QByteArray LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "n/a";
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

/// Prints the medians and whether each target is met.
void PrintSummary() {
    std::map<std::string, std::vector<double>>& gaps = Gaps();
    std::printf("Play history of %d games, %.1f MB; load average %s\n", Games,
                double(TheCollection().bytes) / 1e6, LoadAverage().constData());
    for (const char* what : {"open", "ctrl+d"}) {
        const std::string with = what;
        const std::string without = with + ", no history";
        if (gaps[with].empty() || gaps[without].empty())
            continue;
        const double a = Median(gaps[with]);
        const double b = Median(gaps[without]);
        std::printf("Longest gap of the window, %s: %.1f ms with the history, %.1f ms without: "
                    "+%.1f ms (target: at most +16 ms): %s\n",
                    what, a, b, a - b, a - b <= 16 ? "met" : "NOT MET");
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::UseOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
