/*
 * Writes a made-up DAT pack that comes out the same on every run: WriteDatPack splits the entry
 * total over the files with EntriesPerFile, and DatText writes each file's header and games in
 * ClrMamePro or XML form, taking names, sizes and digests from Mix. One seed counter runs through
 * all files in order and rises by three per ROM. A file's digests therefore depend on the ROMs
 * written before it, so the files must be made from 0 upward.
 */
#include "bench/dat_pack.h"

#include "bench/bench_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <array>
#include <cstdint>
#include <vector>

namespace vantro::bench {

namespace {

// System names pick a word by file index, and game names pick two words from separate bytes of one
// mixed value.
constexpr std::array DatWords = {
    "Quest",  "Dragon",  "Racer",   "Castle", "Ninja",   "Puzzle", "Soccer", "Tank",
    "Galaxy", "Hero",    "Legend",  "Star",   "Shadow",  "Island", "Tennis", "Golf",
    "Metal",  "Thunder", "Wizard",  "Rescue", "Pinball", "Street", "Jungle", "Ocean",
    "Robot",  "Crystal", "Kingdom", "Turbo",  "Winter",  "Fire",   "Power",  "Mystic"};
constexpr std::array DatRegions = {"(USA)",
                                   "(Europe)",
                                   "(Japan)",
                                   "(USA, Europe)",
                                   "(World)",
                                   "(Germany)",
                                   "(France)",
                                   "(Japan) (En)",
                                   "(Spain)",
                                   "(Korea)",
                                   "(Europe) (En,Fr,De)",
                                   "(Australia)"};
constexpr std::array Revisions = {"",        "",         "",        "", " (Rev 1)", " (Rev A)",
                                  " (Beta)", " (Proto)", " (v1.1)", "", " (Unl)",   " (Rev 2)"};
constexpr std::array DatExtensions = {".nes", ".sfc", ".gb",  ".gbc", ".gba", ".md",
                                      ".sms", ".gg",  ".pce", ".a26", ".lnx", ".n64"};
constexpr std::array Sizes = {8'192, 16'384, 32'768, 131'072, 262'144, 524'288, 1'048'576};

// A fast, well mixed stream of numbers: the same seed gives the same pack.
std::uint64_t Mix(std::uint64_t x) {
    // A constant add, two xor-shift-and-multiply rounds and a last xor-shift spread each input bit
    // over the whole result, so near inputs such as game and game + 1 give unrelated values.
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27U)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31U);
}

// Each block of 16 digits comes from Mix(seed * 8 + block), four bits per digit taken from the low
// end. The factor 8 keeps seed and seed + 1 apart for up to 128 digits, so the CRC, MD5 and SHA-1
// of one ROM, made from seed, seed + 1 and seed + 2, share no value.
void AppendHex(QByteArray& out, std::uint64_t seed, int digits) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::uint64_t bits = 0;
    for (int i = 0; i < digits; ++i) {
        if (i % 16 == 0)
            bits = Mix(seed * 8 + std::uint64_t(i / 16));
        out += Hex[bits & 15U];
        bits >>= 4U;
    }
}

// How many entries each file holds: a few large systems and a long tail of small ones (weights
// falling as 1 / (1 + i / 4)), adding up to `entries` exactly.
std::vector<int> EntriesPerFile(const DatPackShape& shape) {
    // With 2 files and 10 entries, the weights 1 and 0.8 sum to 1.8: file 0 gets int(10 / 1.8) = 5
    // and the last file takes the remaining 5. Every file but the last rounds down, so the last
    // also takes every rounding loss.
    std::vector<double> weights;
    double total = 0;
    for (int i = 0; i < shape.files; ++i) {
        weights.push_back(1.0 / (1.0 + i / 4.0));
        total += weights.back();
    }
    std::vector<int> counts;
    int given = 0;
    for (int i = 0; i < shape.files; ++i) {
        counts.push_back(i + 1 == shape.files ? shape.entries - given
                                              : int(shape.entries * weights[i] / total));
        given += counts.back();
    }
    return counts;
}

// File 10 gives "Maker 1 - Legend System 10 (Headered)". The index keeps the names apart, and so
// also the file paths built from them.
QByteArray SystemName(int file) {
    return "Maker " + QByteArray::number(file % 9) + " - " + DatWords[file % DatWords.size()] +
           " System " + QByteArray::number(file) + (file % 5 == 0 ? " (Headered)" : "");
}

QByteArray GameName(int file, std::uint64_t game) {
    // Names depend only on the game and file numbers, not on the ROM seed. The game number written
    // into the name keeps names within one file apart.
    const std::uint64_t r = Mix(game * 131 + std::uint64_t(file));
    return QByteArray(DatWords[r % DatWords.size()]) + ' ' + DatWords[(r >> 8U) % DatWords.size()] +
           ' ' + QByteArray::number(qulonglong(game)) + ' ' +
           DatRegions[(r >> 16U) % DatRegions.size()] + Revisions[(r >> 24U) % Revisions.size()];
}

// `seed` is the base of the ROM's three digests. The caller advances it by three per ROM so that
// no two ROMs share one.
struct Rom {
    QByteArray name;
    qint64 size;
    std::uint64_t seed;
};

void AppendClrMamePro(QByteArray& out, const QByteArray& game, const QByteArray& parent,
                      const std::vector<Rom>& roms) {
    out += "game (\n\tname \"" + game + "\"\n";
    if (!parent.isEmpty())
        out += "\tcloneof \"" + parent + "\"\n";
    out += "\tdescription \"" + game + "\"\n";
    for (const Rom& rom : roms) {
        out += "\trom ( name \"" + rom.name + "\" size " + QByteArray::number(rom.size) + " crc ";
        // 8, 32 and 40 hex digits are the lengths of a CRC32, an MD5 and a SHA-1.
        AppendHex(out, rom.seed, 8);
        out += " md5 ";
        AppendHex(out, rom.seed + 1, 32);
        out += " sha1 ";
        AppendHex(out, rom.seed + 2, 40);
        out += " )\n";
    }
    out += ")\n\n";
}

void AppendXml(QByteArray& out, const QByteArray& game, const QByteArray& parent,
               const std::vector<Rom>& roms) {
    out += "\t<game name=\"" + game + '"';
    if (!parent.isEmpty())
        out += " cloneof=\"" + parent + '"';
    out += ">\n\t\t<description>" + game + "</description>\n";
    for (const Rom& rom : roms) {
        out += "\t\t<rom name=\"" + rom.name + "\" size=\"" + QByteArray::number(rom.size) +
               "\" crc=\"";
        AppendHex(out, rom.seed, 8);
        out += "\" md5=\"";
        AppendHex(out, rom.seed + 1, 32);
        out += "\" sha1=\"";
        AppendHex(out, rom.seed + 2, 40);
        out += "\"/>\n";
    }
    out += "\t</game>\n";
}

QByteArray DatText(int file, int entries, bool xml, bool clones, std::uint64_t& seed) {
    const QByteArray system = SystemName(file);
    QByteArray out;
    out.reserve(qsizetype(entries) * 300 + 1024);
    if (xml)
        out += "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM "
               "Management Datafile//EN\" \"http://www.logiqx.com/Dats/datafile.dtd\">\n"
               "<datafile>\n\t<header>\n\t\t<name>" +
               system + "</name>\n\t\t<description>" + system +
               "</description>\n\t\t<version>20260101-000000</version>\n\t</header>\n";
    else
        out += "clrmamepro (\n\tname \"" + system + "\"\n\tdescription \"" + system +
               "\"\n\tversion 20260101-000000\n)\n\n";
    const char* extension = DatExtensions[file % DatExtensions.size()];
    std::uint64_t game = 0;
    QByteArray previous;
    // `game` counts games and `written` counts ROMs. A game takes two ROMs only while two still
    // fit, so the loop stops with exactly `entries` ROMs.
    for (int written = 0; written < entries; ++game) {
        const QByteArray name = GameName(file, game);
        // About two games in five name the previous game as parent. The first game sees an empty
        // `previous`, so it never gets one.
        const QByteArray parent =
            clones && Mix(game * 7 + std::uint64_t(file)) % 5 < 2 ? previous : QByteArray();
        previous = name;
        std::vector<Rom> roms;
        // This value is read before the ROM loop advances `seed`, so it decides both the ROM count
        // and the size shared by the game's ROMs.
        const std::uint64_t r = Mix(seed);
        // One game in twenty has a second ROM (a CHR or save chip), while entries remain.
        const int count = (r % 20 == 0 && written + 2 <= entries) ? 2 : 1;
        // Headered systems (every fifth file) add 16 bytes to each size. A second ROM is named
        // "(Chip 1).bin" instead of taking the file's extension.
        for (int i = 0; i < count; ++i, seed += 3)
            roms.push_back(
                {i == 0 ? name + extension : name + " (Chip " + QByteArray::number(i) + ").bin",
                 Sizes[(r >> 8U) % Sizes.size()] + (file % 5 == 0 ? 16 : 0), seed});
        written += count;
        if (xml)
            AppendXml(out, name, parent, roms);
        else
            AppendClrMamePro(out, name, parent, roms);
    }
    if (xml)
        out += "</datafile>\n";
    return out;
}

} // namespace

qint64 WriteDatPack(const QString& folder, const DatPackShape& shape) {
    if (!QDir().mkpath(folder))
        Fail(QStringLiteral("cannot create ") + folder);
    const std::vector<int> counts = EntriesPerFile(shape);
    std::uint64_t seed = 1;
    qint64 bytes = 0;
    for (int file = 0; file < shape.files; ++file) {
        // The last xmlFiles files are XML: with 92 files and 3 XML files, these are files 89 to
        // 91.
        const bool xml = file >= shape.files - shape.xmlFiles;
        const QByteArray text = DatText(file, counts[std::size_t(file)], xml, shape.clones, seed);
        const QString path = folder + u'/' + QString::fromUtf8(SystemName(file)) +
                             QStringLiteral(" (20260101-000000).dat");
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(text) != text.size() || !out.flush())
            Fail(QStringLiteral("cannot write ") + path);
        bytes += text.size();
    }
    return bytes;
}

} // namespace vantro::bench
