// Snapshot file names, the snapshot counter and the in-memory index of the snapshot folder.

#include "snapshots/snapshot_lookup.h"

#include "common/runtime_error.h"

#include <QMap>

#include <gtest/gtest.h>

namespace vantro {
using namespace Qt::StringLiterals;
namespace {

// The base is the name up to its last dot, whatever the extension's letter case. Numbers 0 and 1
// give the plain name, and from 2 on the number follows an underscore with at least two digits, so
// "Super.Game.nes" with 7 gives "Super.Game_07.bmp". A name with no dot, or an empty name, gives
// no result.
TEST(SnapshotFileName, JoinsBaseSuffixAndExtension) {
    struct Case {
        QString name;
        std::int16_t number;
        QString extension;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {u"game.nes"_s, 0, u".bmp"_s, u"game.bmp"_s},
        {u"game.nes"_s, 1, u".gif"_s, u"game.gif"_s},
        {u"game.nes"_s, 2, u".jpg"_s, u"game_02.jpg"_s},
        {u"game.nes"_s, 10, u".png"_s, u"game_10.png"_s},
        {u"game.nes"_s, 100, u".bmp"_s, u"game_100.bmp"_s},
        {u"Super.Game.nes"_s, 7, u".bmp"_s, u"Super.Game_07.bmp"_s},
        {u"Game (U) [!].NES"_s, 0, u".bmp"_s, u"Game (U) [!].bmp"_s},
        {u"game."_s, 0, u".bmp"_s, u"game.bmp"_s},
        {u"game"_s, 0, u".bmp"_s, std::nullopt},
        {QString(), 3, u".bmp"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + std::to_string(c.number));
        EXPECT_EQ(SnapshotFileName(c.name, c.number, c.extension), c.expected);
    }
}

// Picture n maps to the file numbered n - 1, except that 0 and 1 both give -0. Only 0 to 100 are
// accepted, so 11 gives "game-10.png" while 101 and -1 give nothing. Unlike SnapshotFileName, a
// name with no dot uses the whole name as its base.
TEST(EmulatorSnapshotFileName, NumbersFromZeroForPicturesOneToHundred) {
    struct Case {
        QString name;
        std::int16_t number;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {u"game.nes"_s, 0, u"game-0.png"_s},    {u"game.nes"_s, 1, u"game-0.png"_s},
        {u"game.nes"_s, 2, u"game-1.png"_s},    {u"game.nes"_s, 11, u"game-10.png"_s},
        {u"game.nes"_s, 100, u"game-99.png"_s}, {u"game.nes"_s, 101, std::nullopt},
        {u"game.nes"_s, -1, std::nullopt},      {u"Super.Game.nes"_s, 3, u"Super.Game-2.png"_s},
        {u"game"_s, 2, u"game-1.png"_s}, // no extension: the whole name is the base
        {u"game."_s, 0, u"game-0.png"_s},       {QString(), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + std::to_string(c.number));
        EXPECT_EQ(EmulatorSnapshotFileName(c.name, c.number, u".png"), c.expected);
    }
}

// Button 1 counts up and wraps from 99 to 0. Button 2 counts down and stops at 0. Any other button
// leaves the number as it is.
TEST(SnapshotNumber, StepsByMouseButton) {
    struct Case {
        std::int16_t current;
        int button;
        std::int16_t expected;
    };
    const std::vector<Case> cases{
        {0, 1, 1}, {5, 1, 6}, {98, 1, 99}, {99, 1, 0},  // left: up, wraps after 99
        {0, 2, 0}, {1, 2, 0}, {6, 2, 5},   {99, 2, 98}, // right: down, stops at 0
        {5, 0, 5}, {5, 3, 5}, {5, 4, 5},                // others: unchanged
    };
    // The trace line names the starting number and the button, so that a failure shows which case
    // broke.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " button " + std::to_string(c.button));
        EXPECT_EQ(NextSnapshotNumber(c.current, c.button), c.expected);
    }
}

// A file system of named folders in memory that counts how often each folder is listed.
class CountingFileSystem final : public host::FileSystem {
public:
    QMap<QString, QStringList> folders; // folder -> names
    // A folder's stamp is 0 until a test sets one, so the stamp only changes when the test changes
    // it.
    QMap<QString, qint64> stamps;
    // This counts every listFiles call for a folder, including calls for a folder that does not
    // exist, because the count rises before the check.
    QMap<QString, int> listings;
    int probes = 0; // exists() calls

    QString currentFolder() override { return u"/"_s; }
    void changeDrive(const QString&) override {}
    void changeFolder(const QString&) override {}
    // An unknown folder throws PathNotFound, the error that the index's resolve is expected to
    // pass on.
    host::NameList listFiles(const QString& folder) override {
        ++listings[folder];
        if (!folders.contains(folder))
            throw RuntimeError::withNumber(ErrorNumber::PathNotFound);
        return folders.value(folder);
    }
    host::NameList listFolders(const QString&, bool) override { return {}; }
    // The path is split after its last '/', and the slash stays in the folder key. The name is
    // then looked up in that folder's list by exact comparison, so letter case matters.
    bool exists(const QString& path) override {
        ++probes;
        const qsizetype slash = path.lastIndexOf(u'/') + 1;
        return folders.value(path.left(slash)).contains(path.mid(slash));
    }
    // A missing folder gives -1. Any listed folder gives its stamp, or 0 if none was set.
    qint64 folderStamp(const QString& folder) override {
        return folders.contains(folder) ? stamps.value(folder) : -1;
    }
    // These members do nothing and return empty values.
    QByteArray readFile(const QString&) override { return {}; }
    std::optional<host::FileFacts> fileFacts(const QString&) override { return std::nullopt; }
    host::FileHead readFileHead(const QString&, qsizetype) override { return {}; }
    void writeFile(const QString&, const QByteArray&) override {}
};

// Returns 0 when resolve succeeds and the error's number when it throws, so that the tests can
// compare error numbers directly.
int ErrorOf(SnapshotFolderIndex& index, const QString& path) {
    try {
        index.resolve(path);
    } catch (const RuntimeError& error) {
        return error.number();
    }
    return 0;
}

// An exact name wins when there is one. "Game.Gif" has no exact match but matches both "game.gif"
// and "GAME.gif" without regard to case, and "GAME.gif" is taken because 'G' comes before 'g' in
// code-unit order. The Greek case only matches through full case folding, which treats the capital
// sigma and the final sigma as the same letter.
TEST(SnapshotFolderIndex, FindsExactNamesFirstThenIgnoringCase) {
    CountingFileSystem files;
    files.folders[u"/snaps/"_s] = {u"Game.BMP"_s, u"game.gif"_s, u"GAME.gif"_s, u"Other.png"_s,
                                   u"οδος.jpg"_s};
    SnapshotFolderIndex index(files);
    struct Case {
        QString path;
        QString expected;
    };
    const std::vector<Case> cases{
        {u"/snaps/game.bmp"_s, u"/snaps/Game.BMP"_s},
        {u"/snaps/GAME.gif"_s, u"/snaps/GAME.gif"_s},
        {u"/snaps/game.gif"_s, u"/snaps/game.gif"_s},
        {u"/snaps/Game.Gif"_s, u"/snaps/GAME.gif"_s}, // of two, the first in code-unit order
        {u"/snaps/other.PNG"_s, u"/snaps/Other.png"_s},
        {u"/snaps/ΟΔΟΣ.JPG"_s, u"/snaps/οδος.jpg"_s}, // case folding: final sigma
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(index.resolve(c.path), c.expected);
    }
    // A name that is absent in every letter case gives FileNotFound. A folder that cannot be
    // listed gives PathNotFound.
    EXPECT_EQ(ErrorOf(index, u"/snaps/game.jpg"_s), ErrorNumber::FileNotFound);
    EXPECT_EQ(ErrorOf(index, u"/missing/game.bmp"_s), ErrorNumber::PathNotFound);
}

TEST(SnapshotFolderIndex, ListsAFolderAgainOnlyWhenItOrItsStampChanges) {
    CountingFileSystem files;
    files.folders[u"/a/"_s] = {u"one.bmp"_s};
    files.folders[u"/b/"_s] = {u"two.bmp"_s};
    SnapshotFolderIndex index(files);

    // Fifty rounds of hits and misses in the same folder, with the same stamp, still make only one
    // listing.
    for (int i = 0; i < 50; ++i) {
        index.resolve(u"/a/one.bmp"_s);
        EXPECT_EQ(ErrorOf(index, u"/a/two.bmp"_s), ErrorNumber::FileNotFound);
    }
    EXPECT_EQ(files.listings[u"/a/"_s], 1);

    // A file added while the stamp stays the same is found by its exact name without a listing.
    files.folders[u"/a/"_s] << u"new.png"_s;
    // The added name is not in the cached listing, but it matches exactly, so it is found without
    // a new listing.
    EXPECT_EQ(index.resolve(u"/a/new.png"_s), u"/a/new.png"_s);
    EXPECT_EQ(files.listings[u"/a/"_s], 1);
    files.stamps[u"/a/"_s] = 2;
    // "NEW.png" only matches without regard to case. It is found once the stamp has changed and
    // brought a second listing.
    EXPECT_EQ(index.resolve(u"/a/NEW.png"_s), u"/a/new.png"_s);
    EXPECT_EQ(files.listings[u"/a/"_s], 2);

    EXPECT_EQ(index.resolve(u"/b/two.bmp"_s), u"/b/two.bmp"_s);
    EXPECT_EQ(index.resolve(u"/a/one.bmp"_s), u"/a/one.bmp"_s);
    // Looking in /b/ in between makes the next look in /a/ list that folder a third time, even
    // though its stamp did not change.
    EXPECT_EQ(files.listings[u"/a/"_s], 3);
    EXPECT_EQ(files.listings[u"/b/"_s], 1);

    // A folder that disappears and comes back is read again.
    const QStringList names = files.folders.take(u"/a/"_s);
    // Once the folder is gone, resolving gives PathNotFound. When the folder comes back, it is
    // listed again and its count rises by one across the two calls.
    EXPECT_EQ(ErrorOf(index, u"/a/one.bmp"_s), ErrorNumber::PathNotFound);
    files.folders[u"/a/"_s] = names;
    EXPECT_EQ(index.resolve(u"/a/one.bmp"_s), u"/a/one.bmp"_s);
    EXPECT_EQ(files.listings[u"/a/"_s], 4);
}

TEST(SnapshotFolderIndex, ProbesOnlyNamesTheListingDoesNotHoldExactly) {
    CountingFileSystem files;
    files.folders[u"/s/"_s] = {u"Game.png"_s, u"OLD.png"_s};
    SnapshotFolderIndex index(files);

    // A name that the listing holds exactly needs no exists() probe.
    EXPECT_EQ(index.resolve(u"/s/Game.png"_s), u"/s/Game.png"_s);
    EXPECT_EQ(files.probes, 0);
    // A name that the listing does not hold exactly costs one probe, and then gives FileNotFound.
    EXPECT_EQ(ErrorOf(index, u"/s/Game.bmp"_s), ErrorNumber::FileNotFound);
    EXPECT_EQ(files.probes, 1);

    // Added since the listing, the stamp unchanged: the exact name wins over a listed name in
    // other letters, as it would in a new listing.
    files.folders[u"/s/"_s] << u"old.png"_s << u"Game.bmp"_s;
    // Each of the three names is resolved with the listing count still at one. "old.png" is found
    // by its probe. "Old.png" has no exact file, so it matches "OLD.png" from the old listing
    // without regard to case. "Game.bmp" is found by its probe.
    EXPECT_EQ(index.resolve(u"/s/old.png"_s), u"/s/old.png"_s);
    EXPECT_EQ(index.resolve(u"/s/Old.png"_s), u"/s/OLD.png"_s);
    EXPECT_EQ(index.resolve(u"/s/Game.bmp"_s), u"/s/Game.bmp"_s);
    EXPECT_EQ(files.listings[u"/s/"_s], 1);
}

} // namespace
} // namespace vantro
