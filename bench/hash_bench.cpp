// Hashing ROMs: HashRom in memory (MB/s), with one pass of OpenSSL's SHA-1 and of zlib's CRC-32
// for reference; scanning a folder of 3,000 ROMs of 128 KiB (384 MiB, from the page cache) with
// ScanRom on one thread and on two, against `sha1sum` over the same files; and the hash cache of
// 3,000 scans written and read.
#include "bench/bench_support.h"
#include "host/native_file_system.h"
#include "identify/hash_cache.h"
#include "identify/rom_scan.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <zlib.h>

#include <atomic>
#include <memory>
#include <thread>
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

/// A ROM of `size` bytes that starts with an iNES header, so that both forms are hashed.
QByteArray NesRom(qsizetype size, quint32 seed) {
    QByteArray rom(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32*>(rom.data()), size / 4);
    rom.replace(0, 4, QByteArrayView("NES\x1A"));
    return rom;
}

/// Processor time (user and system) in milliseconds of this process's threads, or of its
/// children that have ended.
double ProcessorMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

/// Notes the processor time per iteration since `startMs` as the counter "cpu_ms": the
/// benchmark's own CPU column counts the main thread only. Every benchmark here notes it (the
/// CSV output needs the same counters in every row).
void NoteProcessorTime(benchmark::State& state, int who, double startMs) {
    state.counters["cpu_ms"] = (ProcessorMs(who) - startMs) / double(state.iterations());
}

void BM_HashRom(benchmark::State& state) {
    const QByteArray rom = NesRom(state.range(0), 1);
    const double start = ProcessorMs(RUSAGE_SELF);
    for (auto _ : state)
        benchmark::DoNotOptimize(HashRom(rom));
    state.SetBytesProcessed(state.iterations() * state.range(0));
    NoteProcessorTime(state, RUSAGE_SELF, start);
}
BENCHMARK(BM_HashRom)
    ->Arg(40 * 1024)
    ->Arg(FolderRomSize)
    ->Arg(1024 * 1024)
    ->Arg(16 * 1024 * 1024)
    ->UseRealTime();

/// One SHA-1 pass with OpenSSL, for reference: HashRom makes two over a ROM with a header.
void BM_Sha1OnePass(benchmark::State& state) {
    const QByteArray rom = NesRom(state.range(0), 1);
    EVP_MD* sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const double start = ProcessorMs(RUSAGE_SELF);
    for (auto _ : state) {
        EVP_DigestInit_ex(context, sha1, nullptr);
        EVP_DigestUpdate(context, rom.data(), size_t(rom.size()));
        EVP_DigestFinal_ex(context, digest, &length);
        benchmark::DoNotOptimize(digest);
    }
    NoteProcessorTime(state, RUSAGE_SELF, start);
    EVP_MD_CTX_free(context);
    EVP_MD_free(sha1);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sha1OnePass)->Arg(FolderRomSize);

/// One CRC-32 pass with zlib, for reference.
void BM_Crc32OnePass(benchmark::State& state) {
    const QByteArray rom = NesRom(state.range(0), 1);
    const double start = ProcessorMs(RUSAGE_SELF);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            crc32_z(0, reinterpret_cast<const Bytef*>(rom.data()), z_size_t(rom.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
    NoteProcessorTime(state, RUSAGE_SELF, start);
}
BENCHMARK(BM_Crc32OnePass)->Arg(FolderRomSize);

/// A folder of 3,000 ROMs of 128 KiB, made the first time it is asked for and removed at exit;
/// making it is never timed. Its files are read once so that every run reads from the page
/// cache.
const std::vector<QString>& RomFolder() {
    static QTemporaryDir folder;
    static std::vector<QString> paths;
    if (paths.empty()) {
        if (!folder.isValid())
            bench::Fail(QStringLiteral("cannot create a temporary folder"));
        for (int i = 0; i < FolderRoms; ++i) {
            paths.push_back(folder.filePath(bench::RomFileName(i)));
            QFile file(paths.back());
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(NesRom(FolderRomSize, quint32(i))) != FolderRomSize)
                bench::Fail(QStringLiteral("cannot write ") + paths.back());
        }
        // Written to disk before any run, so that no run shares the machine with the writing.
        ::sync();
        host::NativeFileSystem files;
        for (const QString& path : paths)
            files.readFile(path);
    }
    return paths;
}

/// Scanning the folder on `threads` threads that take the files in turn, as the window's check
/// does with a reader on each core.
void BM_ScanRomFolder(benchmark::State& state) {
    const std::vector<QString>& paths = RomFolder();
    const size_t threads = size_t(state.range(0));
    host::NativeFileSystem files;
    const ScanRules rules(QStringLiteral("*.nes;*.fam;*.zip"));
    const double start = ProcessorMs(RUSAGE_SELF);
    for (auto _ : state) {
        std::atomic<int> notHashed = 0;
        std::vector<std::thread> readers;
        for (size_t first = 0; first < threads; ++first)
            readers.emplace_back([&, first] {
                for (size_t i = first; i < paths.size(); i += threads)
                    notHashed +=
                        ScanRom(files, paths[i], rules).outcome != RomScan::Outcome::Hashed;
            });
        for (std::thread& reader : readers)
            reader.join();
        if (notHashed > 0) {
            state.SkipWithError("a ROM was not hashed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * FolderRoms * FolderRomSize);
    NoteProcessorTime(state, RUSAGE_SELF, start);
}
BENCHMARK(BM_ScanRomFolder)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// `sha1sum` over the same files, its output thrown away: one SHA-1 pass of each, one process.
void BM_Sha1sumFolder(benchmark::State& state) {
    const std::vector<QString>& paths = RomFolder();
    std::vector<QByteArray> arguments{"sha1sum"};
    for (const QString& path : paths)
        arguments.push_back(QFile::encodeName(path));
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
        if (posix_spawnp(&pid, "sha1sum", &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start sha1sum");
            break;
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("sha1sum failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    state.SetBytesProcessed(state.iterations() * FolderRoms * FolderRomSize);
    NoteProcessorTime(state, RUSAGE_CHILDREN, start);
}
BENCHMARK(BM_Sha1sumFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A cache of 3,000 scans as a folder gives: paths of 60 characters, hashes of both forms, one
/// in ten in an archive.
HashCache CacheOf3000() {
    HashCache cache;
    for (int i = 0; i < FolderRoms; ++i) {
        RomScan scan;
        scan.outcome = RomScan::Outcome::Hashed;
        scan.facts = {FolderRomSize, 1'700'000'000'000'000'000 + i, true};
        const QByteArray rom = NesRom(256, quint32(i));
        scan.hashes = HashRom(rom);
        scan.head = rom.first(16);
        scan.romSize = FolderRomSize;
        if (i % 10 == 0) {
            scan.inArchive = true;
            scan.innerName = bench::RomFileName(i);
            scan.innerRoms = {scan.innerName};
        }
        cache.store(QStringLiteral("/home/someone/Games/NES/ROMs/") + bench::RomFileName(i), scan);
    }
    return cache;
}

void BM_HashCacheSerialize(benchmark::State& state) {
    const HashCache cache = CacheOf3000();
    const double start = ProcessorMs(RUSAGE_SELF);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.serialize());
    NoteProcessorTime(state, RUSAGE_SELF, start);
    state.SetBytesProcessed(state.iterations() * cache.serialize().size());
}
BENCHMARK(BM_HashCacheSerialize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HashCacheDeserialize(benchmark::State& state) {
    const QByteArray file = CacheOf3000().serialize();
    const double start = ProcessorMs(RUSAGE_SELF);
    for (auto _ : state) {
        const HashCache cache = HashCache::Deserialize(file);
        if (cache.size() != FolderRoms) {
            state.SkipWithError("the cache was not read back");
            break;
        }
    }
    NoteProcessorTime(state, RUSAGE_SELF, start);
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_HashCacheDeserialize)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
