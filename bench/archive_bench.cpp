// Reading the ROM inside an archive at the worst the budget lets through: a solid 7z archive
// whose entries before a 1 MiB ROM add up to MaxUnpackedForRom less the ROM, so that reaching
// the ROM decompresses the whole budget, with each method the 7z writer offers (target: within
// a second of one core); and an archive with 20 times the budget before its ROM, refused as
// TooCostly before anything is decompressed.
#include "identify/archive_rom.h"
#include "identify/rom_scan.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <archive.h>
#include <archive_entry.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace vantro;

constexpr qint64 RomSize = 1024 * 1024;

struct File {
    QByteArray name;
    qint64 size;
    bool text; ///< words that compress as text does; else zeros
};

// Filler that compresses about as text does: words drawn from a small vocabulary.
void FillText(QByteArray& bytes, quint32 seed) {
    static constexpr std::array<const char*, 16> Words = {
        "the ", "game ",  "press ", "start ", "level ", "boss ", "score ", "world ",
        "1-1 ", "stage ", "power ", "jump ",  "coin ",  "time ", "lives ", "\n"};
    QRandomGenerator random(seed);
    qsizetype at = 0;
    while (at < bytes.size()) {
        const char* word = Words[random.bounded(int(Words.size()))];
        for (; *word != '\0' && at < bytes.size(); ++word)
            bytes[at++] = *word;
    }
}

QByteArray Make7z(const std::vector<File>& files, const char* options) {
    archive* writer = archive_write_new();
    archive_write_set_format_7zip(writer);
    if (archive_write_set_options(writer, options) != ARCHIVE_OK) {
        std::fprintf(stderr, "7z options refused: %s\n", archive_error_string(writer));
        std::exit(1);
    }
    QByteArray out(qsizetype(256) * 1024 * 1024, '\0');
    size_t used = 0;
    archive_write_open_memory(writer, out.data(), size_t(out.size()), &used);
    quint32 seed = 1;
    for (const File& file : files) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, file.name.constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, file.size);
        if (archive_write_header(writer, entry) != ARCHIVE_OK) {
            std::fprintf(stderr, "7z entry not written: %s\n", archive_error_string(writer));
            std::exit(1);
        }
        QByteArray chunk(qsizetype(file.size), '\0');
        for (qint64 left = file.size; left > 0; left -= chunk.size()) {
            if (file.text)
                FillText(chunk, seed++);
            archive_write_data(writer, chunk.constData(),
                               size_t(std::min<qint64>(left, chunk.size())));
        }
        archive_entry_free(entry);
    }
    if (archive_write_close(writer) != ARCHIVE_OK) {
        std::fprintf(stderr, "7z not written: %s\n", archive_error_string(writer));
        std::exit(1);
    }
    archive_write_free(writer);
    out.truncate(qsizetype(used));
    return out;
}

bool IsRom(QStringView name) {
    return name.endsWith(u".nes");
}

// Argument: 0 LZMA, 1 LZMA2, 2 PPMd, 3 BZip2, 4 Deflate.
void BM_ReadRomBehindTheBudget(benchmark::State& state) {
    static constexpr std::array<const char*, 5> Methods = {
        "7zip:compression=lzma1", "7zip:compression=lzma2", "7zip:compression=ppmd",
        "7zip:compression=bzip2", "7zip:compression=deflate"};
    // Sizes off the 64 KiB grid: libarchive 3.6.2 reads "Truncated 7-Zip file body" for a ROM
    // behind a skip of a multiple of it in a solid stream (seen at 16 MiB and 47 MiB).
    const qint64 filler = (MaxUnpackedForRom - RomSize) / 2 - 1001;
    const QByteArray archive = Make7z(
        {{"manual.txt", filler, true}, {"notes.txt", filler, true}, {"game.nes", RomSize, true}},
        Methods[std::size_t(state.range(0))]);
    for (auto _ : state) {
        const ArchiveRom rom = ReadArchiveRom(archive, IsRom, MaxHashedRomSize, MaxUnpackedForRom);
        if (rom.problem != ArchiveRom::Problem::None || rom.bytes.size() != RomSize) {
            std::fprintf(stderr, "problem %d: %s\n", int(rom.problem), qPrintable(rom.detail));
            state.SkipWithError("the ROM was not read");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * MaxUnpackedForRom);
    state.counters["archive_mib"] = double(archive.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReadRomBehindTheBudget)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_RefuseRomBehindTwentyBudgets(benchmark::State& state) {
    std::vector<File> files;
    for (int i = 0; i < 20; ++i)
        files.push_back({"zeros" + QByteArray::number(i) + ".bin", MaxUnpackedForRom, false});
    files.push_back({"game.nes", RomSize, true});
    const QByteArray archive = Make7z(files, "7zip:compression=lzma2");
    for (auto _ : state) {
        const ArchiveRom rom = ReadArchiveRom(archive, IsRom, MaxHashedRomSize, MaxUnpackedForRom);
        if (rom.problem != ArchiveRom::Problem::TooCostly) {
            state.SkipWithError("the ROM was not refused");
            return;
        }
    }
    state.counters["archive_mib"] = double(archive.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RefuseRomBehindTwentyBudgets)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
