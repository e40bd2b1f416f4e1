// Reading a DAT of 3,000 games in each form (target: under 50 ms each), and in the XML form with
// parent/clone links, reading deeply nested namespace declarations, indexing a DAT's ROMs (with
// and without links), and identifying one ROM against an index of 10 such DATs. No user counters:
// the CSV output that bench/run.sh reads needs the same counters in every row.
#include "identify/dat_file.h"
#include "identify/dat_index.h"

#include <QCryptographicHash>

#include <benchmark/benchmark.h>

namespace {

using namespace vantro;

constexpr int GameCount = 3'000;

QByteArray Sha1Of(int dat, int game) {
    return QCryptographicHash::hash(QByteArray::number(dat) + '/' + QByteArray::number(game),
                                    QCryptographicHash::Sha1);
}

quint32 CrcOf(int dat, int game) {
    return quint32(dat) * 0x9E3779B9U ^ quint32(game) * 0x85EBCA6BU;
}

QByteArray GameName(int dat, int game) {
    return "Quest " + QByteArray::number(dat) + '-' + QByteArray::number(game) + " (USA) (Rev 1)";
}

// As the sets write them: a header, then each game with a description and one ROM; every tenth
// game a bad dump, every twentieth with a second ROM and no SHA-1. With `clones`, each game has an
// id and of every four games, the first three are clones of the fourth, which comes after them.
QByteArray XmlDat(int dat, bool clones = false) {
    QByteArray text = R"(<?xml version="1.0"?>
<!DOCTYPE datafile PUBLIC "-//Logiqx//DTD ROM Management Datafile//EN" "http://www.logiqx.com/Dats/datafile.dtd">
<datafile>
	<header>
		<name>Console - Headerless</name>
		<version>20260101-000000</version>
	</header>
)";
    for (int g = 0; g < GameCount; ++g) {
        const QByteArray name = GameName(dat, g);
        QByteArray links;
        if (clones)
            links = " id=\"" + QByteArray::number(g) + '"' +
                    (g % 4 == 3 ? QByteArray()
                                : " cloneofid=\"" + QByteArray::number(g - g % 4 + 3) + '"');
        text += "\t<game name=\"" + name + '"' + links + ">\n\t\t<description>" + name +
                "</description>\n\t\t<rom name=\"" + name + ".nes\" size=\"262144\" crc=\"" +
                QByteArray::number(CrcOf(dat, g), 16).rightJustified(8, '0') +
                "\" md5=\"00112233445566778899aabbccddeeff\" sha1=\"" + Sha1Of(dat, g).toHex() +
                (g % 10 == 0 ? "\" status=\"baddump\"/>\n" : "\"/>\n");
        if (g % 20 == 0)
            text += "\t\t<rom name=\"" + name + " (CHR).bin\" size=\"8192\" crc=\"0badf00d\"/>\n";
        text += "\t</game>\n";
    }
    return text + "</datafile>\n";
}

QByteArray ClrMameProDat(int dat) {
    QByteArray text =
        "clrmamepro (\n\tname \"Console - Headerless\"\n\tversion 20260101-000000\n)\n";
    for (int g = 0; g < GameCount; ++g) {
        const QByteArray name = GameName(dat, g);
        text += "\ngame (\n\tname \"" + name + "\"\n\tdescription \"" + name +
                "\"\n\trom ( name \"" + name + ".nes\" size 262144 crc " +
                QByteArray::number(CrcOf(dat, g), 16).rightJustified(8, '0') +
                " md5 00112233445566778899aabbccddeeff sha1 " + Sha1Of(dat, g).toHex() +
                (g % 10 == 0 ? " status baddump )\n" : " )\n");
        if (g % 20 == 0)
            text += "\trom ( name \"" + name + " (CHR).bin\" size 8192 crc 0badf00d )\n";
        text += ")\n";
    }
    return text;
}

void Read(benchmark::State& state, const QByteArray& text, DatContents (*read)(QByteArrayView)) {
    qsizetype roms = 0;
    for (auto _ : state) {
        const DatContents contents = read(text);
        // Not DoNotOptimize(roms): with GCC 12 and Google Benchmark 1.7.1 its "+m,r" constraint
        // let the compiler drop the store to a non-const variable (seen in the disassembly).
        benchmark::DoNotOptimize(contents);
        roms = contents.roms.size();
    }
    if (roms != GameCount + GameCount / 20)
        state.SkipWithError("the DAT was not read whole");
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_ReadXmlDat(benchmark::State& state) {
    static const QByteArray text = XmlDat(0);
    Read(state, text, &ReadXmlDat);
}
BENCHMARK(BM_ReadXmlDat)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadXmlDatWithClones(benchmark::State& state) {
    static const QByteArray text = XmlDat(0, true);
    Read(state, text, &ReadXmlDat);
}
BENCHMARK(BM_ReadXmlDatWithClones)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadClrMameProDat(benchmark::State& state) {
    static const QByteArray text = ClrMameProDat(0);
    Read(state, text, &ReadClrMameProDat);
}
BENCHMARK(BM_ReadClrMameProDat)->Unit(benchmark::kMillisecond)->UseRealTime();

/// 20,000 nested elements, each declaring a namespace (about 600 KB): namespace processing off
/// keeps this linear (Qt 6.4 with it on looks through every declaration in scope for each
/// element).
void BM_ReadNestedNamespaceDeclarations(benchmark::State& state) {
    constexpr int Depth = 20'000;
    QByteArray text = "<datafile xmlns:r=\"urn:r\">";
    for (int i = 0; i < Depth; ++i)
        text += "<x xmlns:p" + QByteArray::number(i) + "=\"urn:p\" r:a=\"\">";
    text += QByteArray("</x>").repeated(Depth) + "</datafile>";
    for (auto _ : state) {
        const DatContents contents = ReadXmlDat(text);
        benchmark::DoNotOptimize(contents);
        if (contents.problem) {
            state.SkipWithError("the nested elements did not read");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ReadNestedNamespaceDeclarations)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Adding the ROMs of one DAT of 3,000 games to an empty index; with 1, a DAT with links.
void BM_IndexDat(benchmark::State& state) {
    const DatContents contents = ReadXmlDat(XmlDat(0, state.range(0) != 0));
    if (contents.linksClones != (state.range(0) != 0))
        state.SkipWithError("the DAT's links were not read");
    for (auto _ : state) {
        DatIndex index;
        index.add(contents);
        benchmark::DoNotOptimize(index.romCount());
    }
}
BENCHMARK(BM_IndexDat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int DatCount = 10;

const DatIndex& TenDats() {
    static const DatIndex index = [] {
        DatIndex built;
        for (int d = 0; d < DatCount; ++d)
            built.add(ReadClrMameProDat(ClrMameProDat(d)));
        return built;
    }();
    return index;
}

/// One identification against 10 DATs (31,500 entries). Argument 0: the bytes after the header
/// match; 1: the name matches, no hash does; 2: nothing matches.
void BM_Identify(benchmark::State& state) {
    const DatIndex& index = TenDats();
    constexpr int Roms = 1'000;
    std::vector<RomHashes> hashes;
    std::vector<QString> names;
    for (int i = 0; i < Roms; ++i) {
        const int dat = i % DatCount;
        const int game = (i * 7) % GameCount;
        const HashedBytes whole{262160, CrcOf(dat, game) + 1, Sha1Of(-1, i)};
        HashedBytes inner{262144, CrcOf(dat, game), Sha1Of(dat, game)};
        if (state.range(0) != 0)
            inner = {262144, CrcOf(dat, game) + 1, Sha1Of(-2, i)};
        hashes.push_back({whole, inner});
        names.push_back(
            QString::fromUtf8(state.range(0) == 2 ? "Other.nes" : GameName(dat, game) + ".nes"));
    }
    const auto expected = state.range(0) == 0   ? Identification::Verdict::Verified
                          : state.range(0) == 1 ? Identification::Verdict::DiffersFromDat
                                                : Identification::Verdict::NotInDat;
    std::size_t i = 0;
    for (auto _ : state) {
        const Identification id = index.identify(hashes[i], names[i]);
        if (id.verdict != expected) {
            state.SkipWithError("a ROM was not identified as expected");
            break;
        }
        i = (i + 1) % hashes.size();
    }
}
BENCHMARK(BM_Identify)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
