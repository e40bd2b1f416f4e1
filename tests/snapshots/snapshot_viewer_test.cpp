// Showing a ROM's snapshot from a real folder of files: the order of the formats, the numbered
// series, letter case, unreadable files and missing folders.

#include "snapshots/snapshot_viewer.h"

#include "common/runtime_error.h"
#include "host/native_file_system.h"
#include "support/files.h"
#include "titles/custom_captions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace vantro {
using namespace Qt::StringLiterals;
namespace {

// A file with exactly this content counts as a picture. Any other content makes loadPicture throw
// InvalidPicture.
const QByteArray GoodPicture = "picture";

// A picture box that takes a file whose content is GoodPicture as a picture and any other as
// unreadable, and records every load (by name within `folder`) and every clearing.
class RecordingPictureBox final : public PictureBox {
public:
    // The folder prefix is cut from each recorded path, so the events read "load game.bmp" and not
    // the full path.
    explicit RecordingPictureBox(QString folder) : m_folder(std::move(folder)) {}

    QStringList events;
    // This starts as "previous", so a test can tell when ShowSnapshot neither loaded a picture nor
    // cleared one.
    QString shown = u"previous"_s; // the picture on screen; empty when none

    // The load is recorded before the file is read, so a failed load shows up in the events too.
    // shown only changes when the load succeeds.
    void loadPicture(const QString& path) override {
        const QString name = path.startsWith(m_folder) ? path.mid(m_folder.size()) : path;
        events << u"load "_s + name;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != GoodPicture)
            throw RuntimeError::withNumber(ErrorNumber::InvalidPicture);
        shown = name;
    }
    // Pack pictures go through the same check and recording as plain ones.
    void loadPackPicture(const QString& path, PackKind) override { loadPicture(path); }
    void clearPicture() override {
        events << u"clear"_s;
        shown.clear();
    }

private:
    QString m_folder;
};

// The tests use a real temporary folder and the native file system, so the file names, letter case
// and folder times are those of the disk.
class ShowSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u"/snaps/"_s;
        testing::MakeFolder(folder);
    }

    // Files get the good picture content unless the caller passes other content.
    void addFile(const QString& name, const QByteArray& content = GoodPicture) {
        testing::WriteFile(folder + name, content);
    }

    QTemporaryDir dir;
    QString folder;
    host::NativeFileSystem files;
};

TEST_F(ShowSnapshotTest, ChoosesTheFileByFormatNumberAndLetterCase) {
    struct Case {
        const char* what;
        QString name;
        std::int16_t number;
        QStringList good;    // readable pictures in the folder
        QStringList corrupt; // files that are not pictures
        QStringList events;
    };
    // Written names come first, in the order .bmp, .gif, .jpg, .png, and a load that fails moves
    // on to the next format. Number 7 looks for "game_07", number 1 looks for the plain name, and
    // a missing number does not fall back to the plain name. The name as given is tried first,
    // then the trimmed name. A name with no dot looks only for its .bmp, whatever the number. Only
    // when every written name fails are the emulator's "-n" names tried, in the same format order.
    // When nothing is found the picture is cleared, but a blank name neither loads nor clears
    // anything.
    const std::vector<Case> cases{
        {"every format: .bmp first",
         u"game.nes"_s,
         0,
         {u"game.bmp"_s, u"game.gif"_s, u"game.jpg"_s, u"game.png"_s},
         {},
         {u"load game.bmp"_s}},
        {"then .gif", u"game.nes"_s, 0, {u"game.gif"_s, u"game.jpg"_s}, {}, {u"load game.gif"_s}},
        {"only .jpg", u"game.nes"_s, 0, {u"game.jpg"_s, u"game.png"_s}, {}, {u"load game.jpg"_s}},
        {"only .png", u"game.nes"_s, 0, {u"game.png"_s, u"other.bmp"_s}, {}, {u"load game.png"_s}},
        {"none", u"game.nes"_s, 0, {u"other.bmp"_s, u"game.nes.bmp"_s}, {}, {u"clear"_s}},
        {"a corrupt .bmp falls through",
         u"game.nes"_s,
         0,
         {u"game.jpg"_s},
         {u"game.bmp"_s},
         {u"load game.bmp"_s, u"load game.jpg"_s}},
        {"nothing readable",
         u"game.nes"_s,
         0,
         {},
         {u"game.bmp"_s, u"game.gif"_s, u"game.jpg"_s, u"game.png"_s},
         {u"load game.bmp"_s, u"load game.gif"_s, u"load game.jpg"_s, u"load game.png"_s,
          u"clear"_s}},
        {"numbered",
         u"game.nes"_s,
         7,
         {u"game.bmp"_s, u"game_7.png"_s, u"game_07.png"_s},
         {},
         {u"load game_07.png"_s}},
        {"number 1 is the unnumbered picture",
         u"game.nes"_s,
         1,
         {u"game_01.bmp"_s, u"game.gif"_s},
         {},
         {u"load game.gif"_s}},
        {"a missing number does not fall back",
         u"game.nes"_s,
         3,
         {u"game.bmp"_s},
         {},
         {u"clear"_s}},
        {"only the last dot ends the base",
         u"Super.Game.nes"_s,
         0,
         {u"Super.bmp"_s, u"Super.Game.gif"_s},
         {},
         {u"load Super.Game.gif"_s}},
        {"letter case ignored", u"game.nes"_s, 0, {u"Game.BMP"_s}, {}, {u"load Game.BMP"_s}},
        {"an exact match wins",
         u"Game.nes"_s,
         0,
         {u"game.bmp"_s, u"Game.bmp"_s, u"GAME.bmp"_s},
         {},
         {u"load Game.bmp"_s}},
        {"spaces around the name", u"  game.nes "_s, 0, {u"game.png"_s}, {}, {u"load game.png"_s}},
        {"spaces that are part of the name",
         u"  game.nes"_s,
         0,
         {u"game.bmp"_s, u"  game.png"_s},
         {},
         {u"load   game.png"_s}},
        {"spaces: the name as given first, then trimmed",
         u" game.nes "_s,
         2,
         {u"game_02.gif"_s},
         {u" game_02.bmp"_s},
         {u"load  game_02.bmp"_s, u"load game_02.gif"_s}},
        {"spaces: no picture either way", u" game.nes"_s, 0, {u"other.bmp"_s}, {}, {u"clear"_s}},
        {"spaces and no dot", u"game "_s, 0, {u"game.bmp"_s}, {}, {u"load game.bmp"_s}},
        {"no dot: only its .bmp, without number",
         u"game"_s,
         5,
         {u"game.bmp"_s, u"game_05.bmp"_s, u"game.gif"_s},
         {},
         {u"load game.bmp"_s}},
        {"no dot and no .bmp", u"game"_s, 0, {u"game.gif"_s, u"game.png"_s}, {}, {u"clear"_s}},
        {"no dot and a corrupt .bmp",
         u"game"_s,
         0,
         {u"game.gif"_s},
         {u"game.bmp"_s},
         {u"load game.bmp"_s, u"clear"_s}},
        {"an empty name", u"   "_s, 0, {u".bmp"_s, u"_.bmp"_s, u"-0.bmp"_s}, {}, {}},

        // The emulator's own names, when the written names show nothing.
        {"emulator: picture 0", u"game.nes"_s, 0, {u"game-0.png"_s}, {}, {u"load game-0.png"_s}},
        {"emulator: picture 1 is its first too",
         u"game.nes"_s,
         1,
         {u"game-0.png"_s, u"game-1.png"_s},
         {},
         {u"load game-0.png"_s}},
        {"emulator: picture n is n - 1",
         u"game.nes"_s,
         2,
         {u"game-0.png"_s, u"game-1.png"_s, u"game-2.png"_s},
         {},
         {u"load game-1.png"_s}},
        {"emulator: picture 100",
         u"game.nes"_s,
         100,
         {u"game-99.png"_s},
         {},
         {u"load game-99.png"_s}},
        {"emulator: nothing beyond 100", u"game.nes"_s, 101, {u"game-100.png"_s}, {}, {u"clear"_s}},
        {"emulator: a missing number does not fall back",
         u"game.nes"_s,
         3,
         {u"game-0.png"_s, u"game-1.png"_s, u"game.bmp"_s},
         {},
         {u"clear"_s}},
        {"emulator: the formats in order",
         u"game.nes"_s,
         0,
         {u"game-0.png"_s, u"game-0.jpg"_s, u"game-0.gif"_s},
         {},
         {u"load game-0.gif"_s}},
        {"emulator: letter case ignored",
         u"game.nes"_s,
         2,
         {u"GAME-1.PNG"_s},
         {},
         {u"load GAME-1.PNG"_s}},
        {"emulator: an exact match wins",
         u"Game.nes"_s,
         0,
         {u"game-0.png"_s, u"Game-0.png"_s},
         {},
         {u"load Game-0.png"_s}},
        {"emulator: only the last dot ends the base",
         u"Super.Game.nes"_s,
         3,
         {u"Super-2.png"_s, u"Super.Game-2.png"_s},
         {},
         {u"load Super.Game-2.png"_s}},
        {"the written name in any format wins",
         u"game.nes"_s,
         0,
         {u"game-0.bmp"_s, u"game.png"_s},
         {},
         {u"load game.png"_s}},
        {"the written numbered name wins",
         u"game.nes"_s,
         2,
         {u"game-1.bmp"_s, u"game_02.jpg"_s},
         {},
         {u"load game_02.jpg"_s}},
        {"an unreadable written name falls through to the emulator's",
         u"game.nes"_s,
         0,
         {u"game-0.png"_s},
         {u"game.bmp"_s},
         {u"load game.bmp"_s, u"load game-0.png"_s}},
        {"emulator: nothing readable",
         u"game.nes"_s,
         0,
         {},
         {u"game-0.bmp"_s, u"game-0.png"_s},
         {u"load game-0.bmp"_s, u"load game-0.png"_s, u"clear"_s}},
        {"the trimmed written name wins over the emulator's for the name as given",
         u" game.nes "_s,
         0,
         {u" game-0.png"_s, u"game.jpg"_s},
         {},
         {u"load game.jpg"_s}},
        {"emulator: the name as given first, then trimmed",
         u" game.nes"_s,
         0,
         {u" game-0.png"_s, u"game-0.bmp"_s},
         {},
         {u"load  game-0.png"_s}},
        {"emulator: trimmed", u" game.nes "_s, 2, {u"game-1.gif"_s}, {}, {u"load game-1.gif"_s}},
        {"emulator: no dot, the whole name is the base",
         u"game"_s,
         2,
         {u"game-1.png"_s},
         {},
         {u"load game-1.png"_s}},
        {"no dot: its .bmp wins",
         u"game"_s,
         0,
         {u"game-0.bmp"_s, u"game.bmp"_s},
         {},
         {u"load game.bmp"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is rebuilt for each case, and a new index is made, so no file or cached
        // listing from an earlier case carries over.
        QDir(folder).removeRecursively();
        testing::MakeFolder(folder);
        for (const QString& name : c.good)
            addFile(name);
        for (const QString& name : c.corrupt)
            addFile(name, "not a picture");
        SnapshotFolderIndex index(files);
        RecordingPictureBox picture(folder);
        // The test passes a copy of the case's name, so it can check afterwards that ShowSnapshot
        // did not change the caller's string.
        QString name = c.name;

        ShowSnapshot(name, c.number, folder, index, picture);

        EXPECT_EQ(picture.events, c.events);
        EXPECT_EQ(name, c.name); // the caller's name is never changed
        // With no events, the previous picture must still be on screen. When the last event is a
        // clear, nothing may be shown. Otherwise the picture shown must be the last one loaded.
        if (c.events.isEmpty())
            EXPECT_EQ(picture.shown, u"previous"_s);
        else if (c.events.last() == u"clear"_s)
            EXPECT_TRUE(picture.shown.isEmpty());
        else
            EXPECT_EQ(u"load "_s + picture.shown, c.events.last());
    }
}

TEST_F(ShowSnapshotTest, TheTitleTablesFileNameStaysAsListed) {
    // The title view passes the table's own entry; it is the key of the file's stored title.
    for (const QString& snapshot : {u"Edge.png"_s, u"  Edge.png"_s}) {
        SCOPED_TRACE(snapshot.toStdString());
        QDir(folder).removeRecursively();
        testing::MakeFolder(folder);
        addFile(snapshot);
        auto table = std::make_unique<CustomCaptions>();
        (*table)[0] = {u"Edge"_s, u"  Edge.nes"_s};
        SnapshotFolderIndex index(files);
        RecordingPictureBox picture(folder);

        // The table's own FileName is passed in, and the next check shows that its leading spaces
        // are still there afterwards.
        ShowSnapshot((*table)[0].FileName, 0, folder, index, picture);

        EXPECT_EQ((*table)[0].FileName, u"  Edge.nes"_s);
        EXPECT_EQ(picture.shown, snapshot);
    }
}

// When the folder is missing, nothing is loaded and nothing is cleared, so the previous picture
// stays. This holds both for a name with a dot and for one without.
TEST_F(ShowSnapshotTest, AMissingFolderLeavesThePicture) {
    const QString missing = dir.path() + u"/nowhere/"_s;
    for (const QString& rom : {u"game.nes"_s, u"game"_s}) {
        SCOPED_TRACE(rom.toStdString());
        SnapshotFolderIndex index(files);
        RecordingPictureBox picture(missing);
        QString name = rom;
        ShowSnapshot(name, 0, missing, index, picture);
        EXPECT_TRUE(picture.events.isEmpty());
        EXPECT_EQ(picture.shown, u"previous"_s);
    }
}

TEST_F(ShowSnapshotTest, TheIndexSeesFilesAddedLater) {
    // The folder was last changed long ago, so adding a file surely changes its stamp even on
    // file systems whose times advance in coarse ticks.
    const timespec longAgo[2] = {{1'000'000, 0}, {1'000'000, 0}};
    // The folder's time is set far in the past, so that adding a file surely gives it a new stamp.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), longAgo, 0), 0);
    SnapshotFolderIndex index(files);
    RecordingPictureBox picture(folder);
    QString name = u"game.nes"_s;

    ShowSnapshot(name, 0, folder, index, picture);
    // The empty folder leaves nothing to show, so the picture is cleared.
    EXPECT_EQ(picture.events, QStringList{u"clear"_s});

    // "GAME.png" only matches without regard to case, so finding it needs the new listing that the
    // changed stamp brings.
    addFile(u"GAME.png"_s);
    ShowSnapshot(name, 0, folder, index, picture);
    EXPECT_EQ(picture.shown, u"GAME.png"_s);

    // .gif comes before .png, so the newly added "game.gif" takes the place of "GAME.png".
    addFile(u"game.gif"_s);
    ShowSnapshot(name, 0, folder, index, picture);
    EXPECT_EQ(picture.shown, u"game.gif"_s);
}

TEST_F(ShowSnapshotTest, APictureAddedWhileTheFolderStampStaysIsShownAtTheNextLook) {
    // Puts the folder's time back to one fixed value, as a file system whose times are coarse
    // or cached shows it after a picture is added.
    const auto holdStamp = [&] {
        // The folder's time is set back to the same fixed value after each change, so the stamp
        // never moves.
        const timespec fixed[2] = {{1'000'000, 0}, {1'000'000, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), fixed, 0) == 0;
    };
    addFile(u"game.bmp"_s, "not a picture");
    ASSERT_TRUE(holdStamp());
    // The stamp is taken once here, and each round asserts that it is unchanged, so every look
    // really runs with a stamp that has not moved.
    const qint64 stamp = files.folderStamp(folder);
    SnapshotFolderIndex index(files);
    RecordingPictureBox picture(folder);

    ShowSnapshot(u"game.nes"_s, 0, folder, index, picture);
    // The corrupt .bmp is tried and fails, so the picture is cleared.
    EXPECT_EQ(picture.events, (QStringList{u"load game.bmp"_s, u"clear"_s}));

    // Each added file must be shown at once, with no new listing to rely on. "game.jpg" comes
    // after the failing .bmp. "game.gif" then takes over, because .gif comes before .jpg.
    // "game_02.png" is asked for with number 2.
    for (const QString& added : {u"game.jpg"_s, u"game.gif"_s, u"game_02.png"_s}) {
        SCOPED_TRACE(added.toStdString());
        addFile(added);
        ASSERT_TRUE(holdStamp());
        ASSERT_EQ(files.folderStamp(folder), stamp);
        // Only the numbered file asks for picture 2. Every other round asks for picture 0.
        const std::int16_t number = added.contains(u'_') ? 2 : 0;
        ShowSnapshot(u"game.nes"_s, number, folder, index, picture);
        EXPECT_EQ(picture.shown, added);
    }
}

} // namespace
} // namespace vantro
