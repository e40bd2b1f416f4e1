// The main window following its ROM folder: files added, removed and renamed show in both views
// and in the count panel, the chosen entry and the user's titles stay, and a folder that goes
// away leaves the list as it is.
#include "following_window.h"

#include "app/lists/list_filter.h"
#include "host/file_names.h"
#include "host/native_folder_watch.h"
#include "support/posix_host_only.h"

#include <QLabel>
#include <QSignalSpy>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantro;
using namespace vantro::testing;
using namespace Qt::StringLiterals;

namespace {

class FolderFollowTest : public FollowingWindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        addRoms({u"b.nes"_s, u"d.nes"_s});
    }

    QString chosenFile() const {
        return window->flbRomFiles->itemText(window->flbRomFiles->chosenIndex());
    }
    QString titleOf(const QString& file) const {
        const int index = CustomCaptions_SearchIndex(state.captions, u"filename", file);
        return index < 0 ? QString() : state.captions[std::size_t(index)].Caption;
    }
    bool rename(const QString& from, const QString& to) {
        return QFile::rename(roms() + from, roms() + to);
    }
    /// Lets a change that should come to nothing be taken up and dropped.
    static void letChangeSettle() { QTest::qWait(FolderFollow::GatherMs * 4); }
};

TEST_F(FolderFollowTest, WatchesTheFolderTheFileListShows) {
    openFollowing();
    EXPECT_EQ(watch->folder, window->flbRomFiles->folder());
    EXPECT_EQ(watch->folder, roms());

    // A new ROM folder from the settings is watched once the set-up has listed it.
    QDir(root.path()).mkdir(u"other"_s);
    state.settings.RomFolder = folder(u"other"_s);
    window->SetupSequence();
    EXPECT_EQ(watch->folder, folder(u"other"_s));
}

TEST_F(FolderFollowTest, FileViewFollowsAddedRemovedAndRenamedFilesAndKeepsTheChosenOne) {
    openFollowing();
    window->flbRomFiles->setChosenIndex(1);
    ASSERT_EQ(chosenFile(), u"d.nes"_s);
    ASSERT_EQ(countText(), u"File Count: 2"_s);

    addRoms({u"a.nes"_s, u"c.nes"_s, u"readme.txt"_s});
    watch->fire();
    ASSERT_TRUE(waitFor([&] { return files().size() == 4; })) << files().join(u' ').toStdString();
    EXPECT_EQ(files(), (QStringList{u"a.nes"_s, u"b.nes"_s, u"c.nes"_s, u"d.nes"_s}));
    EXPECT_EQ(chosenFile(), u"d.nes"_s);
    EXPECT_EQ(countText(), u"File Count: 4"_s);

    ASSERT_TRUE(QFile::remove(roms() + u"b.nes"_s));
    ASSERT_TRUE(rename(u"c.nes"_s, u"e.nes"_s));
    watch->fire();
    ASSERT_TRUE(waitFor([&] { return files().contains(u"e.nes"_s); }));
    EXPECT_EQ(files(), (QStringList{u"a.nes"_s, u"d.nes"_s, u"e.nes"_s}));
    EXPECT_EQ(chosenFile(), u"d.nes"_s);
    EXPECT_EQ(countText(), u"File Count: 3"_s);

    // The chosen file renamed: it is no longer listed, so it is no longer the chosen one.
    ASSERT_TRUE(rename(u"d.nes"_s, u"f.nes"_s));
    watch->fire();
    ASSERT_TRUE(waitFor([&] { return files().contains(u"f.nes"_s); }));
    EXPECT_NE(chosenFile(), u"d.nes"_s);
}

TEST_F(FolderFollowTest, ManyChangesAtOnceKeepTheChosenFile) {
    // Files coming between every two listed ones, more places than the list takes row by row:
    // it is listed anew, and the choice is kept by name.
    const auto name = [](int i) { return QStringLiteral("g%1.nes").arg(i, 3, 10, QChar(u'0')); };
    QStringList even;
    QStringList odd;
    for (int i = 0; i < 200; i += 2)
        even << name(i);
    for (int i = 1; i < 200; i += 2)
        odd << name(i);
    addRoms(even);
    openFollowing();
    window->flbRomFiles->setChosenIndex(int(files().indexOf(name(100))));
    ASSERT_EQ(chosenFile(), name(100));

    addRoms(odd);
    watch->fire();
    ASSERT_TRUE(waitFor([&] { return files().size() == 202; }));
    EXPECT_EQ(chosenFile(), name(100));
    EXPECT_EQ(countText(), u"File Count: 202"_s);
}

TEST_F(FolderFollowTest, AnOpenFilterKeepsItsCountAndGivesBackTheNewOne) {
    openFollowing();
    window->fileFilter->type(u"b"_s);
    ASSERT_EQ(countText(), u"File Count: 1 of 2"_s);

    addRoms({u"bb.nes"_s, u"c.nes"_s});
    watch->fire();
    ASSERT_TRUE(waitFor([&] { return files().size() == 4; }));
    EXPECT_EQ(countText(), u"File Count: 2 of 4"_s);

    window->fileFilter->close();
    EXPECT_EQ(countText(), u"File Count: 4"_s);
}

TEST_F(FolderFollowTest, ChangesCloseTogetherAreListedOnce) {
    openFollowing();
    QSignalSpy listings(window->folderFollow(), &FolderFollow::listed);
    for (const QString& name : {u"a.nes"_s, u"c.nes"_s, u"e.nes"_s}) {
        addRoms({name});
        watch->fire();
    }
    ASSERT_TRUE(waitFor([&] { return files().size() == 5; }));
    letChangeSettle();
    EXPECT_EQ(listings.size(), 1);
}

TEST_F(FolderFollowTest, AFolderThatGoesAwayLeavesTheListAndIsFollowedWhenBack) {
    for (const bool titleView : {false, true}) {
        SCOPED_TRACE(titleView ? "title view" : "file view");
        state.settings.UseCustomListBox = titleView;
        openFollowing();
        const QStringList shownFiles = files();
        const QStringList shownTitles = titles();

        // The media taken out: no box (the fake boxes fail the test on one), the lists stay.
        ASSERT_TRUE(QDir(root.path()).rename(u"roms"_s, u"away"_s));
        watch->fire();
        letChangeSettle();
        EXPECT_EQ(files(), shownFiles);
        EXPECT_EQ(titles(), shownTitles);
        EXPECT_EQ(countText(), u"File Count: 2"_s);

        // Back, with one more ROM.
        ASSERT_TRUE(QDir(root.path()).rename(u"away"_s, u"roms"_s));
        addRoms({u"c.nes"_s});
        watch->fire();
        ASSERT_TRUE(waitFor([&] { return files().size() == 3; }));
        EXPECT_EQ(countText(), u"File Count: 3"_s);
        if (titleView) {
            EXPECT_TRUE(titles().contains(u"c.nes"_s));
        }

        window.reset();
        ASSERT_TRUE(QFile::remove(roms() + u"c.nes"_s));
    }
}

TEST_F(FolderFollowTest, TitleViewFollowsTheFolderAndKeepsEditedAndChosenTitles) {
    state.settings.UseCustomListBox = true;
    // A title stored for a ROM not there yet, equal to the one the user gives b.nes below.
    fake.store.committed.insert({CustomCaptionsSection, u"aardvark.nes"_s}, u"Bravo"_s);
    openFollowing();
    ASSERT_EQ(titles(), (QStringList{u"b.nes"_s, u"d.nes"_s}));

    chooseTitle(u"b.nes"_s);
    fake.dialogs.answerInput(u"Bravo"_s);
    window->romList->EditTitle();
    ASSERT_EQ(titleOf(u"b.nes"_s), u"Bravo"_s);
    chooseTitle(u"d.nes"_s);

    // A reload would number the user's title, as the new ROM comes first: following does not.
    addRoms({u"aardvark.nes"_s, u"c.nes"_s});
    watch->fire();
    ASSERT_TRUE(waitFor([&] { return titles().size() == 4; }));
    EXPECT_EQ(titleOf(u"b.nes"_s), u"Bravo"_s);
    EXPECT_EQ(titleOf(u"aardvark.nes"_s), u"Bravo (2)"_s);
    EXPECT_EQ(titleOf(u"c.nes"_s), u"c.nes"_s);
    QStringList sorted = titles();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (QStringList{u"Bravo"_s, u"Bravo (2)"_s, u"c.nes"_s, u"d.nes"_s}));
    EXPECT_EQ(chosenTitle(), u"d.nes"_s);
    EXPECT_EQ(countText(), u"File Count: 4"_s);

    // A removed and a renamed ROM.
    ASSERT_TRUE(QFile::remove(roms() + u"aardvark.nes"_s));
    ASSERT_TRUE(rename(u"c.nes"_s, u"e.nes"_s));
    watch->fire();
    ASSERT_TRUE(waitFor([&] { return titles().contains(u"e.nes"_s); }));
    sorted = titles();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (QStringList{u"Bravo"_s, u"d.nes"_s, u"e.nes"_s}));
    EXPECT_EQ(chosenTitle(), u"d.nes"_s);
    EXPECT_EQ(countText(), u"File Count: 3"_s);
    EXPECT_EQ(titleOf(u"b.nes"_s), u"Bravo"_s);

    // F5 sorts the list from the table as before.
    QTest::keyClick(window->lstRomFiles, Qt::Key_F5);
    EXPECT_EQ(titles(), (QStringList{u"Bravo"_s, u"d.nes"_s, u"e.nes"_s}));
}

// ---- The real watch ----------------------------------------------------------------------------

class RealFolderFollow : public FolderFollowTest {
protected:
    host::NativeFolderWatch* native = nullptr;

    void openWithRealWatch() {
        openShown();
        auto realWatch = std::make_unique<host::NativeFolderWatch>();
        native = realWatch.get();
        window->followFolder(std::move(realWatch));
        ASSERT_TRUE(native->isWatching());
    }
};

TEST_F(RealFolderFollow, ListFollowsTheRealFolderInBothViews) {
    for (const bool titleView : {false, true}) {
        SCOPED_TRACE(titleView ? "title view" : "file view");
        state.settings.UseCustomListBox = titleView;
        openWithRealWatch();
        const auto shown = [&](const QString& name) {
            return titleView ? titles().contains(name) : files().contains(name);
        };

        addRoms({u"c.nes"_s});
        EXPECT_TRUE(waitFor([&] { return shown(u"c.nes"_s); }));
        ASSERT_TRUE(QFile::remove(roms() + u"b.nes"_s));
        EXPECT_TRUE(waitFor([&] { return !shown(u"b.nes"_s); }));
        ASSERT_TRUE(rename(u"c.nes"_s, u"e.nes"_s));
        EXPECT_TRUE(waitFor([&] { return shown(u"e.nes"_s) && !shown(u"c.nes"_s); }));
        EXPECT_EQ(files(), (QStringList{u"d.nes"_s, u"e.nes"_s}));
        EXPECT_EQ(countText(), u"File Count: 2"_s);

        // Gone (as media taken out): the list stays, without a box. Back: followed again.
        ASSERT_TRUE(QDir(root.path()).rename(u"roms"_s, u"away"_s));
        EXPECT_TRUE(waitFor([&] { return !native->isWatching(); }));
        letChangeSettle();
        EXPECT_EQ(files(), (QStringList{u"d.nes"_s, u"e.nes"_s}));
        // Changed while away: nothing tells, until the folder is back and listed again.
        WriteFile(root.path() + u"/away/f.nes"_s);
        ASSERT_TRUE(QDir(root.path()).rename(u"away"_s, u"roms"_s));
        EXPECT_TRUE(waitFor([&] { return shown(u"f.nes"_s); })) << files().join(u' ').toStdString();
        EXPECT_EQ(files(), (QStringList{u"d.nes"_s, u"e.nes"_s, u"f.nes"_s}));
        EXPECT_TRUE(native->isWatching());

        window.reset();
        ASSERT_TRUE(rename(u"e.nes"_s, u"b.nes"_s));
        ASSERT_TRUE(QFile::remove(roms() + u"f.nes"_s));
    }
}

TEST_F(RealFolderFollow, FollowsAFolderWhoseNameIsNotText) {
    VANTRO_NEEDS_POSIX_HOST(ByteNames);
    const QByteArray bytes = QFile::encodeName(root.path()) + "/roms \xff\xfe";
    const QByteArray rom = bytes + "/game \xe9.nes";
    ASSERT_EQ(::mkdir(bytes.constData(), 0700), 0);
    // The toolkit cannot remove names that are not text: they go by their bytes.
    struct Cleanup {
        const QByteArray& folder;
        const QByteArray& file;
        ~Cleanup() {
            ::unlink(file.constData());
            ::rmdir(folder.constData());
        }
    } cleanup{bytes, rom};
    state.settings.RomFolder = host::DecodeFileName(bytes) + u'/';
    openWithRealWatch();
    ASSERT_EQ(window->flbRomFiles->count(), 0);

    const int fd = ::open(rom.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(waitFor([&] { return window->flbRomFiles->count() == 1; }));
    EXPECT_EQ(host::EncodeFileName(files().value(0)), QByteArray("game \xe9.nes"));
}

} // namespace

// The follow notes the names of another pattern (the DATs, for the check of the ROMs) from the
// same listing, and tells when they changed: at the folder's first listing, then only when one
// came or went.
TEST(FolderFollowNotes, NamesOfAnotherPatternAreToldWhenTheyChange) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path() + u'/';
    WriteFile(folder + u"a.nes"_s);
    auto ownWatch = std::make_unique<FakeFolderWatch>();
    FakeFolderWatch& watch = *ownWatch;
    host::NativeFileSystem files;
    FolderFollow follow(std::move(ownWatch), files);
    follow.noteNamesMatching(FilePattern(u"*.dat"_s));
    QSignalSpy listed(&follow, &FolderFollow::listed);
    QSignalSpy noted(&follow, &FolderFollow::notedNamesChanged);
    follow.follow(folder, FilePattern(u"*.nes"_s));
    const auto listAgain = [&] {
        const qsizetype before = listed.size();
        watch.fire();
        return QTest::qWaitFor([&] { return listed.size() > before; }, FollowWaitMs);
    };
    const struct {
        const char* step;
        QString added;
        qsizetype notices; ///< notedNamesChanged so far
    } steps[] = {
        {"the first listing", {}, 1},           {"a ROM came", u"b.nes"_s, 1},
        {"a DAT came", u"set.dat"_s, 2},        {"nothing came", {}, 2},
        {"another DAT came", u"more.DAT"_s, 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        if (!step.added.isEmpty())
            WriteFile(folder + step.added);
        ASSERT_TRUE(listAgain());
        EXPECT_EQ(noted.size(), step.notices);
    }
    EXPECT_EQ(listed.last().at(0).value<host::NameList>().size(), 2); // a.nes, b.nes
}

// A relative folder is listed where it named when it was given to follow, though the current
// folder changes (as a launch changes it) before the listing reads it.
TEST(FolderFollowFolder, ARelativeFolderIsListedWhereItNamedWhenItWasGiven) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    MakeFolder(root.path() + u"/a/roms"_s);
    MakeFolder(root.path() + u"/b/roms"_s);
    WriteFile(root.path() + u"/a/roms/given.nes"_s);
    WriteFile(root.path() + u"/b/roms/other.nes"_s);
    host::NativeFileSystem files;
    const QString startFolder = files.currentFolder();
    struct BackToStart {
        host::NativeFileSystem& files;
        const QString& folder;
        ~BackToStart() { files.changeFolder(folder); }
    } backToStart{files, startFolder};

    auto ownWatch = std::make_unique<FakeFolderWatch>();
    FakeFolderWatch& watch = *ownWatch;
    FolderFollow follow(std::move(ownWatch), files);
    QSignalSpy listed(&follow, &FolderFollow::listed);
    files.changeFolder(root.path() + u"/a"_s);
    follow.follow(u"roms"_s, FilePattern(u"*.nes"_s));
    files.changeFolder(root.path() + u"/b"_s);
    watch.fire();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listed.isEmpty(); }, FollowWaitMs));
    EXPECT_EQ(listed.last().at(0).value<host::NameList>().toStringList(),
              QStringList{u"given.nes"_s});
}
