// The check of a folder against the DATs: both DAT folders, the cache that spares the second
// start every read, archives read without DATs, and a cache that cannot be trusted.

#include "identify/rom_identities.h"

#include "identify/hash_cache.h"
#include "support/memory_file_system.h"
#include "support/test_archives.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vantro {
using namespace Qt::StringLiterals;
namespace {

using testing::MemoryFileSystem;

QByteArray InesRom(char fill) {
    QByteArray rom("NES\x1a\x02\x01", 6);
    rom.append(10, '\0');
    rom.append(32 * 1024, fill);
    return rom;
}

QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex());
}

QString Crc(quint32 crc) {
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0'));
}

class RomIdentitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.addFile(u"/roms/a.nes"_s, InesRom('a'));
        files.addFile(u"/roms/b.nes"_s, InesRom('b'));
        files.addFile(u"/roms/c.nes"_s, InesRom('c') + "longer");
        // A headerless XML DAT in the DAT folder: a.nes by its bytes, b.nes by name only.
        const HashedBytes a = *HashRom(InesRom('a')).withoutHeader;
        files.addFile(u"/data/dat/set.dat"_s,
                      (u"<?xml version=\"1.0\"?>\n<datafile>\n"
                       "<game name=\"Example Quest (USA)\"><rom name=\"a.nes\" size=\""_s +
                       QString::number(a.size) + u"\" crc=\""_s + Crc(a.crc32) + u"\" sha1=\""_s +
                       Hex(a.sha1) +
                       u"\"/></game>\n"
                       "<game name=\"Other Quest (USA)\"><rom name=\"b.nes\" size=\"5\" "
                       "crc=\"00000000\" sha1=\"0000000000000000000000000000000000000000\"/>"
                       "</game>\n</datafile>\n"_s)
                          .toUtf8());
    }

    /// One start of the program: a check of the folder, until it is over.
    std::unique_ptr<RomIdentities> checked(const QString& pattern = u"*.nes"_s) {
        auto identities = std::make_unique<RomIdentities>(
            files, places, [this](const QString& warning) { warnings << warning; });
        identities->check(u"/roms"_s, files.listFiles(u"/roms"_s), pattern);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !identities->isChecking(); }, 10000));
        return identities;
    }

    QStringList romReads(qsizetype since) const {
        QStringList reads = files.readPaths().mid(since);
        reads.removeIf([](const QString& path) { return !path.startsWith(u"/roms/"_s); });
        return reads;
    }

    MemoryFileSystem files;
    IdentityPlaces places{u"/data/dat"_s, u"/cache/Vantro/rom-hashes"_s};
    QStringList warnings;
};

TEST_F(RomIdentitiesTest, IdentifiesEachRomAndASecondStartReadsNoRom) {
    const auto first = checked();
    ASSERT_TRUE(first->hasDats());
    const struct {
        const char16_t* name;
        Identification::Verdict verdict;
        const char16_t* game;
    } expected[] = {
        {u"a.nes", Identification::Verdict::Verified, u"Example Quest (USA)"},
        {u"b.nes", Identification::Verdict::DiffersFromDat, u"Other Quest (USA)"},
        {u"c.nes", Identification::Verdict::NotInDat, u""},
    };
    for (const auto& rom : expected) {
        SCOPED_TRACE(QString::fromUtf16(rom.name).toStdString());
        const std::optional<RomIdentity> identity = first->find(QString::fromUtf16(rom.name));
        ASSERT_TRUE(identity);
        ASSERT_TRUE(identity->identification);
        EXPECT_EQ(identity->identification->verdict, rom.verdict);
        EXPECT_EQ(identity->identification->game, QString::fromUtf16(rom.game));
    }
    EXPECT_EQ(romReads(0).size(), 3);
    EXPECT_TRUE(files.content(places.cacheFile)) << "the hashes were not cached";
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();

    // The next start: same files, same sizes and times. Nothing of a ROM is read.
    const qsizetype before = files.readPaths().size();
    const auto second = checked();
    EXPECT_EQ(romReads(before), QStringList());
    for (const auto& rom : expected)
        EXPECT_EQ(second->find(QString::fromUtf16(rom.name))->identification,
                  first->find(QString::fromUtf16(rom.name))->identification);

    // A ROM that changed (here its size) is read again, and only that one.
    files.addFile(u"/roms/c.nes"_s, InesRom('a'));
    const qsizetype beforeChange = files.readPaths().size();
    const auto third = checked();
    EXPECT_EQ(romReads(beforeChange), QStringList({u"/roms/c.nes"_s}));
    EXPECT_EQ(third->find(u"c.nes"_s)->identification->verdict, Identification::Verdict::Verified);
}

TEST_F(RomIdentitiesTest, ACacheThatCannotBeTrustedIsReadAgainAndRewritten) {
    files.makeFolder(u"/cache/Vantro"_s);
    for (const QByteArray& bad : {QByteArray("not a cache"), QByteArray(4096, '\xff')}) {
        files.addFile(places.cacheFile, bad);
        const qsizetype before = files.readPaths().size();
        const auto identities = checked();
        EXPECT_EQ(romReads(before).size(), 3);
        EXPECT_EQ(identities->find(u"a.nes"_s)->identification->verdict,
                  Identification::Verdict::Verified);
        EXPECT_EQ(HashCache::Deserialize(*files.content(places.cacheFile)).size(), 3);
    }
}

TEST_F(RomIdentitiesTest, WithoutDatsOnlyArchivesAreRead) {
    files.removeFile(u"/data/dat/set.dat"_s);
    files.addFile(u"/roms/z.zip"_s,
                  testing::MakeArchive(testing::ArchiveFormat::Zip,
                                       {{"inside/z.nes", InesRom('z')}, {"readme.txt", "hi"}}));
    const auto identities = checked(u"*.nes;*.zip"_s);
    EXPECT_FALSE(identities->hasDats());
    EXPECT_EQ(romReads(0), QStringList({u"/roms/z.zip"_s}));
    const std::optional<RomIdentity> archive = identities->find(u"z.zip"_s);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->scan.innerName, u"inside/z.nes"_s);
    EXPECT_FALSE(archive->identification);
    EXPECT_FALSE(identities->find(u"a.nes"_s));
}

TEST_F(RomIdentitiesTest, ADatThatDoesNotParseIsSkippedWithAWarning) {
    files.addFile(u"/roms/broken.dat"_s, "game (\n name \"unclosed\n");
    const auto identities = checked();
    EXPECT_TRUE(identities->hasDats()); // the other DAT still counts
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(u"/roms/broken.dat"_s)) << warnings[0].toStdString();
}

// A ROM cached without the SHA-1 of its whole bytes (no DAT listed their CRC32 and size) is read
// again once a headered DAT lists them, and only that ROM.
TEST_F(RomIdentitiesTest, ACachedRomIsReadAgainWhenAHeaderedDatWantsItsWholeSha1) {
    checked();
    const qsizetype before = files.readPaths().size();
    const HashedBytes b = HashRom(InesRom('b')).whole;
    files.addFile(u"/data/dat/headered.dat"_s,
                  "game ( name \"Headered Quest\" rom ( name b.nes size " +
                      QByteArray::number(b.size) + " crc " + Crc(b.crc32).toLatin1() + " sha1 " +
                      b.sha1.toHex() + " ) )\n");
    const auto again = checked();
    EXPECT_EQ(romReads(before), QStringList({u"/roms/b.nes"_s}));
    EXPECT_EQ(again->find(u"b.nes"_s)->identification,
              (Identification{Identification::Verdict::Verified, u"Headered Quest"_s, {}}));
    // Cached with its whole SHA-1 now: the next start reads no ROM.
    const qsizetype after = files.readPaths().size();
    checked();
    EXPECT_EQ(romReads(after), QStringList());
}

} // namespace
} // namespace vantro
