// Loading a DAT pack of a real pack's shape (92 DATs, 110,000 ROM entries, about 28 MB; made by
// WriteDatPack, read from the page cache) into the index, as a check does (LoadDats): target
// under 0.5 s. Its memory is measured by vantro_bench_dat_memory.
#include "bench/dat_pack.h"
#include "host/native_file_system.h"
#include "identify/dat_files.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace vantro;

struct Pack {
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("dats"));
    qint64 bytes = bench::WriteDatPack(folder);
};

const Pack& ThePack() {
    static const Pack pack;
    return pack;
}

void BM_LoadDatPack(benchmark::State& state) {
    const Pack& pack = ThePack();
    host::NativeFileSystem files;
    int warnings = 0;
    const auto warn = [&](const QString&) { ++warnings; };
    LoadDats(files, {pack.folder}, warn); // into the page cache
    for (auto _ : state) {
        const DatIndex index = LoadDats(files, {pack.folder}, warn);
        if (index.romCount() != bench::DatPackShape{}.entries || warnings != 0) {
            state.SkipWithError("the pack was not read whole");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * pack.bytes);
}
BENCHMARK(BM_LoadDatPack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
