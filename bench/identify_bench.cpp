// The check of a ROM folder against the DATs as the window runs it (RomIdentities), from its
// start to its last result: 3,000 ROMs of 128 KiB (384 MiB, from the page cache) hashed on the
// check's threads (one SHA-1 pass each: no DAT lists their whole bytes), with one small DAT and
// again with a pack of a real pack's shape beside it (92 DATs, 110,000 entries, loaded by the
// check first); `sha1sum` over the same files in the same run; and the next start, with every
// hash in the cache, which reads no ROM.
#include "bench/bench_support.h"
#include "bench/dat_pack.h"
#include "host/forwarding_file_system.h"
#include "host/native_file_system.h"
#include "identify/rom_identities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h> // environ, sync

namespace {

using namespace vantro;

constexpr int FolderRoms = 3000;
constexpr qsizetype FolderRomSize = 128 * 1024;

/// The real file system, counting the reads of files in the folder `roms`.
class CountingFiles final : public host::ForwardingFileSystem {
public:
    /// The base only keeps a reference to `real`, made after it: nothing is called before.
    explicit CountingFiles(const QString& roms) : ForwardingFileSystem(real), m_roms(roms + u'/') {}
    host::NativeFileSystem real;
    std::atomic<int> romReads{0};

    host::FileHead readFileHead(const QString& path, qsizetype count) override {
        if (path.startsWith(m_roms))
            ++romReads;
        return real.readFileHead(path, count);
    }

private:
    QString m_roms;
};

/// A ROM folder of 3,000 ROMs with iNES headers, a DAT folder with one DAT (so that every ROM
/// is hashed) and a place for the cache; made once, never timed, read once into the page cache.
struct Collection {
    QTemporaryDir root;
    QString roms = root.filePath(QStringLiteral("roms"));
    IdentityPlaces places{root.filePath(QStringLiteral("dat")),
                          root.filePath(QStringLiteral("cache/rom-hashes"))};
    /// The same DAT beside a pack of a real pack's shape.
    QString packFolder = root.filePath(QStringLiteral("pack"));
    host::NameList names;

    Collection() {
        host::NativeFileSystem files;
        files.makeFolder(roms);
        files.makeFolder(places.datFolder);
        const QByteArray dat =
            "game ( name \"Example\" rom ( name example.nes size 16 crc 00000000 ) )\n";
        files.writeFile(places.datFolder + QStringLiteral("/set.dat"), dat);
        bench::WriteDatPack(packFolder);
        files.writeFile(packFolder + QStringLiteral("/set.dat"), dat);
        for (int i = 0; i < FolderRoms; ++i) {
            QByteArray rom(FolderRomSize, Qt::Uninitialized);
            QRandomGenerator random{quint32(i)};
            random.fillRange(reinterpret_cast<quint32*>(rom.data()), FolderRomSize / 4);
            rom.replace(0, 4, QByteArrayView("NES\x1A"));
            files.writeFile(roms + u'/' + bench::RomFileName(i), rom);
        }
        ::sync();
        names = files.listFiles(roms);
        for (qsizetype i = 0; i < names.size(); ++i)
            files.readFile(roms + u'/' + names.at(i).toString());
        for (const QStringView name : files.listFiles(packFolder))
            files.readFile(packFolder + u'/' + name.toString());
    }
};

Collection& TheCollection() {
    static Collection collection;
    return collection;
}

/// The processor time of `who` (RUSAGE_SELF: every thread of this process; RUSAGE_CHILDREN: the
/// programs it waited for), in milliseconds. The benchmark's own CPU column counts the main
/// thread only; on a busy machine this is the figure that compares.
double ProcessorMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

/// One check from its start to its last result; gives the longest time the event loop (the
/// window's thread) went without turning meanwhile, in milliseconds.
double Check(RomIdentities& identities, const Collection& collection) {
    QEventLoop loop;
    QObject::connect(&identities, &RomIdentities::finished, &loop, &QEventLoop::quit);
    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    QTimer turns;
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTurn.nsecsElapsed());
        sinceTurn.start();
    });
    sinceTurn.start();
    turns.start();
    identities.check(collection.roms, collection.names, QStringLiteral("*.nes"));
    loop.exec();
    return double(longest) / 1e6;
}

// Every ROM read and hashed: no cache file. Argument 0: the one small DAT; 1: the pack too.
void BM_CheckRomFolder(benchmark::State& state) {
    Collection& collection = TheCollection();
    CountingFiles files(collection.roms);
    const IdentityPlaces noCache{
        state.range(0) == 0 ? collection.places.datFolder : collection.packFolder, QString()};
    double longestStall = 0;
    const double start = ProcessorMs(RUSAGE_SELF);
    for (auto _ : state) {
        RomIdentities identities(files, noCache, [](const QString&) {});
        longestStall = std::max(longestStall, Check(identities, collection));
        if (identities.knownCount() != FolderRoms || !identities.hasDats()) {
            state.SkipWithError("not every ROM was checked");
            return;
        }
    }
    state.counters["rom_reads"] = double(files.romReads) / double(state.iterations());
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["cpu_ms"] = (ProcessorMs(RUSAGE_SELF) - start) / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * FolderRoms * FolderRomSize);
}
BENCHMARK(BM_CheckRomFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/// `sha1sum` over the same 3,000 files, its output thrown away: one SHA-1 pass of each on one
/// core, in one process.
void BM_Sha1sumSameFiles(benchmark::State& state) {
    const Collection& collection = TheCollection();
    std::vector<QByteArray> arguments{"sha1sum"};
    for (qsizetype i = 0; i < collection.names.size(); ++i)
        arguments.push_back(
            QFile::encodeName(collection.roms + u'/' + collection.names.at(i).toString()));
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const double start = ProcessorMs(RUSAGE_CHILDREN);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "sha1sum", &actions, nullptr, argv.data(), environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("sha1sum failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["rom_reads"] = FolderRoms;
    state.counters["longest_stall_ms"] = 0;
    state.counters["cpu_ms"] = (ProcessorMs(RUSAGE_CHILDREN) - start) / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * FolderRoms * FolderRomSize);
}
BENCHMARK(BM_Sha1sumSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// A start with every ROM in the cache, as after a first start: the cache file is read, each
// file's facts looked at, and no ROM read.
void BM_CheckRomFolderCached(benchmark::State& state) {
    Collection& collection = TheCollection();
    CountingFiles files(collection.roms);
    {
        RomIdentities first(files, collection.places, [](const QString&) {});
        Check(first, collection);
    }
    files.romReads = 0;
    for (auto _ : state) {
        RomIdentities identities(files, collection.places, [](const QString&) {});
        Check(identities, collection);
        if (identities.knownCount() != FolderRoms) {
            state.SkipWithError("not every ROM was checked");
            return;
        }
        if (files.romReads != 0) {
            state.SkipWithError("a ROM was read although every hash was in the cache");
            return;
        }
    }
    state.counters["rom_reads"] = double(files.romReads) / double(state.iterations());
    state.counters["longest_stall_ms"] = 0;
    state.counters["cpu_ms"] = 0;
}
BENCHMARK(BM_CheckRomFolderCached)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the check hands its results over through the event loop
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
