// The main window in the title view, and the snapshots shown for the chosen ROM.
#include "window_fixture.h"

#include "app/lists/list_filter.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace vantro;
using namespace vantro::testing;

namespace {

class TitleView : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        state.settings.UseCustomListBox = true;
        addRoms(
            {QStringLiteral("Beta.nes"), QStringLiteral("alpha.nes"), QStringLiteral("Gamma.nes")});
    }
    void choose(const QString& title) {
        const int row = window->lstRomFiles->model()
                            ->match(window->lstRomFiles->model()->index(0, 0), Qt::DisplayRole,
                                    title, 1, Qt::MatchExactly)
                            .value(0)
                            .row();
        window->lstRomFiles->setChosenIndex(row);
    }
    QStringList titles() const {
        QStringList items;
        for (int i = 0; i < window->lstRomFiles->count(); ++i)
            items << window->lstRomFiles->itemText(i);
        return items;
    }
    /// A picture of one colour, saved at `name` in the snapshot folder.
    void snapshot(const QString& name, QColor colour) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(folder(QStringLiteral("snaps")) + name));
    }
    QColor shownColour() const {
        EXPECT_TRUE(waitForPictures());
        return window->imgSnapshot->hasPicture() ? window->imgSnapshot->image().pixelColor(0, 0)
                                                 : QColor();
    }
    void leftClickPicture() {
        QTest::mouseClick(window->imgSnapshot, Qt::LeftButton);
        ASSERT_TRUE(waitForPictures());
    }
};

} // namespace

TEST_F(TitleView, ShowsTheTitlesSortedIgnoringCase) {
    openShown();
    EXPECT_TRUE(window->flbRomFiles->isHidden());
    EXPECT_FALSE(window->lstRomFiles->isHidden());
    EXPECT_EQ(titles(), QStringList({QStringLiteral("alpha.nes"), QStringLiteral("Beta.nes"),
                                     QStringLiteral("Gamma.nes")}));
}

// The set-up lists the ROM folder once, and the title view uses that listing; a set-up run
// again (as after the settings dialog) reads the folder again and sees what changed in it.
TEST_F(TitleView, SetupListsTheRomFolderOnceAndAgainWhenRunAgain) {
    const QString roms = folder(QStringLiteral("roms"));
    open();
    EXPECT_EQ(fake.files.listingsOf(roms), 1);
    EXPECT_EQ(titles(), QStringList({QStringLiteral("alpha.nes"), QStringLiteral("Beta.nes"),
                                     QStringLiteral("Gamma.nes")}));

    addRoms({QStringLiteral("delta.nes")});
    window->SetupSequence();
    EXPECT_EQ(fake.files.listingsOf(roms), 2);
    EXPECT_EQ(titles(), QStringList({QStringLiteral("alpha.nes"), QStringLiteral("Beta.nes"),
                                     QStringLiteral("delta.nes"), QStringLiteral("Gamma.nes")}));
}

// A ROM folder that cannot be shown (the box answered Ignore) leaves the list on its folder, which
// the title view still reads, as before.
TEST_F(TitleView, SetupWithAMissingRomFolderStillFillsTheTitlesFromTheListedFolder) {
    open();
    addRoms({QStringLiteral("delta.nes")});
    state.settings.RomFolder = folder(QStringLiteral("missing"));
    fake.dialogs.answerMessage(host::BoxResult::Ignore);
    window->SetupSequence();
    EXPECT_EQ(titles(), QStringList({QStringLiteral("alpha.nes"), QStringLiteral("Beta.nes"),
                                     QStringLiteral("delta.nes"), QStringLiteral("Gamma.nes")}));
}

TEST_F(TitleView, DoubleClickLaunchesFromTheRomFolderAndGivesItsSeparator) {
    openShown();
    // The hidden file list still shows the old folder; the launch uses the settings' folder.
    QDir(root.path()).mkdir(QStringLiteral("other"));
    state.settings.RomFolder = root.path() + QStringLiteral("/other");
    choose(QStringLiteral("Beta.nes"));
    const QModelIndex item = window->lstRomFiles->currentIndex();
    WriteFile(folder(QStringLiteral("other")) + QStringLiteral("Beta.nes"));
    QTest::mouseClick(window->lstRomFiles->viewport(), Qt::LeftButton, {},
                      window->lstRomFiles->visualRect(item).center());
    QTest::mouseDClick(window->lstRomFiles->viewport(), Qt::LeftButton, {},
                       window->lstRomFiles->visualRect(item).center());
    ASSERT_EQ(fake.processes.starts.size(), 1u);
    EXPECT_EQ(fake.processes.starts[0].arguments.first(),
              folder(QStringLiteral("other")) + QStringLiteral("Beta.nes"));
    EXPECT_EQ(state.settings.RomFolder, folder(QStringLiteral("other")));
}

TEST_F(TitleView, EnterThatConfirmsARenameLaunchesNothing) {
    openShown();
    choose(QStringLiteral("alpha.nes"));
    fake.dialogs.answerInput(QStringLiteral("  Zeta  "));
    QTest::keyClick(window->lstRomFiles, Qt::Key_F2);
    // The Enter that closed the input box is released over the list.
    QTest::keyRelease(window->lstRomFiles, Qt::Key_Return);
    EXPECT_TRUE(fake.processes.starts.empty());
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_EQ(fake.dialogs.calls[0].prompt, QStringLiteral("Enter new title for: alpha.nes"));
    EXPECT_EQ(fake.dialogs.calls[0].title, QStringLiteral("Edit Title"));
    // A whole Enter press on the list still launches.
    QTest::keyClick(window->lstRomFiles, Qt::Key_Return);
    EXPECT_EQ(fake.processes.starts.size(), 1u);
}

TEST_F(TitleView, BothEnterKeysLaunchAndWithShiftThenEdit) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool edits;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, false},
        {Qt::Key_Enter, Qt::KeypadModifier, false},
        {Qt::Key_Return, Qt::ShiftModifier, true},
        {Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, true},
    };
    openShown();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key << ", modifiers " << c.modifiers);
        fake.processes.starts.clear();
        fake.dialogs.calls.clear();
        choose(QStringLiteral("Gamma.nes"));
        if (c.edits)
            fake.dialogs.answerInput(QString());
        QTest::keyClick(window->lstRomFiles, c.key, c.modifiers);
        EXPECT_EQ(fake.processes.starts.size(), 1u);
        ASSERT_EQ(fake.dialogs.calls.size(), c.edits ? 1u : 0u);
        if (c.edits) {
            EXPECT_EQ(fake.dialogs.calls[0].kind, BoxCall::Kind::Input);
        }
    }
}

TEST_F(TitleView, EditedTitleStaysInPlaceUntilF5AndSurvivesTheSetup) {
    openShown();
    choose(QStringLiteral("alpha.nes"));
    fake.dialogs.answerInput(QStringLiteral("Zeta"));
    window->romList->EditTitle();
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Zeta"), QStringLiteral("Beta.nes"),
                                     QStringLiteral("Gamma.nes")}));
    QTest::keyClick(window->lstRomFiles, Qt::Key_F5);
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Beta.nes"), QStringLiteral("Gamma.nes"),
                                     QStringLiteral("Zeta")}));
    window->SetupSequence(); // as after the settings dialog closes
    EXPECT_TRUE(titles().contains(QStringLiteral("Zeta")));
}

TEST_F(TitleView, F2WithNothingChosenAsksToClickAFile) {
    openShown();
    window->lstRomFiles->setCurrentIndex({});
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    QTest::keyClick(window->lstRomFiles, Qt::Key_F2);
    EXPECT_EQ(fake.dialogs.messagePrompts(),
              QStringList{QStringLiteral("Please click a file and try again!")});
}

TEST_F(TitleView, LaunchWithNothingChosenSaysSo) {
    openShown();
    window->lstRomFiles->setCurrentIndex({});
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    window->LaunchCommand();
    EXPECT_TRUE(fake.processes.starts.empty());
    EXPECT_EQ(fake.dialogs.messagePrompts(),
              QStringList{QStringLiteral("Please select a file before launching!")});
}

TEST_F(TitleView, ChoosingATitleShowsItsSnapshotAndClicksStepThroughTheSeries) {
    snapshot(QStringLiteral("alpha.png"), Qt::red);
    snapshot(QStringLiteral("Beta.png"), Qt::green);
    snapshot(QStringLiteral("Beta_07.png"), Qt::blue);
    openShown();
    choose(QStringLiteral("alpha.nes"));
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    for (int i = 0; i < 5; ++i)
        leftClickPicture(); // alpha has no numbered pictures: the clicks come back to its one
    EXPECT_EQ(window->SnapshotNumber, 0);
    EXPECT_EQ(shownColour(), QColor(Qt::red));

    window->SnapshotNumber = 5; // as after stepping to picture 6 of a ROM that has one
    choose(QStringLiteral("Beta.nes"));
    EXPECT_EQ(shownColour(), QColor(Qt::green)); // another ROM starts at its unnumbered one
    leftClickPicture();
    EXPECT_EQ(window->SnapshotNumber, 6);
    EXPECT_EQ(shownColour(), QColor(Qt::blue)); // the counter goes on: picture 7

    window->SnapshotNumber = 99;
    leftClickPicture();
    EXPECT_EQ(window->SnapshotNumber, 0);
    EXPECT_EQ(shownColour(), QColor(Qt::green));
    QTest::mouseClick(window->imgSnapshot, Qt::RightButton);
    ASSERT_TRUE(waitForPictures());
    EXPECT_EQ(window->SnapshotNumber, 0);
    EXPECT_EQ(shownColour(), QColor(Qt::green));
}

TEST_F(TitleView, ScreenReadersReadTheControlsAsShownAndHearWhichSnapshotIsShown) {
    snapshot(QStringLiteral("Beta_02.png"), Qt::green);
    openShown();
    const auto name = [](QWidget* object) {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
    };
    const auto description = [](QWidget* object) {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Description);
    };
    EXPECT_EQ(name(window->cmdLaunch), QStringLiteral("Launch"));
    EXPECT_EQ(description(window->cmdLaunch), QStringLiteral("Launch Selected ROM"));
    EXPECT_EQ(name(window->panel(QStringLiteral("pRomCount"))), QStringLiteral("File Count: 3"));

    // The list's items are read as they are shown.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window->lstRomFiles);
    QStringList read;
    for (int i = 0; i < list->childCount(); ++i)
        read << list->child(i)->text(QAccessible::Name);
    EXPECT_EQ(read, titles());

    EXPECT_EQ(description(window->imgSnapshot), QStringLiteral("No snapshot"));
    choose(QStringLiteral("Beta.nes"));
    leftClickPicture(); // picture 2
    EXPECT_EQ(description(window->imgSnapshot), QStringLiteral("Snapshot: Beta_02.png"));
    // The tooltip says the same first, then how to step.
    EXPECT_TRUE(
        window->imgSnapshot->toolTip().startsWith(QStringLiteral("Snapshot: Beta_02.png\n")))
        << window->imgSnapshot->toolTip().toStdString();
    choose(QStringLiteral("alpha.nes")); // no picture
    ASSERT_TRUE(waitForPictures());
    EXPECT_EQ(description(window->imgSnapshot), QStringLiteral("No snapshot"));
    EXPECT_EQ(window->imgSnapshot->toolTip(),
              QStringLiteral("Left click: next picture. Right click: previous picture."));
}

TEST_F(TitleView, AFileThatIsNoPictureFallsThroughToTheNextFormat) {
    WriteFile(folder(QStringLiteral("snaps")) + QStringLiteral("Gamma.bmp"), "BM\x10garbage");
    WriteFile(folder(QStringLiteral("snaps")) + QStringLiteral("Gamma.gif"), "GIF89a");
    snapshot(QStringLiteral("GAMMA.JPG"), Qt::white);
    openShown();
    choose(QStringLiteral("Gamma.nes"));
    ASSERT_TRUE(waitForPictures());
    EXPECT_TRUE(window->imgSnapshot->hasPicture());
    EXPECT_GT(shownColour().lightness(), 240);
}

// A launch that fails on a chosen ROM says why in its own box, and asks for no choice after it.
TEST_F(TitleView, AFailedLaunchShowsOneBox) {
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        QString title; ///< the one box's title
    };
    const std::vector<Case> cases{
        {"an emulator that does not start",
         [&] { fake.processes.failure = QStringLiteral("execv: No such file or directory"); },
         QStringLiteral("Emulator Not Started")},
        {"a startup folder that is not there",
         [&] { state.settings.StartupFolder = folder(QStringLiteral("gone")); },
         QStringLiteral("Path Not Found")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openShown();
        choose(QStringLiteral("Beta.nes"));
        c.breakIt();
        fake.dialogs.calls.clear();
        fake.dialogs.answerMessage(host::BoxResult::Ok);
        QTest::keyClick(window->lstRomFiles, Qt::Key_Return);
        ASSERT_EQ(fake.dialogs.calls.size(), 1u);
        EXPECT_EQ(fake.dialogs.calls[0].title, c.title);
        fake.processes.failure.reset();
        state.settings.StartupFolder = folder(QStringLiteral("startup"));
        window.reset();
    }
}

// The picture shows the chosen ROM's snapshot, and nothing when no ROM is chosen: after a filter
// that matches nothing, and after the set-up has listed the folder anew.
TEST_F(TitleView, ThePictureIsEmptyWhenNoRomIsChosen) {
    snapshot(QStringLiteral("Beta.png"), Qt::green);
    openShown();
    choose(QStringLiteral("Beta.nes"));
    ASSERT_EQ(shownColour(), QColor(Qt::green));

    QTest::keyClicks(window->lstRomFiles, QStringLiteral("zz"));
    ASSERT_EQ(window->lstRomFiles->model()->rowCount(), 0);
    ASSERT_TRUE(waitForPictures());
    EXPECT_FALSE(window->imgSnapshot->hasPicture());
    window->titleFilter->close();

    choose(QStringLiteral("Beta.nes"));
    ASSERT_EQ(shownColour(), QColor(Qt::green));
    ASSERT_TRUE(QFile::remove(folder(QStringLiteral("roms")) + QStringLiteral("Beta.nes")));
    window->SetupSequence(); // no longer listed: no longer chosen
    ASSERT_EQ(window->lstRomFiles->chosenIndex(), -1);
    ASSERT_TRUE(waitForPictures());
    EXPECT_FALSE(window->imgSnapshot->hasPicture());
}

// From the keyboard: Tab reaches the picture, and Page Down and Page Up step as the clicks do.
TEST_F(TitleView, PageKeysOnThePictureStepTheSnapshots) {
    snapshot(QStringLiteral("Beta.png"), Qt::green);
    snapshot(QStringLiteral("Beta_02.png"), Qt::blue); // the counter at 1 shows picture 2
    openShown();
    choose(QStringLiteral("Beta.nes"));
    ASSERT_EQ(shownColour(), QColor(Qt::green));
    EXPECT_EQ(window->cmdLaunch->nextInFocusChain(), window->imgSnapshot);
    EXPECT_EQ(window->imgSnapshot->focusPolicy(), Qt::TabFocus);
    QTest::keyClick(window->imgSnapshot, Qt::Key_PageDown);
    ASSERT_TRUE(waitForPictures());
    EXPECT_EQ(window->SnapshotNumber, 1);
    EXPECT_EQ(shownColour(), QColor(Qt::blue));
    QTest::keyClick(window->imgSnapshot, Qt::Key_PageUp);
    ASSERT_TRUE(waitForPictures());
    EXPECT_EQ(window->SnapshotNumber, 0);
    EXPECT_EQ(shownColour(), QColor(Qt::green));
}
