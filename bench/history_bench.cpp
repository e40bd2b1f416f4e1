// The play history's costs on the window's thread: opening and reading a history of 1,000 and
// 10,000 games (the start, and every reading after another process wrote), and the tooltip's
// line; and, for reference, one session written (the waiter's work, off the window's thread).

#include "history/game_history.h"
#include "history/play_history.h"
#include "history/play_history_text.h"
#include "host/native_file_system.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace vantro;

QString romPath(int n) {
    return QStringLiteral("/roms/Game %1.nes").arg(n);
}

// A history of `games` games, each played and every tenth a favourite, in a new folder.
QString makeHistory(const QTemporaryDir& temp, int games) {
    const QString path = temp.path() + QStringLiteral("/history-%1.sqlite").arg(games);
    PlayHistory history(path);
    if (!history.open())
        return {};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int n = 0; n < games; ++n) {
        const QString key = PlayKeyOfPath(romPath(n));
        history.addSession({key, romPath(n), now.addSecs(-n), 60 + n});
        if (n % 10 == 0)
            history.setFavourite(key, romPath(n), true);
    }
    return path;
}

void BM_OpenAndRead(benchmark::State& state) {
    QTemporaryDir temp;
    const QString path = makeHistory(temp, int(state.range(0)));
    host::NativeFileSystem files;
    for (auto _ : state) {
        GameHistory history(path, files, {});
        history.open();
        benchmark::DoNotOptimize(history.find(romPath(1), {}));
    }
}
BENCHMARK(BM_OpenAndRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadAgain(benchmark::State& state) {
    QTemporaryDir temp;
    PlayHistory history(makeHistory(temp, int(state.range(0))));
    history.open();
    for (auto _ : state)
        benchmark::DoNotOptimize(history.records());
}
BENCHMARK(BM_ReadAgain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ToolTipLine(benchmark::State& state) {
    QTemporaryDir temp;
    const QString path = makeHistory(temp, 10000);
    host::NativeFileSystem files;
    GameHistory history(path, files, {});
    history.open();
    int n = 0;
    for (auto _ : state) {
        history.refresh();
        benchmark::DoNotOptimize(PlayHistoryText(history.find(romPath(n++ % 10000), {})));
    }
}
BENCHMARK(BM_ToolTipLine)->Unit(benchmark::kMicrosecond);

void BM_WriteSession(benchmark::State& state) {
    QTemporaryDir temp;
    const QString path = makeHistory(temp, 1000);
    for (auto _ : state) {
        PlayHistory history(path);
        history.open();
        history.addSession(
            {PlayKeyOfPath(romPath(5)), romPath(5), QDateTime::currentDateTimeUtc(), 300});
    }
}
BENCHMARK(BM_WriteSession)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
