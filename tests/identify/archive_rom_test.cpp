#include "identify/archive_rom.h"

#include "host/file_names.h"
#include "support/test_archives.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>

namespace vantro {

void PrintTo(const ArchiveRom& rom, std::ostream* out) {
    *out << "{problem " << int(rom.problem) << ", detail \"" << rom.detail.toStdString()
         << "\", romNames [" << rom.romNames.join(u'|').toStdString() << "], " << rom.bytes.size()
         << " bytes, romSize " << rom.romSize << "}";
}

namespace {

using testing::ArchiveFile;
using testing::ArchiveFormat;
using testing::FindBytes;
using testing::MakeArchive;
using Problem = ArchiveRom::Problem;

constexpr qint64 Unlimited = qint64(1) << 40;

bool EndsInNes(QStringView name) {
    return name.endsWith(u".nes", Qt::CaseInsensitive);
}

QByteArray Rom(qsizetype size, char seed = 'R') {
    QByteArray rom(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        rom[i] = char(seed + i * 7 + (i >> 5));
    return rom;
}

// What ReadArchiveRom gives when no damage is reported.
ArchiveRom Read(Problem problem, const QStringList& romNames = {}, const QByteArray& bytes = {},
                qint64 romSize = 0) {
    ArchiveRom read;
    read.problem = problem;
    read.romNames = romNames;
    read.bytes = bytes;
    read.romSize = romSize;
    return read;
}

const char* FormatName(ArchiveFormat format) {
    return format == ArchiveFormat::Zip ? "zip" : "7z";
}

struct Case {
    const char* name;
    std::vector<ArchiveFile> files;
    qint64 maxRomSize;
    ArchiveRom expected;
};

// Which entry is the ROM, in both formats, for archives that read without trouble.
TEST(ReadArchiveRom, TakesTheEntryTheRulesChoose) {
    const QByteArray rom = Rom(3000);
    const std::vector<Case> cases = {
        {"a ROM beside a readme",
         {{"readme.txt", "read me"}, {"Game (E).nes", rom}},
         Unlimited,
         Read(Problem::None, {QStringLiteral("Game (E).nes")}, rom, rom.size())},
        {"a ROM in a folder, its name not ASCII",
         {{"Roms/", {}}, {"Roms/G\xC3\xA4me \xE2\x98\x83.NES", rom}},
         Unlimited,
         Read(Problem::None, {QStringLiteral("Roms/Gäme ☃.NES")}, rom, rom.size())},
        {"several ROMs: none read",
         {{"a.nes", rom}, {"notes.txt", "x"}, {"b/b.NES", rom}},
         Unlimited,
         Read(Problem::SeveralRoms, {QStringLiteral("a.nes"), QStringLiteral("b/b.NES")})},
        {"only a readme: the only file is taken",
         {{"readme.txt", "hello"}},
         Unlimited,
         Read(Problem::None, {QStringLiteral("readme.txt")}, "hello", 5)},
        {"two files, neither a ROM",
         {{"a.txt", "a"}, {"b.doc", "b"}},
         Unlimited,
         Read(Problem::NoRom)},
        {"a folder and no file", {{"Roms/", {}}}, Unlimited, Read(Problem::NoRom)},
        {"no entry at all", {}, Unlimited, Read(Problem::NoRom)},
        {"an empty ROM",
         {{"blank.nes", {}}},
         Unlimited,
         Read(Problem::None, {QStringLiteral("blank.nes")})},
        {"a ROM one byte over the limit: not read",
         {{"big.nes", rom}},
         rom.size() - 1,
         Read(Problem::TooLarge, {QStringLiteral("big.nes")}, {}, rom.size())},
        {"a ROM at the limit",
         {{"big.nes", rom}},
         rom.size(),
         Read(Problem::None, {QStringLiteral("big.nes")}, rom, rom.size())},
    };
    for (const ArchiveFormat format : {ArchiveFormat::Zip, ArchiveFormat::SevenZip}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(FormatName(format)) + ": " + c.name);
            const QByteArray archive = MakeArchive(format, c.files);
            EXPECT_EQ(ReadArchiveRom(archive, EndsInNes, c.maxRomSize, Unlimited), c.expected);
        }
    }
}

// Reaching the ROM of a solid 7z archive decompresses every entry before it: past the budget the
// ROM is TooCostly and not read. A zip's entries are reached directly, so only the ROM counts.
TEST(ReadArchiveRom, RefusesARomBehindMoreThanTheBudget) {
    const QByteArray rom = Rom(3000);
    const QByteArray filler(600 * 1024, '\0');
    const QStringList names{QStringLiteral("game.nes")};
    const ArchiveRom costly = Read(Problem::TooCostly, names, {}, rom.size());
    const ArchiveRom read = Read(Problem::None, names, rom, rom.size());
    const std::vector<ArchiveFile> fillerFirst = {
        {"a.bin", filler}, {"docs/", {}}, {"b.bin", filler}, {"game.nes", rom}};
    const std::vector<ArchiveFile> romFirst = {{"game.nes", rom}, {"a.bin", filler}};
    const struct {
        const char* name;
        ArchiveFormat format;
        std::vector<ArchiveFile> files;
        qint64 budget;
        ArchiveRom expected;
    } cases[] = {
        {"7z: fillers before the ROM over the budget", ArchiveFormat::SevenZip, fillerFirst,
         1024 * 1024, costly},
        {"7z: fillers and the ROM just over the budget", ArchiveFormat::SevenZip, fillerFirst,
         2 * filler.size() + rom.size() - 1, costly},
        {"7z: fillers and the ROM within the budget", ArchiveFormat::SevenZip, fillerFirst,
         2 * filler.size() + rom.size(), read},
        {"7z: the ROM first", ArchiveFormat::SevenZip, romFirst, rom.size(), read},
        {"7z: the ROM alone over the budget", ArchiveFormat::SevenZip, romFirst, rom.size() - 1,
         costly},
        {"zip: fillers before the ROM cost nothing", ArchiveFormat::Zip, fillerFirst, rom.size(),
         read},
        {"zip: the ROM alone over the budget", ArchiveFormat::Zip, fillerFirst, rom.size() - 1,
         costly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray archive = MakeArchive(c.format, c.files);
        EXPECT_EQ(ReadArchiveRom(archive, EndsInNes, Unlimited, c.budget), c.expected);
    }
}

// Damage anywhere in what must be read shows as Damaged with libarchive's reason; damage in an
// entry that is not the ROM goes unseen, as that entry is not decompressed.
TEST(ReadArchiveRom, ReportsDamageInWhatItReads) {
    const QByteArray rom = Rom(3000);
    const QByteArray readme = Rom(500, 'T');
    for (const ArchiveFormat format : {ArchiveFormat::Zip, ArchiveFormat::SevenZip}) {
        SCOPED_TRACE(FormatName(format));
        const char* store =
            format == ArchiveFormat::Zip ? "zip:compression=store" : "7zip:compression=store";
        const QByteArray archive =
            MakeArchive(format, {{"readme.txt", readme}, {"game.nes", rom}}, store);

        struct Damage {
            const char* name;
            QByteArray bytes;
            const char* detail; ///< part of the expected detail
        };
        QByteArray romFlipped = archive;
        romFlipped[FindBytes(archive, rom.sliced(1000, 32)) + 10] ^= 0x01;
        const std::vector<Damage> damages = {
            {"cut in half", archive.first(archive.size() / 2), ""},
            {"its last 10 bytes cut", archive.chopped(10), ""},
            {"a bit of the ROM flipped", romFlipped, "CRC"},
        };
        for (const Damage& damage : damages) {
            SCOPED_TRACE(damage.name);
            const ArchiveRom read = ReadArchiveRom(damage.bytes, EndsInNes, Unlimited, Unlimited);
            EXPECT_EQ(read.problem, Problem::Damaged);
            EXPECT_FALSE(read.detail.isEmpty());
            EXPECT_TRUE(read.detail.contains(QString::fromUtf8(damage.detail)))
                << read.detail.toStdString();
            EXPECT_TRUE(read.bytes.isEmpty());
        }

        QByteArray readmeFlipped = archive;
        readmeFlipped[FindBytes(archive, readme.sliced(100, 32)) + 10] ^= 0x01;
        const ArchiveRom read = ReadArchiveRom(readmeFlipped, EndsInNes, Unlimited, Unlimited);
        EXPECT_EQ(read.problem, Problem::None);
        EXPECT_EQ(read.bytes, rom);
    }
}

TEST(ReadArchiveRom, ReportsBytesThatAreNoArchive) {
    for (const QByteArray& bytes : {QByteArray(), QByteArray(100, 'g'), QByteArray("PK\x03\x04")}) {
        const ArchiveRom read = ReadArchiveRom(bytes, EndsInNes, Unlimited, Unlimited);
        EXPECT_EQ(read.problem, Problem::Damaged);
        EXPECT_EQ(read.detail, QStringLiteral("Unrecognized archive format"));
    }
}

// 7z archives made by the 7-Zip program ("7zz a -psecret", and with -mhe=on), which libarchive
// cannot write: game.nes, 104 bytes, its data encrypted; and the same with its list of entries
// encrypted as well.
const QByteArray SevenZipDataEncrypted = QByteArray::fromHex(
    "377abcaf271c00041cd0b01a20000000000000006a00000000000000a23bf5505997f1e179b9c1503bad004f67"
    "c9b8a485084dc3ff0e6dcdac6662347e69ee850104060001092000070b0100022406f1070112530fe1a7b6abe3"
    "e3d4cbc0e95d2cf9fcdf682121010001000c136800080a0178c71c5d00000501190100111300670061006d0065"
    "002e006e006500730000001900140a0100abb0773b648bdd01150601002080a4810000");
const QByteArray SevenZipListEncrypted = QByteArray::fromHex(
    "377abcaf271c0004616aa2a090000000000000002e00000000000000def75b1ee00a2d13b0153aa36c207b7e81"
    "da50fe5da8f63765b2172469e8a1199fee1c68968c74e9983524186c252db03e177f18d3f1f46010d2b37cb558"
    "17677d11fd2268e4a5e45bf34e4620af4ae8724d519469a729e4105e8871d599d2eafcacbf7c9fb86b1e137d38"
    "753b69fc555fca22d2f76717132f94e86f1c73520188ddf4b7cb1cb804e105aec167048f4f740643b317062001"
    "097000070b0100012406f1070112530f3ee23596c3159f0c5aa90ea7b03dc6d70c6a0a0155ca820e0000");

TEST(ReadArchiveRom, ReportsEncryption) {
    const std::vector<ArchiveFile> files = {{"game.nes", Rom(3000)}, {"readme.txt", "x"}};
    const ArchiveRom encryptedGame = Read(Problem::Encrypted, {QStringLiteral("game.nes")});
    struct Encrypted {
        const char* name;
        QByteArray archive;
        ArchiveRom expected;
    };
    const std::vector<Encrypted> cases = {
        {"zip, traditional PKWARE encryption",
         MakeArchive(ArchiveFormat::Zip, files, "zip:encryption=zipcrypt", "secret"),
         encryptedGame},
        {"zip, AES-256", MakeArchive(ArchiveFormat::Zip, files, "zip:encryption=aes256", "secret"),
         encryptedGame},
        {"7z, data encrypted", SevenZipDataEncrypted, encryptedGame},
        {"7z, list of entries encrypted", SevenZipListEncrypted, Read(Problem::Encrypted)},
    };
    for (const Encrypted& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadArchiveRom(c.archive, EndsInNes, Unlimited, Unlimited), c.expected);
    }
}

// A zip whose headers say the ROM has 10 bytes: libarchive hands out more, a block at a time, and
// finds the lie only at the end of the data. Reading stops past the limit.
TEST(ReadArchiveRom, StopsReadingAtTheLimitWhenTheSizeIsUnderstated) {
    const QByteArray rom = Rom(1024 * 1024);
    QByteArray zip = MakeArchive(ArchiveFormat::Zip, {{"game.nes", rom}});
    // The uncompressed size: 22 bytes after the local header's signature, 24 after the central
    // directory entry's.
    for (const qsizetype size :
         {FindBytes(zip, "PK\x03\x04") + 22, FindBytes(zip, "PK\x01\x02") + 24})
        zip.replace(size, 4, QByteArrayView("\x0A\0\0\0", 4));
    const ArchiveRom read = ReadArchiveRom(zip, EndsInNes, 512 * 1024, Unlimited);
    EXPECT_EQ(read.problem, Problem::TooLarge);
    EXPECT_TRUE(read.bytes.isEmpty());
    EXPECT_EQ(read.romNames, QStringList{QStringLiteral("game.nes")});
}

// A zip name stored without the UTF-8 flag and with a byte that is not UTF-8 (an old DOS code
// page's "ä") keeps its exact bytes.
TEST(ReadArchiveRom, KeepsTheBytesOfANameThatIsNotUtf8) {
    QByteArray zip = MakeArchive(ArchiveFormat::Zip, {{"Gxme.nes", Rom(100)}});
    for (const QByteArray& signature : {QByteArray("PK\x03\x04"), QByteArray("PK\x01\x02")}) {
        // The flag is bit 11 of the flags, 6 bytes after a local header's signature and 8
        // after a central one's.
        const qsizetype flags = FindBytes(zip, signature) + (signature[2] == 3 ? 6 : 8);
        zip[flags + 1] = char(zip[flags + 1] & ~0x08);
    }
    zip.replace("Gxme", "G\x84me");
    const ArchiveRom read = ReadArchiveRom(zip, EndsInNes, Unlimited, Unlimited);
    EXPECT_EQ(read.problem, Problem::None);
    EXPECT_EQ(read.romNames, QStringList{host::DecodeFileName("G\x84me.nes")});
}

// libarchive converts names through the locale; in the "C" locale it cannot convert UTF-8 or
// UTF-16 names (a 7z name comes out empty) unless the reading thread uses a UTF-8 locale.
TEST(ReadArchiveRom, ReadsNamesInTheCLocaleToo) {
    const std::vector<ArchiveFile> files = {{"J\xC3\xBCrgen \xE2\x98\x83.nes", Rom(100)}};
    const QByteArray zip = MakeArchive(ArchiveFormat::Zip, files);
    const QByteArray sevenZip = MakeArchive(ArchiveFormat::SevenZip, files);
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const ArchiveRom fromZip = ReadArchiveRom(zip, EndsInNes, Unlimited, Unlimited);
    const ArchiveRom fromSevenZip = ReadArchiveRom(sevenZip, EndsInNes, Unlimited, Unlimited);
    std::setlocale(LC_ALL, previous.c_str());
    const QStringList expected = {QStringLiteral("Jürgen ☃.nes")};
    EXPECT_EQ(fromZip.romNames, expected);
    EXPECT_EQ(fromSevenZip.romNames, expected);
}

} // namespace
} // namespace vantro
