// Snapshot file names, the snapshot counter and the in-memory index of the snapshot folder.

#include "snapshots/snapshot_lookup.h"

#include "common/runtime_error.h"
#include "support/memory_file_system.h"

#include <gtest/gtest.h>

namespace vantro {
using namespace Qt::StringLiterals;
namespace {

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
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " button " + std::to_string(c.button));
        EXPECT_EQ(NextSnapshotNumber(c.current, c.button), c.expected);
    }
}

int ErrorOf(SnapshotFolderIndex& index, const QString& path) {
    try {
        index.resolve(path);
    } catch (const RuntimeError& error) {
        return error.number();
    }
    return 0;
}

TEST(SnapshotFolderIndex, FindsExactNamesFirstThenIgnoringCase) {
    testing::MemoryFileSystem files;
    files.addFiles(u"/snaps/"_s,
                   {u"Game.BMP"_s, u"game.gif"_s, u"GAME.gif"_s, u"Other.png"_s, u"οδος.jpg"_s});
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
    EXPECT_EQ(ErrorOf(index, u"/snaps/game.jpg"_s), ErrorNumber::FileNotFound);
    EXPECT_EQ(ErrorOf(index, u"/missing/game.bmp"_s), ErrorNumber::PathNotFound);
}

TEST(SnapshotFolderIndex, ListsAFolderAgainOnlyWhenItOrItsStampChanges) {
    testing::MemoryFileSystem files;
    files.addFile(u"/a/one.bmp"_s);
    files.addFile(u"/b/two.bmp"_s);
    SnapshotFolderIndex index(files);

    for (int i = 0; i < 50; ++i) {
        index.resolve(u"/a/one.bmp"_s);
        EXPECT_EQ(ErrorOf(index, u"/a/two.bmp"_s), ErrorNumber::FileNotFound);
    }
    EXPECT_EQ(files.listingsOf(u"/a/"_s), 1);

    // A file added while the stamp stays the same is found by its exact name without a listing.
    files.addFile(u"/a/new.png"_s);
    EXPECT_EQ(index.resolve(u"/a/new.png"_s), u"/a/new.png"_s);
    EXPECT_EQ(files.listingsOf(u"/a/"_s), 1);
    files.setStamp(u"/a/"_s, 2);
    EXPECT_EQ(index.resolve(u"/a/NEW.png"_s), u"/a/new.png"_s);
    EXPECT_EQ(files.listingsOf(u"/a/"_s), 2);

    EXPECT_EQ(index.resolve(u"/b/two.bmp"_s), u"/b/two.bmp"_s);
    EXPECT_EQ(index.resolve(u"/a/one.bmp"_s), u"/a/one.bmp"_s);
    EXPECT_EQ(files.listingsOf(u"/a/"_s), 3);
    EXPECT_EQ(files.listingsOf(u"/b/"_s), 1);

    // A folder that disappears and comes back is read again.
    files.removeFolder(u"/a/"_s);
    EXPECT_EQ(ErrorOf(index, u"/a/one.bmp"_s), ErrorNumber::PathNotFound);
    files.addFiles(u"/a/"_s, {u"one.bmp"_s, u"new.png"_s});
    files.setStamp(u"/a/"_s, 2);
    EXPECT_EQ(index.resolve(u"/a/one.bmp"_s), u"/a/one.bmp"_s);
    EXPECT_EQ(files.listingsOf(u"/a/"_s), 4);
}

TEST(SnapshotFolderIndex, ProbesOnlyNamesTheListingDoesNotHoldExactly) {
    testing::MemoryFileSystem files;
    files.addFiles(u"/s/"_s, {u"Game.png"_s, u"OLD.png"_s});
    SnapshotFolderIndex index(files);

    EXPECT_EQ(index.resolve(u"/s/Game.png"_s), u"/s/Game.png"_s);
    EXPECT_EQ(files.probes(), 0);
    EXPECT_EQ(ErrorOf(index, u"/s/Game.bmp"_s), ErrorNumber::FileNotFound);
    EXPECT_EQ(files.probes(), 1);

    // Added since the listing, the stamp unchanged: the exact name wins over a listed name in
    // other letters, as it would in a new listing.
    files.addFiles(u"/s/"_s, {u"old.png"_s, u"Game.bmp"_s});
    EXPECT_EQ(index.resolve(u"/s/old.png"_s), u"/s/old.png"_s);
    EXPECT_EQ(index.resolve(u"/s/Old.png"_s), u"/s/OLD.png"_s);
    EXPECT_EQ(index.resolve(u"/s/Game.bmp"_s), u"/s/Game.bmp"_s);
    EXPECT_EQ(files.listingsOf(u"/s/"_s), 1);
}

} // namespace
} // namespace vantro
