// The main window in the file view: set-up, status bar, layout, launch and shutdown.
#include "app/base/twips.h"
#include "app/lists/list_filter.h"
#include "app/run/start_up.h"
#include "app/window/main_window_layout.h"
#include "app/window/shutdown.h"
#include "window_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace vantro;
using namespace vantro::testing;

namespace {

// The exact prompt the missing-folder box must show; it is compared character for character with
// what the dialog fake received.
const QString PathNotFoundPrompt =
    QStringLiteral("The file path defined can not be found! If you are storing your ROMs on "
                   "removable media insert it into the drive and press Retry.");

// Runs every test on the plain file list, not the title list. The test at 41 checks that
// flbRomFiles is then shown and lstRomFiles hidden. Tests that need the title view set
// UseCustomListBox back to true before they open the window.
class FileView : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Set after the base set-up, so this value replaces whatever default WindowTest put in the
        // settings.
        state.settings.UseCustomListBox = false;
    }
    // Looks up a status bar panel by its key, such as pRomCount, and gives its text.
    QString panelText(const char* key) const {
        return window->panel(QString::fromLatin1(key))->text();
    }
    // Gives the centre of a row's rectangle in viewport coordinates, which is where a mouse click
    // on the viewport must land to hit that row. The rectangle is only meaningful once the list is
    // laid out, so callers use openShown first.
    QPoint itemCenter(int row) const {
        return window->flbRomFiles->visualRect(window->flbRomFiles->model()->index(row, 0))
            .center();
    }
};

} // namespace

// Only three of the five files are listed. x.txt has another extension, .hidden.nes starts with a
// dot, and folder.nes is a folder. The order ignores case, so b.NES sorts between a.nes and c.fam.
TEST_F(FileView, SetupListsMatchingFilesFillsTheStatusBarAndPlacesTheWindow) {
    addRoms({QStringLiteral("b.NES"), QStringLiteral("a.nes"), QStringLiteral("c.fam"),
             QStringLiteral("x.txt"), QStringLiteral(".hidden.nes")});
    QDir(folder(QStringLiteral("roms"))).mkdir(QStringLiteral("folder.nes"));
    open();
    EXPECT_EQ(
        window->flbRomFiles->items(),
        QStringList({QStringLiteral("a.nes"), QStringLiteral("b.NES"), QStringLiteral("c.fam")}));
    EXPECT_EQ(panelText("pRomCount"), QStringLiteral("File Count: 3"));
    EXPECT_EQ(panelText("pEmuExe"), QStringLiteral("Emu"));
    EXPECT_EQ(panelText("pEmuParams"), QStringLiteral("-F 2"));
    EXPECT_TRUE(window->mnuOptionsShowStatusBar->isChecked());
    EXPECT_FALSE(window->flbRomFiles->isHidden());
    EXPECT_TRUE(window->lstRomFiles->isHidden());
    // The start-up placement, in twips, comes from the fixture's settings; the test at 213 expects
    // the same width and top to be saved after a maximized close.
    EXPECT_EQ(window->outerGeometryTwips(), QRect(2220, 1500, 7410, 5130));
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("cmdLaunch")), window->cmdLaunch);
    EXPECT_EQ(window->cmdLaunch->toolTip(), QStringLiteral("Launch Selected ROM"));
}

// The set-up lists the ROM folder once, shown or not: whatever looks at the list as it fills
// (the chosen ROM, the count) finds it listed.
TEST_F(FileView, SetupListsTheRomFolderOnce) {
    // The listing count is taken after one open; a second SetupSequence must raise it by exactly
    // one, so no set-up step lists the folder twice.
    addRoms({QStringLiteral("a.nes"), QStringLiteral("b.nes")});
    openShown();
    EXPECT_EQ(fake.files.listingsOf(folder(QStringLiteral("roms"))), 1);
    window->SetupSequence();
    EXPECT_EQ(fake.files.listingsOf(folder(QStringLiteral("roms"))), 2);
}

// Ignore falls back to the current folder, so the test makes "here" current with one ROM and one
// non-ROM file.
TEST_F(FileView, MissingRomFolderAsksBeforeTheWindowIsShownAndIgnoreListsTheCurrentFolder) {
    QDir(root.path()).mkdir(QStringLiteral("here"));
    WriteFile(folder(QStringLiteral("here")) + QStringLiteral("local.nes"));
    WriteFile(folder(QStringLiteral("here")) + QStringLiteral("notes.txt"));
    QDir::setCurrent(folder(QStringLiteral("here")));
    state.settings.RomFolder = folder(QStringLiteral("gone"));
    // Starts as true so that, if the box were never raised, the later EXPECT_FALSE would fail
    // rather than pass.
    bool shownDuringBox = true;
    // Records visibility at the moment the box is up; the window may not be null yet, hence the
    // check on window.
    fake.dialogs.onBox = [&](const BoxCall&) { shownDuringBox = window && window->isVisible(); };
    fake.dialogs.answerMessage(host::BoxResult::Ignore);
    open();
    EXPECT_FALSE(shownDuringBox);
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_EQ(fake.dialogs.calls[0].prompt, PathNotFoundPrompt);
    EXPECT_EQ(fake.dialogs.calls[0].style, host::BoxStyle::AbortRetryIgnore);
    EXPECT_EQ(fake.dialogs.calls[0].title, QStringLiteral("Path Not Found"));
    EXPECT_EQ(window->flbRomFiles->items(), QStringList{QStringLiteral("local.nes")});
    EXPECT_EQ(panelText("pRomCount"), QStringLiteral("File Count: 1"));
}

// The fake process ends the program by throwing ProgramEnded, which lets the test go on and check
// that no settings commit ran.
TEST_F(FileView, AbortOnAMissingRomFolderEndsAtOnceWithoutSaving) {
    state.settings.RomFolder = folder(QStringLiteral("gone"));
    fake.dialogs.answerMessage(host::BoxResult::Abort);
    EXPECT_THROW(open(), ProgramEnded);
    EXPECT_TRUE(fake.processes.ended);
    EXPECT_EQ(fake.store.commits, 0);
}

// The folder and its file appear while the box is up, as a user inserting media would. One box in
// all means the second check found the folder.
TEST_F(FileView, RetryAfterTheFolderAppearsListsIt) {
    const QString late = folder(QStringLiteral("late"));
    state.settings.RomFolder = late;
    // Captures late by reference; it is a full path with a trailing separator, so appending the
    // file name gives a path inside it.
    fake.dialogs.onBox = [&](const BoxCall&) {
        QDir(root.path()).mkdir(QStringLiteral("late"));
        WriteFile(late + QStringLiteral("arrived.nes"));
    };
    fake.dialogs.answerMessage(host::BoxResult::Retry);
    open();
    EXPECT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_EQ(window->flbRomFiles->items(), QStringList{QStringLiteral("arrived.nes")});
}

// With nothing chosen, Launch starts no process and raises one box titled with the program's name.
TEST_F(FileView, LaunchWithNothingChosenSaysSo) {
    addRoms({QStringLiteral("a.nes")});
    openShown();
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    QTest::mouseClick(window->cmdLaunch, Qt::LeftButton);
    EXPECT_TRUE(fake.processes.starts.empty());
    EXPECT_EQ(fake.dialogs.messagePrompts(),
              QStringList{QStringLiteral("Please select a file before launching!")});
    EXPECT_EQ(fake.dialogs.calls.back().title, QStringLiteral("Vantro"));
}

// Two starts in all: the single click only chooses row 1, the double-click launches it, and Return
// launches row 0 after setChosenIndex.
TEST_F(FileView, DoubleClickAndEnterLaunchTheChosenFileFromTheStartupFolder) {
    addRoms({QStringLiteral("A Game.nes"), QStringLiteral("B Game.nes")});
    openShown();
    QWidget* viewport = window->flbRomFiles->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, itemCenter(1));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, itemCenter(1));
    window->flbRomFiles->setChosenIndex(0);
    QTest::keyClick(window->flbRomFiles, Qt::Key_Return);

    ASSERT_EQ(fake.processes.starts.size(), 2u);
    const StartCall& first = fake.processes.starts[0];
    EXPECT_EQ(first.program, state.settings.EmuExe);
    // The ROM's full path is one argument even with a space in the name. The parameters "-F 2"
    // from the settings follow as separate arguments.
    EXPECT_EQ(first.arguments,
              QStringList({folder(QStringLiteral("roms")) + QStringLiteral("B Game.nes"),
                           QStringLiteral("-F"), QStringLiteral("2")}));
    EXPECT_EQ(first.workingFolder, folder(QStringLiteral("emu")));
    // The fake records the current folder without a trailing separator, while folder() ends in
    // one, hence the appended slash.
    EXPECT_EQ(first.currentFolder + u'/', folder(QStringLiteral("startup")));
    EXPECT_EQ(fake.processes.starts[1].arguments.first(),
              folder(QStringLiteral("roms")) + QStringLiteral("A Game.nes"));
    // After launching, the process's own current folder is back where folderGuard saved it.
    EXPECT_EQ(QDir::currentPath(), folderGuard.saved);
}

// F5 rereads the folder into the list, but the count panel is written only at set-up, so it still
// says 1.
TEST_F(FileView, F5ReadsTheFolderAgainButLeavesTheCount) {
    addRoms({QStringLiteral("a.nes")});
    openShown();
    addRoms({QStringLiteral("b.nes")});
    QTest::keyClick(window->flbRomFiles, Qt::Key_F5);
    EXPECT_EQ(window->flbRomFiles->count(), 2);
    EXPECT_EQ(panelText("pRomCount"), QStringLiteral("File Count: 1"));
}

TEST_F(FileView, StatusBarCommandTogglesTheBarAndTheWindowHeight) {
    openShown();
    // Both sizes are measured before the toggle; hiding the bar must shrink the frame by exactly
    // the bar's height, and showing it must grow the frame back.
    const int height = window->frameGeometry().height();
    const int bar = window->stbStatusBar->height();
    window->StatusBarCommand();
    EXPECT_FALSE(window->stbStatusBar->isVisible());
    EXPECT_FALSE(window->mnuOptionsShowStatusBar->isChecked());
    EXPECT_FALSE(state.settings.ShowStatusBar);
    EXPECT_EQ(window->frameGeometry().height(), height - bar);
    window->mnuOptionsShowStatusBar->trigger(); // the menu entry runs the same command
    EXPECT_TRUE(window->stbStatusBar->isVisible());
    EXPECT_TRUE(window->mnuOptionsShowStatusBar->isChecked());
    EXPECT_TRUE(state.settings.ShowStatusBar);
    EXPECT_EQ(window->frameGeometry().height(), height);
}

// Hiding the bar on a maximized window first returns the window to its normal state.
TEST_F(FileView, StatusBarCommandRestoresAMaximizedWindowFirst) {
    openShown();
    window->showMaximized();
    // Gives the window system time to apply the maximized state before the command runs.
    QTest::qWait(50);
    window->StatusBarCommand();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_FALSE(window->stbStatusBar->isVisible());
}

// Moving and resizing by hand does not survive SetupSequence, which restores the start-up frame
// exactly.
TEST_F(FileView, SetupAgainPutsTheWindowBackAtItsStartUpPlace) {
    openShown();
    const QRect startUp = window->frameGeometry();
    window->setGeometry(10, 20, 700, 500);
    window->SetupSequence();
    EXPECT_EQ(window->frameGeometry(), startUp);
}

// Closing writes 14 keys to the settings section. The Form keys hold the frame geometry converted
// from pixels to twips. The custom captions section gets one entry per ROM, two here.
TEST_F(FileView, ClosingSavesEverySettingWithTheWindowsGeometry) {
    state.settings.UseCustomListBox = true;
    addRoms({QStringLiteral("a.nes"), QStringLiteral("b.nes")});
    openShown();
    window->setGeometry(30, 45, 600, 420);
    // Lets the geometry change settle before frameGeometry is read.
    QTest::qWait(20);
    const QRect geometry = window->frameGeometry();
    window->close();
    EXPECT_EQ(fake.store.count(SettingsSection), 14);
    EXPECT_EQ(fake.store.value(SettingsSection, QStringLiteral("FormLeft")),
              QString::number(ToTwips(geometry.x())));
    EXPECT_EQ(fake.store.value(SettingsSection, QStringLiteral("FormHeight")),
              QString::number(ToTwips(geometry.height())));
    EXPECT_EQ(fake.store.count(CustomCaptionsSection), 2);
    // state.startFolder ends in a separator and currentPath does not, so one is appended before
    // comparing.
    EXPECT_EQ(QDir::currentPath() + u'/', state.startFolder);
}

// With every commit failing, one box is raised, answered OK, and the window still closes.
TEST_F(FileView, ClosingWithAnUnwritableStoreWarnsOnceAndEnds) {
    state.settings.UseCustomListBox = true;
    addRoms({QStringLiteral("a.nes")});
    openShown();
    fake.store.failCommit = true;
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    window->close();
    EXPECT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_FALSE(window->isVisible());
}

// A maximized frame is not saved; the stored width and top are the start-up values 7410 and 1500
// seen at 41.
TEST_F(FileView, ClosingWhileMaximizedKeepsTheStartUpGeometry) {
    openShown();
    window->showMaximized();
    QTest::qWait(50);
    window->close();
    EXPECT_EQ(fake.store.value(SettingsSection, QStringLiteral("FormWidth")),
              QStringLiteral("7410"));
    EXPECT_EQ(fake.store.value(SettingsSection, QStringLiteral("FormTop")), QStringLiteral("1500"));
}

TEST(MainWindowLayout, PlacesThePictureTheButtonAndTheList) {
    // Fields in order: inner width 9000, outer height 6000, picture, Launch button, file list,
    // status bar shown, and 300, which the button moves up by when the bar shows.
    const LayoutInput base{9000,
                           6000,
                           QRect(2640, 120, 3900, 3420),
                           QRect(120, 3720, 1095, 375),
                           QRect(120, 120, 2415, 3405),
                           false,
                           300};
    // Traced from base: picture left = 9000 − 3900 − 100 = 5000; button top = 6000 − 1175 = 4825.
    // List width = 5000 − 100 − 120 = 4780; list height = 4825 − 100 − 120 = 4605.
    const struct {
        const char* name;
        LayoutInput in;
        QRect snapshot, button, list;
    } cases[] = {
        {"no status bar", base, QRect(5000, 120, 3900, 3420), QRect(100, 4825, 1095, 375),
         QRect(100, 120, 4780, 4605)},
        {"status bar shown moves the button up",
         [&] {
             LayoutInput in = base;
             in.statusBarShown = true;
             return in;
         }(),
         QRect(5000, 120, 3900, 3420), QRect(100, 4525, 1095, 375), QRect(100, 120, 4780, 4305)},
        {"too low for the list leaves it as it was",
         [&] {
             LayoutInput in = base;
             in.outerHeight = 1000;
             return in;
         }(),
         QRect(5000, 120, 3900, 3420), QRect(100, -175, 1095, 375), base.fileList},
        {"too narrow for the list leaves it as it was",
         [&] {
             LayoutInput in = base;
             in.innerWidth = 3000;
             return in;
         }(),
         QRect(-1000, 120, 3900, 3420), QRect(100, 4825, 1095, 375), base.fileList},
    };
    for (const auto& c : cases) {
        const LayoutResult out = ComputeLayout(c.in);
        EXPECT_EQ(out.snapshot, c.snapshot) << c.name;
        EXPECT_EQ(out.launchButton, c.button) << c.name;
        EXPECT_EQ(out.fileList, c.list) << c.name;
    }
}

// Exactly one separator is appended, even to the root, which gives "//".
TEST(StartFolder, IsTheCurrentFolderWithOneSeparatorAppended) {
    EXPECT_EQ(StartFolderFrom(QStringLiteral("/home/ann/emus")), QStringLiteral("/home/ann/emus/"));
    EXPECT_EQ(StartFolderFrom(QStringLiteral("/")), QStringLiteral("//"));
}

TEST_F(FileView, MainRecordsTheStartFolderLoadsTheSettingsAndShowsTheWindow) {
    QDir::setCurrent(folder(QStringLiteral("start")));
    addRoms({QStringLiteral("a.nes")});
    // Writes the fixture's settings through the fake host, so Main finds them stored when it
    // starts with an empty ProgramState.
    SaveSettings(state.settings, state.startFolder, fake.host); // what a previous run stored
    ProgramState fresh;
    window = Main(fresh, fake.host);
    // Main takes the start folder from the current folder, with a trailing separator, as folder()
    // gives it.
    EXPECT_EQ(fresh.startFolder, folder(QStringLiteral("start")));
    EXPECT_EQ(fresh.settings, state.settings);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->flbRomFiles->items(), QStringList{QStringLiteral("a.nes")});
    window.reset(); // before the state it reads goes away
}

// A stored geometry that fits no screen is brought onto one: moved only as far as needed and
// shrunk only where larger; one that fits stays exactly as it is.
TEST(MainWindowLayout, FitsAStoredGeometryToTheScreens) {
    // One 1280×1024 screen, plus a second 1920×1080 screen just to its right for the two-screen
    // cases.
    const QRect screen(0, 0, 1280, 1024);
    const QRect right(1280, 0, 1920, 1080);
    const struct {
        const char* what;
        QRect outer;
        QList<QRect> areas;
        QRect fitted;
    } cases[] = {
        {"fits", QRect(201, 200, 600, 400), {screen}, QRect(201, 200, 600, 400)},
        {"too low", QRect(201, 200, 1280, 984), {screen}, QRect(0, 40, 1280, 984)},
        {"larger than the screen", QRect(50, 50, 2000, 1500), {screen}, screen},
        {"off to the left", QRect(-700, 100, 600, 400), {screen}, QRect(0, 100, 600, 400)},
        {"on the second screen",
         QRect(1500, 100, 600, 400),
         {screen, right},
         QRect(1500, 100, 600, 400)},
        {"mostly on the second screen",
         QRect(1200, 100, 600, 400),
         {screen, right},
         QRect(1280, 100, 600, 400)},
        {"on a screen that is gone",
         QRect(3500, 100, 600, 400),
         {screen},
         QRect(680, 100, 600, 400)},
        {"no screens known", QRect(3500, 100, 600, 400), {}, QRect(3500, 100, 600, 400)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FitToScreens(c.outer, c.areas), c.fitted);
    }
}

// Where the keys go shows on the lists as on every other control: a frame in the highlight
// colour while a list has the focus, none otherwise.
TEST_F(FileView, TheFocusedListShowsAFocusFrame) {
    addRoms({QStringLiteral("a.nes")});
    openShown();
    window->activateWindow();
    // Keyboard focus only reaches a widget once its window is active, so the test waits for that
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const auto edgeColour = [&] {
        const QImage image = window->flbRomFiles->viewport()->grab().toImage();
        // Samples the middle pixel of the viewport's bottom row, where a focus frame would be
        // drawn.
        return image.pixelColor(image.width() / 2, image.height() - 1);
    };
    const QColor highlight = window->flbRomFiles->palette().color(QPalette::Highlight);
    window->flbRomFiles->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->flbRomFiles->hasFocus(); }));
    EXPECT_EQ(edgeColour(), highlight);
    window->cmdLaunch->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->cmdLaunch->hasFocus(); }));
    EXPECT_NE(edgeColour(), highlight);
}

// Beyond the title view's 1,000 titles the count panel says what the list holds and what the
// folder holds, and the filter counts the same list; the file view lists and counts every file.
TEST_F(FileView, CountsAgreeBeyondAThousandTitles) {
    QStringList many;
    for (int i = 0; i < 1002; ++i)
        many << QStringLiteral("r%1.nes").arg(i, 4, 10, QChar(u'0'));
    addRoms(many);
    state.settings.UseCustomListBox = true;
    fake.dialogs.answerMessage(host::BoxResult::Ok); // "File Count Exceeds Max"
    openShown();
    EXPECT_EQ(window->lstRomFiles->count(), 1000);
    EXPECT_EQ(panelText("pRomCount"), QStringLiteral("File Count: 1000 of 1002"));
    // Typing into the title list opens its filter. "r0" matches r0000 to r0999, exactly the 1000
    // titles listed, so both counts read 1000.
    QTest::keyClicks(window->lstRomFiles, QStringLiteral("r0"));
    EXPECT_EQ(panelText("pRomCount"), QStringLiteral("File Count: 1000 of 1000"));
    window->titleFilter->close();
    EXPECT_EQ(panelText("pRomCount"), QStringLiteral("File Count: 1000 of 1002"));

    // Resetting the window before reopening makes the file view build afresh; it lists all 1002
    // files and shows no "of".
    window.reset();
    state.settings.UseCustomListBox = false;
    openShown();
    EXPECT_EQ(panelText("pRomCount"), QStringLiteral("File Count: 1002"));
}

// However small the user makes it, the window keeps the list, the picture, Launch and the three
// panels apart and readable; the panels keep their widths when a filter opens.
TEST_F(FileView, AtItsSmallestTheControlsDoNotOverlap) {
    addRoms({QStringLiteral("a.nes"), QStringLiteral("b.nes")});
    openShown();
    // Asks for a size far below the minimum; the window must stay at least as wide as its minimum
    // size hint.
    window->resize(200, 120);
    QTest::qWait(50);
    EXPECT_GE(window->width(), window->minimumSizeHint().width());
    const QRect list = window->flbRomFiles->geometry();
    const QRect picture = window->imgSnapshot->geometry();
    const QRect launch = window->cmdLaunch->geometry();
    EXPECT_FALSE(list.intersects(launch));
    EXPECT_FALSE(list.intersects(picture));
    // One pixel is allowed for rounding when 1500 twips are converted to pixels.
    EXPECT_GE(list.width(), ToPixels(1500) - 1);
    EXPECT_TRUE(window->centralWidget()->rect().contains(picture));
    EXPECT_TRUE(window->centralWidget()->rect().contains(launch));
    const auto panels = [&] {
        return std::vector<QRect>{window->panel(QStringLiteral("pRomCount"))->geometry(),
                                  window->panel(QStringLiteral("pEmuExe"))->geometry(),
                                  window->panel(QStringLiteral("pEmuParams"))->geometry()};
    };
    const std::vector<QRect> before = panels();
    EXPECT_LE(before[0].right(), before[1].left());
    EXPECT_LE(before[1].right(), before[2].left());
    EXPECT_LE(before[2].right(), window->stbStatusBar->width());

    // Typing "a" narrows the list to one file, and the count panel grows to "1 of 2". The first
    // panel's width and the second panel's left edge must not move.
    window->fileFilter->type(QStringLiteral("a"));
    ASSERT_EQ(panelText("pRomCount"), QStringLiteral("File Count: 1 of 2"));
    QTest::qWait(50);
    const std::vector<QRect> after = panels();
    EXPECT_EQ(after[0].width(), before[0].width());
    EXPECT_EQ(after[1].left(), before[1].left());
}
