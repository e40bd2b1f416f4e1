/*
 * Tests the ROM scan. ScanRules sorts names into archives and ROMs inside archives by pattern,
 * ScanRom reads a file through a host::FileSystem into a RomScan, and RomScanText turns a scan
 * into a short note. Expected scans are built by small helpers that each set a few fields on a
 * default RomScan. Each one is compared whole with EXPECT_EQ. Files come from three sources: an
 * in-memory file system that records every read, a scripted one whose facts can change between the
 * read and a later look, and the real file system under a temporary folder.
 */
#include "identify/rom_scan.h"

#include "host/file_names.h"
#include "host/native_file_system.h"
#include "support/files.h"
#include "support/memory_file_system.h"
#include "support/test_archives.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <sys/stat.h>

namespace vantro {

// gtest finds this overload by argument-dependent lookup in namespace vantro. A failed comparison
// of two RomScans then prints field by field, with enums as plain numbers and byte fields in hex.
void PrintTo(const RomScan& scan, std::ostream* out) {
    *out << "{outcome " << int(scan.outcome) << ", facts " << scan.facts.size << "/"
         << scan.facts.modified << ", sha1 " << scan.hashes.whole.sha1.toHex().constData()
         << ", head " << scan.head.toHex().constData() << ", romSize " << scan.romSize
         << ", inArchive " << scan.inArchive << ", innerName \"" << scan.innerName.toStdString()
         << "\", innerRoms [" << scan.innerRoms.join(u'|').toStdString() << "], problem "
         << int(scan.archiveProblem) << ", detail \"" << scan.detail.toStdString() << "\"}";
}

namespace {

using testing::ArchiveFormat;
using testing::MakeArchive;
using Outcome = RomScan::Outcome;
using Problem = ArchiveRom::Problem;
using namespace Qt::StringLiterals;

// The cases below show that spaces after a semicolon are ignored and so is letter case: "*.7Z"
// matches "Game.7z", and "*.zip" matches "GAME.ZIP".
const ScanRules Rules(QStringLiteral("*.nes; *.zip;*.7Z;*.fam"));

// Fills size bytes with seed, writes a fixed five-byte head over the start and sets the last byte
// to 'z'. When size is at least 5, the result has exactly size bytes and its two ends differ from
// the filler.
QByteArray NesRom(qsizetype size, char seed = 'a') {
    QByteArray rom(size, seed);
    rom.replace(0, 5, QByteArrayView("NES\x1A\x02"));
    rom[size - 1] = 'z';
    return rom;
}

// Only the final extension counts: "Game.zip.nes" is a ROM and not an archive. Folder names don't
// count either, so "nes.nes/readme.txt" matches nothing. A bare "zip" or an empty name matches
// neither rule.
TEST(ScanRules, TellsArchivesAndTheRomsInside) {
    const struct {
        const char* name;
        bool archive;
        bool romInArchive;
    } cases[] = {
        {"Game (E).zip", true, false},   {"GAME.ZIP", true, false},
        {"Game.7z", true, false},        {"Game.7Z", true, false},
        {"Game.nes", false, true},       {"Roms/Game.NES", false, true},
        {"Roms\\Game.fam", false, true}, {"Game.zip.nes", false, true},
        {"Game.nes.txt", false, false},  {"nes.nes/readme.txt", false, false},
        {"zip", false, false},           {"", false, false},
    };
    // SCOPED_TRACE labels any failure with the name being tested, since one loop covers every row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(Rules.isArchive(name), c.archive);
        EXPECT_EQ(Rules.isRomInArchive(name), c.romInArchive);
    }
    // Only the name's last part is matched, folders inside the archive left out.
    const ScanRules prefixed(QStringLiteral("Super*.nes;*.zip"));
    // The folder "Roms/" is dropped before matching, so "Super*.nes" sees "Super Game.nes". In the
    // next line only "Game.nes" is left, which lacks the prefix.
    EXPECT_TRUE(prefixed.isRomInArchive(u"Roms/Super Game.nes"));
    EXPECT_FALSE(prefixed.isRomInArchive(u"Super/Game.nes"));
    // A pattern of archives alone takes no entry for a ROM by its name.
    EXPECT_FALSE(ScanRules(QStringLiteral("*.zip")).isRomInArchive(u"Game.nes"));
    // A bare "*" matches this ROM name, unlike a list that holds only archive patterns.
    EXPECT_TRUE(ScanRules(QStringLiteral("*")).isRomInArchive(u"Game.nes"));
}

// Builds the common part of an expected scan. Its facts are the file's size with a modified time
// of 0, as the in-memory file system reports them. romSize defaults to 0 for outcomes that never
// learn a ROM size.
RomScan Scan(Outcome outcome, const QByteArray& file, qint64 romSize = 0) {
    RomScan scan;
    scan.outcome = outcome;
    scan.facts = {file.size(), 0, true};
    scan.romSize = romSize;
    return scan;
}

// A plain ROM's scan keeps no head: where it is shown, it is read there.
RomScan Hashed(const QByteArray& file, const QByteArray& rom) {
    // romSize is the ROM's size, not the file's. For an archive, file is the whole archive while
    // rom is the entry that was hashed.
    RomScan scan = Scan(Outcome::Hashed, file, rom.size());
    scan.hashes = HashRom(rom);
    return scan;
}

// innerName is set only when exactly one ROM is listed. With several ROMs or none it stays empty,
// while innerRoms still holds the whole list.
RomScan Inside(RomScan scan, const QStringList& roms) {
    scan.inArchive = true;
    scan.innerRoms = roms;
    if (roms.size() == 1)
        scan.innerName = roms.front();
    return scan;
}

// romSize is the size of the entry when the scan learned it, as in the TooLarge case where it is
// the oversized ROM's size. detail carries the archive library's message for a damaged file.
RomScan ArchiveProblem(const QByteArray& file, Problem problem, const QStringList& roms,
                       qint64 romSize = 0, const QString& detail = {}) {
    RomScan scan = Inside(Scan(Outcome::ArchiveProblem, file, romSize), roms);
    scan.archiveProblem = problem;
    scan.detail = detail;
    return scan;
}

// Facts are reset to their default because a read that failed gives none. The Changed test sets
// facts afterwards to what the read reported.
RomScan Failed(Outcome outcome, const QString& detail) {
    RomScan scan;
    scan.outcome = outcome;
    scan.facts = {};
    scan.detail = detail;
    return scan;
}

// Each file is read once, whole up to its limit, and what it holds decides the outcome; a file
// whose facts say it is over its limit is not read at all.
TEST(ScanRom, HashesRomsAndTheRomsInsideArchives) {
    // 40 KiB is far below MaxHashedRomSize, so this ROM is always hashed whole.
    const QByteArray rom = NesRom(40 * 1024);
    // readme.txt doesn't match the rules, so only "Roms/Game.nes" counts and the archive holds a
    // single ROM.
    const QByteArray zip =
        MakeArchive(ArchiveFormat::Zip, {{"readme.txt", "x"}, {"Roms/Game.nes", rom}});
    const QByteArray sevenZip =
        MakeArchive(ArchiveFormat::SevenZip, {{"a.nes", rom}, {"b.nes", rom}});
    // Exactly MaxHashedRomSize bytes is still hashed, while one byte more gives TooLarge. Together
    // the two cases pin down the boundary.
    const QByteArray atLimit = NesRom(MaxHashedRomSize);
    const QByteArray overLimit = NesRom(MaxHashedRomSize + 1);
    // The archive itself is small, but its only entry is over the ROM limit. That gives an
    // ArchiveProblem of TooLarge, not a TooLarge outcome.
    const QByteArray bigInside = MakeArchive(ArchiveFormat::Zip, {{"Big.nes", overLimit}});
    // Over the read limit, so these bytes are never opened as an archive. Filler is enough, and
    // the expected scan keeps romSize at 0.
    const QByteArray hugeArchive(host::MaxReadFileSize + 1, 'P');
    const QByteArray notAnArchive = "not an archive";

    testing::MemoryFileSystem files;
    // A folder named like a ROM is a path that exists but can't be read as a file, which gives a
    // different detail than a missing path.
    files.addFolder(QStringLiteral("/roms/Folder.nes"));
    const struct {
        const char* path;
        QByteArray content;
        RomScan expected;
    } cases[] = {
        {"/roms/Game.nes", rom, Hashed(rom, rom)},
        {"/roms/Game.zip", zip,
         [&] {
             // Unlike a plain ROM, an archived ROM's scan carries its first 16 bytes in head.
             RomScan scan = Inside(Hashed(zip, rom), {QStringLiteral("Roms/Game.nes")});
             scan.head = rom.first(16);
             return scan;
         }()},
        {"/roms/Pack.7z", sevenZip,
         ArchiveProblem(sevenZip, Problem::SeveralRoms,
                        {QStringLiteral("a.nes"), QStringLiteral("b.nes")})},
        {"/roms/Broken.ZIP", notAnArchive,
         ArchiveProblem(notAnArchive, Problem::Damaged, {}, 0,
                        QStringLiteral("Unrecognized archive format"))},
        {"/roms/AtLimit.nes", atLimit, Hashed(atLimit, atLimit)},
        {"/roms/OverLimit.nes", overLimit, Scan(Outcome::TooLarge, overLimit, overLimit.size())},
        {"/roms/BigInside.zip", bigInside,
         ArchiveProblem(bigInside, Problem::TooLarge, {QStringLiteral("Big.nes")},
                        overLimit.size())},
        {"/roms/Huge.zip", hugeArchive,
         [&] {
             // Only the name marks this as an archive, so inArchive is set while innerRoms stays
             // empty.
             RomScan scan = Scan(Outcome::TooLarge, hugeArchive);
             scan.inArchive = true;
             return scan;
         }()},
        {"/roms/Missing.nes",
         {},
         Failed(Outcome::Unreadable, QStringLiteral("File not found: /roms/Missing.nes"))},
        {"/roms/Folder.nes",
         {},
         Failed(Outcome::Unreadable, QStringLiteral("Path/File access error: /roms/Folder.nes"))},
    };
    // A case with empty content gets no file added. That leaves Missing.nes absent and Folder.nes
    // a folder, so an empty file can't be tested with this table.
    for (const auto& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        if (!c.content.isEmpty())
            files.addFile(path, c.content);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromUtf8(c.path);
        // readPaths grows across the whole test. Slicing from the count taken before this call
        // isolates this scan's reads.
        const qsizetype readsBefore = files.readPaths().size();
        EXPECT_EQ(ScanRom(files, path, Rules), c.expected);
        // Only TooLarge skips the read. Each other outcome, including the missing path and the
        // folder, expects exactly one read attempt of the path itself.
        const bool read = c.expected.outcome != Outcome::TooLarge;
        EXPECT_EQ(files.readPaths().mid(readsBefore), read ? QStringList{path} : QStringList{});
    }
}

// A file system whose one file may change between its read and the look at its facts after.
class ScriptedFiles final : public host::FileSystem {
public:
    host::FileHead head;                       ///< what a read gives, cut to the count asked
    std::optional<host::FileFacts> factsAfter; ///< what fileFacts gives
    // Stays -1 until readFileHead is called. After that it holds the byte count the scan asked
    // for.
    qsizetype askedCount = -1;

    // The facts are returned as scripted while the bytes are cut to count. A case can therefore
    // give facts and bytes that disagree.
    host::FileHead readFileHead(const QString& /*path*/, qsizetype count) override {
        askedCount = count;
        return {head.facts, head.bytes.left(count)};
    }
    std::optional<host::FileFacts> fileFacts(const QString& /*path*/) override {
        return factsAfter;
    }

    // Not used by a scan.
    QString currentFolder() override { return unexpected<QString>(); }
    void changeDrive(const QString& /*path*/) override { unexpected<int>(); }
    void changeFolder(const QString& /*folder*/) override { unexpected<int>(); }
    host::NameList listFiles(const QString& /*folder*/) override {
        return unexpected<host::NameList>();
    }
    host::NameList listBrokenLinks(const QString& /*folder*/) override {
        return unexpected<host::NameList>();
    }
    host::NameList listFolders(const QString& /*folder*/, bool /*hiddenToo*/) override {
        return unexpected<host::NameList>();
    }
    bool exists(const QString& /*path*/) override { return unexpected<bool>(); }
    qint64 folderStamp(const QString& /*folder*/) override { return unexpected<qint64>(); }
    QByteArray readFile(const QString& /*path*/) override { return unexpected<QByteArray>(); }
    void writeFile(const QString& /*path*/, const QByteArray& /*content*/) override {
        unexpected<int>();
    }
    void makeFolder(const QString& /*folder*/) override { unexpected<int>(); }

private:
    // Records a non-fatal failure and returns a default value, so the scan carries on and the rest
    // of the test still runs.
    template <typename T> T unexpected() {
        ADD_FAILURE() << "a scan made an unexpected call";
        return T{};
    }
};

TEST(ScanRom, FindsAFileThatChangedWhileItWasRead) {
    const QByteArray rom = NesRom(1000);
    const QByteArray zip = MakeArchive(ArchiveFormat::Zip, {{"Game.nes", rom}});
    // A fixed modified time of 5 lets the cases below change just the time, just the size, or
    // neither.
    const host::FileFacts romFacts{rom.size(), 5, true};
    const host::FileFacts zipFacts{zip.size(), 5, true};
    // Each row sets what the read returns and what fileFacts returns afterwards. Any mismatch in
    // size, in time or in the file's presence should give Changed.
    const struct {
        const char* name;
        const char* path;
        host::FileHead head;
        std::optional<host::FileFacts> factsAfter;
        Outcome expected;
    } cases[] = {
        {"unchanged", "/roms/Game.nes", {romFacts, rom}, romFacts, Outcome::Hashed},
        {"fewer bytes than its size",
         "/roms/Game.nes",
         {romFacts, rom.first(600)},
         romFacts,
         Outcome::Changed},
        {"more bytes than its size",
         "/roms/Game.nes",
         {{600, 5, true}, rom},
         host::FileFacts{600, 5, true},
         Outcome::Changed},
        {"a new size after",
         "/roms/Game.nes",
         {romFacts, rom},
         host::FileFacts{1200, 5, true},
         Outcome::Changed},
        {"a new time after",
         "/roms/Game.nes",
         {romFacts, rom},
         host::FileFacts{1000, 6, true},
         Outcome::Changed},
        {"gone after", "/roms/Game.nes", {romFacts, rom}, std::nullopt, Outcome::Changed},
        {"an archive, unchanged", "/roms/Game.zip", {zipFacts, zip}, zipFacts, Outcome::Hashed},
        {"an archive, a new time after",
         "/roms/Game.zip",
         {zipFacts, zip},
         host::FileFacts{zip.size(), 7, true},
         Outcome::Changed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh file system per case, so askedCount starts at -1 and no state from one row leaks
        // into the next.
        ScriptedFiles files;
        files.head = c.head;
        files.factsAfter = c.factsAfter;
        const QString path = QString::fromUtf8(c.path);
        const RomScan scan = ScanRom(files, path, Rules);
        EXPECT_EQ(scan.outcome, c.expected);
        // The facts reported by the read are kept even when the scan ends as Changed.
        EXPECT_EQ(scan.facts, c.head.facts);
        // Archives are read up to host::MaxReadFileSize and plain ROMs up to MaxHashedRomSize,
        // each with one byte more.
        EXPECT_EQ(files.askedCount,
                  (Rules.isArchive(path) ? host::MaxReadFileSize : MaxHashedRomSize) + 1);
        if (c.expected == Outcome::Changed) {
            // Only the outcome and the read's facts survive. Hashes, head, inner names and detail
            // all stay empty.
            RomScan changed = Failed(Outcome::Changed, {});
            changed.facts = c.head.facts;
            EXPECT_EQ(scan, changed); // nothing of what was read is kept
        }
    }
}

// The real file system gives the same facts on a read as on a look after it, so a file that
// stays as it is hashes; a FIFO is unreadable and does not hold the scan.
TEST(ScanRom, ScansRealFiles) {
    // The temporary folder and everything written into it are removed when dir goes out of scope
    // at the end of the test.
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QByteArray rom = NesRom(40 * 1024);
    testing::WriteFile(folder + QStringLiteral("/Game.nes"), rom);
    testing::WriteFile(folder + QStringLiteral("/Game.7z"),
                       MakeArchive(ArchiveFormat::SevenZip, {{"Game.nes", rom}}));
    // The FIFO's name is encoded the way the native file system expects. ASSERT stops the test
    // here if the pipe can't be made.
    ASSERT_EQ(::mkfifo(host::EncodeFileName(folder + QStringLiteral("/Pipe.nes")), 0644), 0);
    host::NativeFileSystem files;
    for (const QString& name : {QStringLiteral("Game.nes"), QStringLiteral("Game.7z")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder + u'/' + name;
        const RomScan scan = ScanRom(files, path, Rules);
        EXPECT_EQ(scan.outcome, Outcome::Hashed);
        EXPECT_EQ(scan.hashes, HashRom(rom));
        // The scan's facts must equal a later fileFacts call, which is what lets an unchanged real
        // file hash.
        EXPECT_EQ(scan.facts, files.fileFacts(path));
        // A real file has a nonzero time, unlike the in-memory one.
        EXPECT_NE(scan.facts.modified, 0);
    }
    const RomScan pipe = ScanRom(files, folder + QStringLiteral("/Pipe.nes"), Rules);
    EXPECT_EQ(pipe.outcome, Outcome::Unreadable);
    EXPECT_FALSE(pipe.detail.isEmpty());
}

// With DATs, a headered ROM's whole bytes get a SHA-1 only when a DAT lists their CRC32 and
// size, in a plain file and inside an archive; a cached scan without it is made again once a DAT
// lists them.
TEST(ScanRom, HashesTheWholeHeaderedRomOnlyForADatThatListsIt) {
    const QByteArray rom = NesRom(40 * 1024);
    const RomHashes full = HashRom(rom);
    const QByteArray zip = MakeArchive(ArchiveFormat::Zip, {{"Game.nes", rom}});
    testing::MemoryFileSystem files;
    files.addFile(QStringLiteral("/roms/Game.nes"), rom);
    files.addFile(QStringLiteral("/roms/Game.zip"), zip);

    // Lists only the hashes of the ROM without its head, so no entry wants the whole file's SHA-1.
    DatIndex headerless;
    headerless.add({{DatRom{u"G"_s,
                            u"Game.nes"_s,
                            full.withoutHeader->size,
                            full.withoutHeader->crc32,
                            full.withoutHeader->sha1,
                            {}}},
                    std::nullopt});
    DatIndex headered;
    headered.add(
        {{DatRom{u"H"_s, u"Game.nes"_s, full.whole.size, full.whole.crc32, full.whole.sha1, {}}},
         std::nullopt});
    // Same CRC32 as the whole file but one byte larger and with no SHA-1. A matching CRC32 alone
    // must not call for the whole SHA-1.
    DatIndex sameCrcOtherSize;
    sameCrcOtherSize.add(
        {{DatRom{u"S"_s, u"x"_s, full.whole.size + 1, full.whole.crc32, {}, {}}}, std::nullopt});
    const struct {
        const char* name;
        const DatIndex* dats;
        bool wholeSha1;
    } cases[] = {
        {"headerless DAT", &headerless, false},
        {"headered DAT", &headered, true},
        {"a CRC32 of another size", &sameCrcOtherSize, false},
        {"no DATs given", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScanRules rules(QStringLiteral("*.nes;*.zip"), c.dats);
        for (const char* path : {"/roms/Game.nes", "/roms/Game.zip"}) {
            SCOPED_TRACE(path);
            const RomScan scan = ScanRom(files, QString::fromUtf8(path), rules);
            ASSERT_EQ(scan.outcome, Outcome::Hashed);
            EXPECT_EQ(scan.hashes.withoutHeader, full.withoutHeader);
            EXPECT_EQ(scan.hashes.whole.crc32, full.whole.crc32);
            EXPECT_EQ(scan.hashes.whole.sha1, c.wholeSha1 ? full.whole.sha1 : QByteArray());
            // A scan made under a set of rules never lacks a hash those same rules want.
            EXPECT_FALSE(rules.lacksWantedHash(scan));
            if (c.dats != nullptr) {
                // The name passed differs from the DAT's, yet the game is still found. With the
                // other-size DAT, no game is found at all.
                EXPECT_EQ(c.dats->identify(scan.hashes, u"Other.nes").game,
                          c.dats == &sameCrcOtherSize ? QString()
                          : c.dats == &headered       ? u"H"_s
                                                      : u"G"_s);
            }
        }
    }
    // A scan made for the headerless DAT lacks what the headered one wants, and only that.
    const RomScan lean = ScanRom(files, QStringLiteral("/roms/Game.nes"),
                                 ScanRules(QStringLiteral("*.nes"), &headerless));
    // The scan made for the headerless DAT has no whole SHA-1. That is lacking for the headered
    // DAT and for rules without DATs, but not for the other-size DAT.
    EXPECT_TRUE(ScanRules(QStringLiteral("*.nes"), &headered).lacksWantedHash(lean));
    EXPECT_FALSE(ScanRules(QStringLiteral("*.nes"), &sameCrcOtherSize).lacksWantedHash(lean));
    EXPECT_TRUE(ScanRules(QStringLiteral("*.nes")).lacksWantedHash(lean));
    // These 100 bytes lack the head NesRom writes and match no entry of the headered DAT, so
    // nothing is reported as lacking.
    RomScan plain = Hashed(QByteArray(100, 'x'), QByteArray(100, 'x'));
    EXPECT_FALSE(ScanRules(QStringLiteral("*.nes"), &headered).lacksWantedHash(plain));
}

TEST(RomScanText, SaysWhatTheScanFoundBesidesTheDatVerdict) {
    // The file's bytes don't affect the text. Only the scan's fields do, so a single byte is
    // enough.
    const QByteArray file = "x";
    const QByteArray rom = NesRom(100);
    RomScan hugeArchive = Scan(Outcome::TooLarge, file);
    hugeArchive.inArchive = true;
    // With six ROMs the text lists the first five and then an ellipsis, while the count still says
    // 6.
    const QStringList sixRoms = {QStringLiteral("a.nes"), QStringLiteral("b.nes"),
                                 QStringLiteral("c.nes"), QStringLiteral("d.nes"),
                                 QStringLiteral("e.nes"), QStringLiteral("f.nes")};
    // A plain ROM that hashed gives empty text. Name bytes that aren't valid UTF-8 show as U+FFFD,
    // while valid ones such as the two-byte "ä" decode as normal. The encrypted and too-costly
    // notes name no ROM, and the too-costly note states the unpack limit whatever romSize holds.
    const struct {
        const char* name;
        RomScan scan;
        QString text;
    } cases[] = {
        {"a plain ROM", Hashed(rom, rom), QString()},
        {"a ROM inside",
         Inside(Hashed(file, rom), {host::DecodeFileName("Roms/G\xC3\xA4me \xFF.nes")}),
         QStringLiteral("ROM inside: Roms/Gäme \uFFFD.nes")},
        {"three ROMs inside",
         ArchiveProblem(
             file, Problem::SeveralRoms,
             {QStringLiteral("a.nes"), QStringLiteral("b.nes"), QStringLiteral("c.nes")}),
         QStringLiteral("Holds 3 ROMs: a.nes, b.nes, c.nes")},
        {"six ROMs inside", ArchiveProblem(file, Problem::SeveralRoms, sixRoms),
         QStringLiteral("Holds 6 ROMs: a.nes, b.nes, c.nes, d.nes, e.nes, …")},
        {"damaged",
         ArchiveProblem(file, Problem::Damaged, {}, 0, QStringLiteral("Truncated ZIP file data")),
         QStringLiteral("Damaged archive: Truncated ZIP file data")},
        {"encrypted", ArchiveProblem(file, Problem::Encrypted, {QStringLiteral("a.nes")}),
         QStringLiteral("Encrypted: cannot be read")},
        {"a ROM inside over the limit",
         ArchiveProblem(file, Problem::TooLarge, {QStringLiteral("a.nes")}, MaxHashedRomSize + 1),
         QStringLiteral("ROM inside is larger than 16 MiB: not read")},
        {"no ROM inside", ArchiveProblem(file, Problem::NoRom, {}),
         QStringLiteral("No ROM inside")},
        {"a ROM behind too much to unpack",
         ArchiveProblem(file, Problem::TooCostly, {QStringLiteral("a.nes")}, 100),
         QStringLiteral("Too costly to read: reaching the ROM inside would unpack more than "
                        "32 MiB")},
        {"a plain file over the limit", Scan(Outcome::TooLarge, file, MaxHashedRomSize + 1),
         QStringLiteral("Larger than 16 MiB: not hashed")},
        {"an archive over the limit", hugeArchive, QStringLiteral("Larger than 64 MiB: not read")},
        {"unreadable", Failed(Outcome::Unreadable, QStringLiteral("Permission denied: /r/a.nes")),
         QStringLiteral("Cannot be read: Permission denied: /r/a.nes")},
        {"changed", Failed(Outcome::Changed, {}),
         QStringLiteral("Changed while it was read: not hashed yet")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row checks the exact string, so any change of wording or of limits must update
        // these texts too.
        EXPECT_EQ(RomScanText(c.scan), c.text);
    }
}

} // namespace
} // namespace vantro
