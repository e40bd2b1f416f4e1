/*
 * Checks the cache of ROM scans kept by path. A scan is found again only for the exact path text
 * and file facts it was stored with, its written bytes load back to an equal cache, and only some
 * outcomes are stored. The builders below make one scan of each kept outcome with awkward values
 * that must all come back unchanged. changed() tells whether the cache differs from what it was
 * loaded from, so an unchanged one need not be written.
 */
#include "identify/hash_cache.h"

#include "host/file_names.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

namespace vantro {
namespace {

using Outcome = RomScan::Outcome;
using Problem = ArchiveRom::Problem;

// A path that is not UTF-8 (Latin-1 "été"): its text carries lone surrogates.
const QString OddPath = host::DecodeFileName("/roms/\xE9t\xE9 (E).nes");

// The bytes start like the ROMs of the hashing tests, then filler up to size, so size must be at
// least 16 for first(16); romSize equals the file's size.
RomScan HashedRom(qint64 size, qint64 modified) {
    RomScan scan;
    scan.outcome = Outcome::Hashed;
    scan.facts = {size, modified, true};
    const QByteArray rom = QByteArray("NES\x1A\x02\x01") + QByteArray(size - 6, 'r');
    scan.hashes = HashRom(rom);
    scan.head = rom.first(16);
    scan.romSize = size;
    return scan;
}

RomScan ArchiveScan() {
    // facts.size becomes the archive's while romSize stays the inner ROM's 5000, so a round trip
    // must keep the two apart; the time needs all 64 bits.
    RomScan scan = HashedRom(5000, 1'700'000'000'123'456'789);
    scan.facts.size = 1234; // the archive's
    scan.inArchive = true;
    scan.innerName = host::DecodeFileName("Roms/G\xC3\xA4me \x84.nes");
    scan.innerRoms = {scan.innerName};
    return scan;
}

// Kept though it has no hashes: a negative time, an empty inner name and a non-ASCII detail must
// all come back.
RomScan SeveralRoms() {
    RomScan scan;
    scan.outcome = Outcome::ArchiveProblem;
    scan.facts = {777, -5, true};
    scan.inArchive = true;
    scan.innerRoms = {QStringLiteral("a.nes"), QStringLiteral("b.nes"), QString()};
    scan.archiveProblem = Problem::SeveralRoms;
    scan.detail = QStringLiteral("détail ☃");
    return scan;
}

// One byte over MaxHashedRomSize, so no hashes, and a head of four bytes rather than 16.
RomScan TooLarge() {
    RomScan scan;
    scan.outcome = Outcome::TooLarge;
    scan.facts = {MaxHashedRomSize + 1, 42, true};
    scan.head = "NES\x1A";
    scan.romSize = MaxHashedRomSize + 1;
    return scan;
}

struct Stored {
    QString path;
    RomScan scan;
};

std::vector<Stored> EveryKind() {
    return {{OddPath, HashedRom(40976, 1'000'000'001)},
            {QStringLiteral("/roms/Pack.zip"), ArchiveScan()},
            {QStringLiteral("/roms/Several.7z"), SeveralRoms()},
            {QStringLiteral("/roms/Big.nes"), TooLarge()}};
}

HashCache CacheOf(const std::vector<Stored>& stored) {
    HashCache cache;
    for (const Stored& s : stored)
        cache.store(s.path, s.scan);
    return cache;
}

// Loaded, each path with its facts gives back an equal scan, the cache is unchanged, and writing
// it again gives the same bytes.
TEST(HashCache, GivesBackEveryKindOfScanFromItsFile) {
    const std::vector<Stored> stored = EveryKind();
    const QByteArray file = CacheOf(stored).serialize();
    const HashCache loaded = HashCache::Deserialize(file);
    EXPECT_EQ(loaded.size(), qsizetype(stored.size()));
    for (const Stored& s : stored) {
        SCOPED_TRACE(host::DisplayFileName(s.path).toStdString());
        EXPECT_EQ(loaded.find(s.path, s.scan.facts), s.scan);
    }
    EXPECT_FALSE(loaded.changed());
    EXPECT_EQ(loaded.serialize(), file);
}

// Size and time must both match, and paths compare as exact text: the UTF-8 spelling of OddPath's
// name and an upper-case copy both miss.
TEST(HashCache, FindsAScanOnlyForTheSamePathAndFacts) {
    const RomScan scan = HashedRom(40976, 1'000'000'001);
    HashCache cache;
    cache.store(OddPath, scan);
    const struct {
        const char* name;
        QString path;
        host::FileFacts facts;
        bool found;
    } cases[] = {
        {"the same", OddPath, scan.facts, true},
        {"another size", OddPath, {40977, 1'000'000'001, true}, false},
        {"another time", OddPath, {40976, 1'000'000'002, true}, false},
        {"the same name in UTF-8", QStringLiteral("/roms/été (E).nes"), scan.facts, false},
        {"another letter case", OddPath.toUpper(), scan.facts, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cache.find(c.path, c.facts).has_value(), c.found);
    }
}

TEST(HashCache, KeepsOnlyScansWorthKeepingAndKnowsWhenItChanged) {
    RomScan unreadable;
    unreadable.outcome = Outcome::Unreadable;
    unreadable.detail = QStringLiteral("Permission denied");
    RomScan changedWhileRead;
    changedWhileRead.outcome = Outcome::Changed;

    // Unreadable and Changed scans are not stored, and trying does not mark the cache changed.
    HashCache cache;
    cache.store(QStringLiteral("/roms/a.nes"), unreadable);
    cache.store(QStringLiteral("/roms/b.nes"), changedWhileRead);
    EXPECT_EQ(cache.size(), 0);
    EXPECT_FALSE(cache.changed());

    HashCache loaded = HashCache::Deserialize(CacheOf(EveryKind()).serialize());
    // Storing an equal scan, and keeping every stored path plus one never stored, change nothing.
    loaded.store(QStringLiteral("/roms/Big.nes"), TooLarge()); // the same again
    loaded.keepOnly({OddPath, QStringLiteral("/roms/Pack.zip"), QStringLiteral("/roms/Big.nes"),
                     QStringLiteral("/roms/Several.7z"), QStringLiteral("/roms/new.nes")});
    EXPECT_FALSE(loaded.changed());

    // A copy of loaded starts unchanged; replacing a scan marks a change, and the old facts no
    // longer find it.
    HashCache stored = loaded;
    stored.store(QStringLiteral("/roms/Big.nes"), HashedRom(100, 43));
    EXPECT_TRUE(stored.changed());
    EXPECT_EQ(stored.find(QStringLiteral("/roms/Big.nes"), TooLarge().facts), std::nullopt);

    HashCache dropped = loaded;
    dropped.keepOnly({OddPath});
    EXPECT_TRUE(dropped.changed());
    EXPECT_EQ(dropped.size(), 1);
}

// The file with its header made again for `body`: a right checksum over whatever the body holds.
QByteArray WithBody(const QByteArray& file, const QByteArray& body, quint32 version = 1) {
    QByteArray header = file.first(16);
    // Bytes 8 to 11 hold the version and 12 to 15 the CRC-32 of the body, both little-endian; the
    // first 8 stay as they are.
    qToLittleEndian<quint32>(version, header.data() + 8);
    qToLittleEndian<quint32>(
        quint32(crc32_z(0, reinterpret_cast<const Bytef*>(body.data()), z_size_t(body.size()))),
        header.data() + 12);
    return header + body;
}

TEST(HashCache, TrustsNothingInBytesThatAreNotAWholeCacheOfItsVersion) {
    const QByteArray file = CacheOf(EveryKind()).serialize();
    const QByteArray body = file.sliced(16);
    // One entry: its count, then its path (the count of units and the units), then the facts
    // (17 bytes), then the outcome.
    const QByteArray one = CacheOf({{QStringLiteral("/a.nes"), HashedRom(100, 1)}}).serialize();
    const QByteArray oneBody = one.sliced(16);
    // "/a.nes" is six UTF-16 units of two bytes: 4 + 4 + 12 + 17 gives 37, the outcome's offset.
    const qsizetype outcomeAt = 4 + 4 + 2 * 6 + 17;
    QByteArray notKept = oneBody;
    notKept[outcomeAt] = char(Outcome::Changed);
    QByteArray countTooLarge = oneBody;
    countTooLarge[0] = 2;
    QByteArray pathPastTheEnd = oneBody;
    // A path of 127 units, 254 bytes, runs past the end of the body.
    pathPastTheEnd[4] = 127;
    QByteArray twiceTheSamePath = oneBody + oneBody.sliced(4);
    twiceTheSamePath[0] = 2;
    const QByteArray two = CacheOf({{QStringLiteral("/a.nes"), HashedRom(100, 1)},
                                    {QStringLiteral("/b.nes"), HashedRom(100, 1)}})
                               .serialize();
    // Both entries have equal size, as their paths have equal length and their scans are equal;
    // outOfOrder keeps the count and swaps them.
    const qsizetype entrySize = (two.size() - 16 - 4) / 2;
    const QByteArray outOfOrder =
        two.sliced(16, 4) + two.sliced(16 + 4 + entrySize) + two.sliced(16 + 4, entrySize);

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"foreign", QByteArray("PK\x05\x06") + QByteArray(18, '\0')},
        {"the magic alone", file.first(8)},
        {"another version", WithBody(file, body, 2)},
        {"a wrong checksum", file.first(12) + QByteArray(4, '\0') + body},
        {"a byte more", WithBody(file, body + '\0')},
        {"an outcome that is not kept", WithBody(one, notKept)},
        {"more entries than there are", WithBody(one, countTooLarge)},
        {"a path longer than the file", WithBody(one, pathPastTheEnd)},
        {"two entries for one path", WithBody(one, twiceTheSamePath)},
        {"entries out of order", WithBody(two, outOfOrder)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HashCache cache = HashCache::Deserialize(c.bytes);
        // A rejected file gives an empty cache that reports changed, so it is written again.
        EXPECT_EQ(cache.size(), 0);
        EXPECT_TRUE(cache.changed());
    }
    // Cut anywhere, or any bit flipped: nothing of it is taken.
    int taken = 0;
    // Every proper prefix, the empty one included, and a flip of bit 0x10 at each byte in turn
    // must load no entry.
    for (qsizetype size = 0; size < file.size(); ++size)
        taken += HashCache::Deserialize(file.first(size)).size() > 0;
    for (qsizetype at = 0; at < file.size(); ++at) {
        QByteArray flipped = file;
        flipped[at] = char(flipped[at] ^ 0x10);
        taken += HashCache::Deserialize(flipped).size() > 0;
    }
    EXPECT_EQ(taken, 0);
    // No file yet: an empty cache that has nothing to write.
    EXPECT_FALSE(HashCache::Deserialize({}).changed());
    // Untouched bodies under WithBody load fully, so the rejections above come from the damage,
    // not the rebuilt header.
    EXPECT_EQ(HashCache::Deserialize(WithBody(one, oneBody)).size(), 1);
    EXPECT_EQ(HashCache::Deserialize(WithBody(two, two.sliced(16))).size(), 2);
}

} // namespace
} // namespace vantro
