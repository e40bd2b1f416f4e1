// Listing a ROM folder: ListMatchingFiles over folders of 1,000, 10,000 and 100,000 matching
// files, and `ls -1` of the 100,000-file folder in the same run for comparison.
#include "bench/bench_support.h"
#include "host/native_file_system.h"
#include "roms/file_pattern.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h> // environ

namespace {

using namespace vantro;

/// The folder of `count` ROMs, made the first time it is asked for and removed at exit; making
/// it is never timed.
QString RomFolder(int count) {
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    auto& folder = folders[count];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        if (!folder->isValid())
            bench::Fail(QStringLiteral("cannot create a temporary folder"));
        bench::MakeRomFolder(folder->path(), count);
    }
    return folder->path();
}

void BM_ListMatchingFiles(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const QString folder = RomFolder(count);
    host::NativeFileSystem files;
    const FilePattern pattern(QStringLiteral("*.nes;*.fam"));
    for (auto _ : state) {
        host::NameList names = ListMatchingFiles(files, folder, pattern);
        if (names.size() != count) {
            state.SkipWithError("the listing missed files");
            break;
        }
        benchmark::DoNotOptimize(names);
    }
    state.counters["files"] = count;
}
BENCHMARK(BM_ListMatchingFiles)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// Runs `ls` with `arguments` on the folder, its output thrown away, and waits for it.
void runLs(benchmark::State& state, std::vector<const char*> arguments, bool cLocale) {
    const QByteArray folder = RomFolder(static_cast<int>(state.range(0))).toLocal8Bit();
    arguments.insert(arguments.begin(), "ls");
    arguments.push_back(folder.constData());
    arguments.push_back(nullptr);

    // The environment as it is, with LC_ALL=C in front when asked for.
    std::vector<char*> environment;
    QByteArray cAll = "LC_ALL=C";
    if (cLocale)
        environment.push_back(cAll.data());
    for (char** e = environ; *e != nullptr; ++e)
        environment.push_back(*e);
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "ls", &actions, nullptr, const_cast<char* const*>(arguments.data()),
                         environment.data()) != 0) {
            state.SkipWithError("cannot start ls");
            break;
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ls failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["files"] = double(state.range(0));
}

/// `ls -1` as a user runs it: sorted by the user's locale.
void BM_LsOnePerLine(benchmark::State& state) {
    runLs(state, {"-1"}, false);
}
BENCHMARK(BM_LsOnePerLine)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

/// `LC_ALL=C ls -1`: sorted by bytes, for reference.
void BM_LsOnePerLineCLocale(benchmark::State& state) {
    runLs(state, {"-1"}, true);
}
BENCHMARK(BM_LsOnePerLineCLocale)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

/// `LC_ALL=C ls -1 -f`: byte order locale and no sorting at all, for reference.
void BM_LsUnsortedCLocale(benchmark::State& state) {
    runLs(state, {"-1", "-f"}, true);
}
BENCHMARK(BM_LsUnsortedCLocale)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
