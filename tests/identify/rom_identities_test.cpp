// The check of a folder against the DATs: both DAT folders, the cache that spares the second
// start every read, archives read without DATs, a cache that cannot be trusted, the DAT index
// kept between checks, a check stopped or its owner destroyed while one of its reads is held
// open, and a relative folder read where it named when the check began.

#include "identify/rom_identities.h"

#include "host/native_file_system.h"
#include "identify/hash_cache.h"
#include "support/holding_file_system.h"
#include "support/memory_file_system.h"
#include "support/test_archives.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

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

/// A headerless XML DAT: a.nes by the bytes of InesRom('a'), b.nes by name only.
QByteArray TestDat() {
    const HashedBytes a = *HashRom(InesRom('a')).withoutHeader;
    return (u"<?xml version=\"1.0\"?>\n<datafile>\n"
            "<header><name>Test - Console</name></header>\n"
            "<game name=\"Example Quest (USA)\"><rom name=\"a.nes\" size=\""_s +
            QString::number(a.size) + u"\" crc=\""_s + Crc(a.crc32) + u"\" sha1=\""_s +
            Hex(a.sha1) +
            u"\"/></game>\n"
            "<game name=\"Other Quest (USA)\"><rom name=\"b.nes\" size=\"5\" "
            "crc=\"00000000\" sha1=\"0000000000000000000000000000000000000000\"/>"
            "</game>\n</datafile>\n"_s)
        .toUtf8();
}

class RomIdentitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.addFile(u"/roms/a.nes"_s, InesRom('a'));
        files.addFile(u"/roms/b.nes"_s, InesRom('b'));
        files.addFile(u"/roms/c.nes"_s, InesRom('c') + "longer");
        files.addFile(u"/data/dat/set.dat"_s, TestDat());
    }

    void TearDown() override { held.release(); }

    std::unique_ptr<RomIdentities> made() {
        return std::make_unique<RomIdentities>(held, places, [this](const QString& warning) {
            const std::lock_guard lock(warningsMutex);
            warnings << warning;
        });
    }
    /// Checks `folder` with `identities` until the check is over.
    void checkAll(RomIdentities& identities, const QString& folder = u"/roms"_s,
                  const QString& pattern = u"*.nes"_s) {
        identities.check(folder, files.listFiles(folder), pattern);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !identities.isChecking(); }, 10000));
    }
    /// One start of the program: a check of the folder, until it is over.
    std::unique_ptr<RomIdentities> checked(const QString& pattern = u"*.nes"_s) {
        auto identities = made();
        checkAll(*identities, u"/roms"_s, pattern);
        return identities;
    }
    std::optional<Identification::Verdict> verdict(const RomIdentities& identities,
                                                   const QString& folder, const QString& name) {
        const std::optional<RomIdentity> identity = identities.find(folder, name);
        if (!identity || !identity->identification)
            return std::nullopt;
        return identity->identification->verdict;
    }
    qsizetype readsOf(const QString& path, qsizetype since = 0) const {
        return files.readPaths().mid(since).count(path);
    }

    QStringList romReads(qsizetype since) const {
        QStringList reads = files.readPaths().mid(since);
        reads.removeIf([](const QString& path) { return !path.startsWith(u"/roms/"_s); });
        return reads;
    }

    MemoryFileSystem files;
    testing::HoldingFileSystem held{files}; ///< what the checks read through
    IdentityPlaces places{u"/data/dat"_s, u"/cache/Vantro/rom-hashes"_s};
    std::mutex warningsMutex;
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
        const std::optional<RomIdentity> identity =
            first->find(u"/roms"_s, QString::fromUtf16(rom.name));
        ASSERT_TRUE(identity);
        ASSERT_TRUE(identity->identification);
        EXPECT_EQ(identity->identification->verdict, rom.verdict);
        EXPECT_EQ(identity->identification->game, QString::fromUtf16(rom.game));
        EXPECT_EQ(identity->identification->system, rom.verdict == Identification::Verdict::NotInDat
                                                        ? QString()
                                                        : u"Test - Console"_s);
    }
    EXPECT_EQ(first->systems(), QStringList{u"Test - Console"_s});
    EXPECT_EQ(romReads(0).size(), 3);
    EXPECT_TRUE(files.content(places.cacheFile)) << "the hashes were not cached";
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();

    // The next start: same files, same sizes and times. Nothing of a ROM is read.
    const qsizetype before = files.readPaths().size();
    const auto second = checked();
    EXPECT_EQ(romReads(before), QStringList());
    for (const auto& rom : expected)
        EXPECT_EQ(second->find(u"/roms"_s, QString::fromUtf16(rom.name))->identification,
                  first->find(u"/roms"_s, QString::fromUtf16(rom.name))->identification);

    // A ROM that changed (here its size) is read again, and only that one.
    files.addFile(u"/roms/c.nes"_s, InesRom('a'));
    const qsizetype beforeChange = files.readPaths().size();
    const auto third = checked();
    EXPECT_EQ(romReads(beforeChange), QStringList({u"/roms/c.nes"_s}));
    EXPECT_EQ(third->find(u"/roms"_s, u"c.nes"_s)->identification->verdict,
              Identification::Verdict::Verified);
}

TEST_F(RomIdentitiesTest, ACacheThatCannotBeTrustedIsReadAgainAndRewritten) {
    files.makeFolder(u"/cache/Vantro"_s);
    for (const QByteArray& bad : {QByteArray("not a cache"), QByteArray(4096, '\xff')}) {
        files.addFile(places.cacheFile, bad);
        const qsizetype before = files.readPaths().size();
        const auto identities = checked();
        EXPECT_EQ(romReads(before).size(), 3);
        EXPECT_EQ(identities->find(u"/roms"_s, u"a.nes"_s)->identification->verdict,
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
    const std::optional<RomIdentity> archive = identities->find(u"/roms"_s, u"z.zip"_s);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->scan.innerName, u"inside/z.nes"_s);
    EXPECT_FALSE(archive->identification);
    EXPECT_FALSE(identities->find(u"/roms"_s, u"a.nes"_s));
}

TEST_F(RomIdentitiesTest, ADatThatDoesNotParseIsSkippedWithAWarningGivenOnce) {
    files.addFile(u"/roms/broken.dat"_s, "game (\n name \"unclosed\n");
    const auto identities = checked();
    EXPECT_TRUE(identities->hasDats()); // the other DAT still counts
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(u"/roms/broken.dat"_s)) << warnings[0].toStdString();

    // Checked again, also after another DAT changed: the broken one is not told of again.
    checkAll(*identities);
    files.addFile(u"/data/dat/more.dat"_s, "game ( name \"More\" rom ( name m.nes size 1 ) )\n");
    checkAll(*identities);
    EXPECT_EQ(identities->datIndexBuilds(), 2);
    EXPECT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
}

// The DAT index is kept between checks: a second check reads no DAT; a DAT that comes, changes
// (its size here) or goes is read again with the others.
TEST_F(RomIdentitiesTest, TheDatIndexIsBuiltAgainOnlyWhenADatFileChanges) {
    const QString dat = u"/data/dat/set.dat"_s;
    const auto identities = checked();
    EXPECT_EQ(readsOf(dat), 1);
    EXPECT_EQ(identities->datIndexBuilds(), 1);

    const qsizetype beforeSecond = files.readPaths().size();
    checkAll(*identities);
    EXPECT_EQ(readsOf(dat, beforeSecond), 0) << "the DAT was read again";
    EXPECT_EQ(identities->datIndexBuilds(), 1);
    EXPECT_EQ(verdict(*identities, u"/roms"_s, u"a.nes"_s), Identification::Verdict::Verified);

    // The DAT rewritten without its entries: read again, and a.nes no longer verified.
    files.addFile(dat, "game ( name \"Else\" rom ( name else.nes size 3 ) )\n");
    const qsizetype beforeChange = files.readPaths().size();
    checkAll(*identities);
    EXPECT_EQ(readsOf(dat, beforeChange), 1);
    EXPECT_EQ(identities->datIndexBuilds(), 2);
    EXPECT_EQ(verdict(*identities, u"/roms"_s, u"a.nes"_s), Identification::Verdict::NotInDat);
}

// With no DAT and a pattern that names no archive there is nothing to find: once a check has
// seen that, a listing of the same folder starts none (no thread, nothing read), until DATs may
// have changed.
TEST_F(RomIdentitiesTest, WithNothingToFindAListingStartsNoCheck) {
    files.removeFile(u"/data/dat/set.dat"_s);
    const auto identities = checked();
    EXPECT_FALSE(identities->hasDats());
    EXPECT_FALSE(files.content(places.cacheFile)) << "the cache was written with nothing read";
    const QStringList readsAfterFirst = files.readPaths();
    EXPECT_FALSE(readsAfterFirst.contains(places.cacheFile)) << "the cache was read";

    const int listingsBefore = files.listingsOf(u"/data/dat"_s);
    identities->check(u"/roms"_s, files.listFiles(u"/roms"_s), u"*.nes"_s);
    EXPECT_FALSE(identities->isChecking());
    EXPECT_EQ(files.listingsOf(u"/data/dat"_s), listingsBefore);
    EXPECT_EQ(files.readPaths(), readsAfterFirst);

    // A DAT that came: the next check, told so, looks and finds it.
    files.addFile(u"/data/dat/set.dat"_s, "game ( name \"A\" rom ( name a.nes size 1 ) )\n");
    identities->datsMayHaveChanged();
    checkAll(*identities);
    EXPECT_TRUE(identities->hasDats());
    EXPECT_EQ(verdict(*identities, u"/roms"_s, u"a.nes"_s),
              Identification::Verdict::DiffersFromDat);
}

// A check is stopped while one of its reads is held open: every call of the window's thread
// returns with the read still held, and the results are those of the folder as it is now.
TEST_F(RomIdentitiesTest, AStoppedCheckNeverHoldsTheWindowAndItsResultsNeverAnswer) {
    using Verdict = Identification::Verdict;
    const auto otherFolder = [this] {
        // Another folder whose a.nes is another ROM (c.nes's bytes): it differs from the DAT's
        // a.nes, where the folder left says Verified.
        files.addFile(u"/other/a.nes"_s, InesRom('c') + "longer");
    };
    struct Case {
        const char* name;
        std::function<void()> before; ///< changes the files once the first check is over
        QString heldPath;             ///< the read held open during the second check
        /// What the window's thread does while the read is held.
        std::function<void(std::unique_ptr<RomIdentities>&)> whileHeld;
        QString folder; ///< the folder whose results are looked at afterwards
        const char16_t* rom;
        std::optional<Verdict> expected;
    };
    const Case cases[] = {
        {"the same folder again",
         {},
         u"/roms/b.nes"_s,
         [this](auto& identities) {
             identities->check(u"/roms"_s, files.listFiles(u"/roms"_s), u"*.nes"_s);
         },
         u"/roms"_s,
         u"a.nes",
         Verdict::Verified},
        {"another folder", otherFolder, u"/roms/b.nes"_s,
         [this](auto& identities) {
             identities->check(u"/other"_s, files.listFiles(u"/other"_s), u"*.nes"_s);
             EXPECT_FALSE(identities->find(u"/roms"_s, u"a.nes"_s)) << "results of the folder left";
             EXPECT_FALSE(identities->find(u"/other"_s, u"a.nes"_s)) << "another folder's result";
         },
         u"/other"_s, u"a.nes", Verdict::DiffersFromDat},
        {"cancelled",
         {},
         u"/roms/b.nes"_s,
         [](auto& identities) {
             QSignalSpy finished(identities.get(), &RomIdentities::finished);
             identities->cancel();
             EXPECT_EQ(finished.size(), 1);
             EXPECT_FALSE(identities->isChecking());
         },
         u"/roms"_s,
         u"a.nes",
         Verdict::Verified},
        {"a DAT added",
         [this] {
             files.addFile(u"/data/dat/more.dat"_s,
                           "game ( name \"More\" rom ( name c.nes size 1 ) )\n");
         },
         u"/data/dat/more.dat"_s,
         [this](auto& identities) {
             identities->check(u"/roms"_s, files.listFiles(u"/roms"_s), u"*.nes"_s);
         },
         u"/roms"_s, u"c.nes", Verdict::DiffersFromDat},
        {"a ROM rewritten", [this] { files.addFile(u"/roms/c.nes"_s, InesRom('a')); },
         u"/roms/c.nes"_s,
         [this](auto& identities) {
             identities->check(u"/roms"_s, files.listFiles(u"/roms"_s), u"*.nes"_s);
         },
         u"/roms"_s, u"c.nes", Verdict::Verified},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SetUp();
        if (files.content(places.cacheFile))
            files.removeFile(places.cacheFile);
        auto identities = checked();
        ASSERT_EQ(verdict(*identities, u"/roms"_s, u"a.nes"_s), Verdict::Verified);
        if (test.before)
            test.before();
        // Without the cache every ROM is read again, so the held one is met.
        identities = made();
        files.removeFile(places.cacheFile);
        held.hold(test.heldPath);
        identities->check(u"/roms"_s, files.listFiles(u"/roms"_s), u"*.nes"_s);
        ASSERT_TRUE(held.waitUntilHolding()) << "the held read never came";
        test.whileHeld(identities);
        EXPECT_TRUE(held.holding()) << "the window's thread waited for the held read";
        held.release();
        if (!identities->isChecking())
            checkAll(*identities, test.folder);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !identities->isChecking(); }, 10000));
        EXPECT_EQ(verdict(*identities, test.folder, QString::fromUtf16(test.rom)), test.expected);
    }
}

// Its end is the one place that waits: destroyed while a read of its check is held open, the
// object goes only once the check has ended (it reads through `held`), and the check writes
// nothing.
TEST_F(RomIdentitiesTest, DestroyedWhileAReadIsHeldItWaitsForItsCheckWhichWritesNothing) {
    checked();
    files.removeFile(places.cacheFile);
    auto identities = made();
    held.hold(u"/roms/b.nes"_s);
    identities->check(u"/roms"_s, files.listFiles(u"/roms"_s), u"*.nes"_s);
    ASSERT_TRUE(held.waitUntilHolding()) << "the held read never came";
    const qsizetype writesBefore = files.writtenPaths().size();
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        released = true;
        held.release();
    });
    identities.reset();
    EXPECT_TRUE(released) << "the object went while its check still read through it";
    EXPECT_FALSE(held.holding());
    releaser.join();
    EXPECT_EQ(files.writtenPaths().size(), writesBefore) << "a stopped check wrote";
}

// A relative ROM folder is read where it named when the check was given, though the current
// folder changes (as a launch changes it) before the check reads it; the results answer for the
// folder as it was named.
TEST(RomIdentitiesFolder, ARelativeFolderIsReadWhereItNamedWhenTheCheckBegan) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = QDir::cleanPath(temp.path());
    host::NativeFileSystem native;
    native.makeFolder(root + u"/a/roms"_s);
    native.makeFolder(root + u"/b/roms"_s);
    native.makeFolder(root + u"/dat"_s);
    native.writeFile(root + u"/a/roms/a.nes"_s, InesRom('a'));
    native.writeFile(root + u"/b/roms/a.nes"_s, InesRom('b')); // another ROM of the same name
    native.writeFile(root + u"/dat/set.dat"_s, TestDat());
    const QString startFolder = native.currentFolder();
    struct BackToStart {
        host::NativeFileSystem& files;
        const QString& folder;
        ~BackToStart() { files.changeFolder(folder); }
    } backToStart{native, startFolder};

    testing::HoldingFileSystem held(native);
    RomIdentities identities(held, {root + u"/dat"_s, root + u"/cache/rom-hashes"_s},
                             [](const QString&) {});
    native.changeFolder(root + u"/a"_s);
    held.hold(root + u"/dat"_s); // the check's first read: the DAT folder's listing
    identities.check(u"roms"_s, native.listFiles(u"roms"_s), u"*.nes"_s);
    ASSERT_TRUE(held.waitUntilHolding()) << "the held listing never came";
    native.changeFolder(root + u"/b"_s);
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !identities.isChecking(); }, 10000));
    const std::optional<RomIdentity> identity = identities.find(u"roms"_s, u"a.nes"_s);
    ASSERT_TRUE(identity);
    ASSERT_TRUE(identity->identification);
    EXPECT_EQ(identity->identification->verdict, Identification::Verdict::Verified)
        << "the ROM of the folder the current folder moved to was read";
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
    EXPECT_EQ(
        again->find(u"/roms"_s, u"b.nes"_s)->identification,
        (Identification{
            Identification::Verdict::Verified, u"Headered Quest"_s, {}, {}, u"Headered Quest"_s}));
    // Cached with its whole SHA-1 now: the next start reads no ROM.
    const qsizetype after = files.readPaths().size();
    checked();
    EXPECT_EQ(romReads(after), QStringList());
}

} // namespace
} // namespace vantro
