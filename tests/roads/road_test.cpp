// Whole roads through the program as a user takes them: start, choose, launch, change the settings,
// edit a title, close and start again, with the real store, folders, windows and process starts.
#include "support/temp_root.h"

#include "app/dialogs/settings_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace vantro;
using namespace vantro::testing;

namespace {

/// Runs `act` on the settings dialog once `owner` has opened it modally; a dialog that `act`
/// leaves open is cancelled, so a faulty test cannot hang.
void onSettingsDialog(QWidget* owner, std::function<void(frmSettings&)> act) {
    // A zero delay queues the lambda on the event loop. It then runs once the modal dialog's own
    // loop is spinning, while the menu trigger that opened the dialog is still waiting for it to
    // close.
    QTimer::singleShot(0, owner, [owner, act = std::move(act)] {
        // findChild searches the owner's children, so this finds the dialog only when the owner is
        // its parent.
        auto* dialog = owner->findChild<frmSettings*>();
        if (dialog == nullptr) {
            ADD_FAILURE() << "the settings dialog did not open";
            return;
        }
        act(*dialog);
        // reject closes the dialog so the modal call returns and the test can go on to its checks.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the settings dialog is still open";
            dialog->reject();
        }
    });
}

// Finds the button by its object name and clicks it with the left button.
void click(QWidget& dialog, const char* button) {
    auto* found = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
    // An ASSERT failure returns from this helper only; the calling test carries on.
    ASSERT_NE(found, nullptr) << button;
    QTest::mouseClick(found, Qt::LeftButton);
}

class Road : public TempRootTest {
protected:
    void addRoms(const QString& romFolder, const QStringList& names) const {
        for (const QString& name : names)
            WriteFile(romFolder + name);
    }

    /// Settings for these tests: everything in the temporary root.
    AppSettings settingsFor(const QString& romFolder) const {
        // Starts from the defaults and moves every folder and the emulator into the temporary
        // root, so no test reads or writes outside it.
        AppSettings s = AppSettings::Defaults();
        s.RomFolder = romFolder;
        s.SnapshotFolder = folder(QStringLiteral("snaps"));
        s.StartupFolder = folder(QStringLiteral("startup"));
        // folder() results end with a slash, so the file name is joined on directly.
        s.EmuExe = folder(QStringLiteral("emu")) + QStringLiteral("emu.sh");
        return s;
    }

    /// Puts `settings` into the store as a previous run would have left them.
    void seedStore(const AppSettings& settings) const {
        TempRootTest::seedStore(settings, folder(QStringLiteral("seed")));
    }

    // The status panel is looked up by its key and its text returned.
    static QString panelText(const ProgramRun& run, const char* key) {
        return run.window->panel(QString::fromLatin1(key))->text();
    }
};

} // namespace

TEST_F(Road, FirstStartWithAnEmptyStoreStoresEveryKeyTheRealGeometryAndOneTitlePerRom) {
    // An empty store means the defaults: the ROMs are listed from the home folder.
    const QString home = folder(QStringLiteral("home"));
    // Set before AppSettings::Defaults is read below; the assertion on RomFolder shows the
    // defaults take their folder from the home folder.
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    // notes.txt is missing from the titles below, so the default file pattern lets .nes and .FAM
    // through but not .txt.
    addRoms(home,
            {QStringLiteral("Alpha.nes"), QStringLiteral("beta.FAM"), QStringLiteral("notes.txt")});
    const AppSettings defaults = AppSettings::Defaults();
    ASSERT_EQ(defaults.RomFolder, home);

    ProgramRun run(storeFile);
    run.start(folder(QStringLiteral("start")));
    EXPECT_EQ(run.state.settings, defaults);
    EXPECT_EQ(run.titles(), QStringList({QStringLiteral("Alpha.nes"), QStringLiteral("beta.FAM")}));
    const QRect startUp = run.window->frameGeometry();
    // Moving and sizing the window changes its frame, so the stored Form keys must follow the
    // moved frame, not the start-up one.
    run.window->setGeometry(40, 50, 620, 430); // the user moves and sizes the window
    const QRect frame = run.window->frameGeometry();
    ASSERT_NE(frame, startUp);
    run.close();
    // A first start with an empty store shows no box.
    EXPECT_TRUE(run.dialogs.calls.empty());

    // Every settings key is written even though nothing was set. Booleans are stored as
    // True/False, the position as a number, and the Form keys as the frame's values times 15.
    const QMap<QString, QString> expected = {
        {QStringLiteral("EmuExe"), defaults.EmuExe},
        {QStringLiteral("EmuParams"), QString()},
        {QStringLiteral("FilePattern"), defaults.FilePattern},
        {QStringLiteral("RomFilenamePos"), QStringLiteral("0")},
        {QStringLiteral("RomFolder"), home},
        {QStringLiteral("ShowStatusBar"), QStringLiteral("True")},
        {QStringLiteral("SnapshotFolder"), home},
        {QStringLiteral("StartupFolder"), home},
        {QStringLiteral("SaveToFile"), QStringLiteral("False")},
        {QStringLiteral("UseCustomListBox"), QStringLiteral("True")},
        {QStringLiteral("FormLeft"), QString::number(frame.x() * 15)},
        {QStringLiteral("FormTop"), QString::number(frame.y() * 15)},
        {QStringLiteral("FormWidth"), QString::number(frame.width() * 15)},
        {QStringLiteral("FormHeight"), QString::number(frame.height() * 15)},
    };
    EXPECT_EQ(storedSection(storeFile, SettingsSection), expected);
    // With no custom titles stored, each ROM's title is its file name, and each one is written to
    // the store.
    EXPECT_EQ(storedSection(storeFile, CustomCaptionsSection),
              (QMap<QString, QString>{{QStringLiteral("Alpha.nes"), QStringLiteral("Alpha.nes")},
                                      {QStringLiteral("beta.FAM"), QStringLiteral("beta.FAM")}}));
}

TEST_F(Road, DoubleClickOnATitleStartsTheEmulatorInItsFolderWithTheRomAndLowerCasedParameters) {
    const QString roms = folder(QStringLiteral("My ROMs"));
    addRoms(roms, {QStringLiteral("Super Game (U).nes"), QStringLiteral("Other.nes")});
    const QString startup = folder(QStringLiteral("Startup Here"));
    // The emulator named by a full path, and by a path relative to the startup folder: the
    // latter is only found when the startup folder is current at the start.
    const struct {
        const char* emuExe;
        QString emuFolder;
    } rows[] = {
        {"", folder(QStringLiteral("Emu Dir"))},
        {"Emu Dir/", folder(QStringLiteral("Startup Here/Emu Dir"))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.emuExe);
        AppSettings s = settingsFor(roms);
        s.StartupFolder = startup;
        // An empty emuExe uses the full emulator folder; otherwise the relative text is used.
        // Either way the script is created in row.emuFolder.
        s.EmuExe = (*row.emuExe ? QString::fromLatin1(row.emuExe) : row.emuFolder) +
                   QStringLiteral("Fake Emu.sh");
        s.EmuParams = QStringLiteral("  -FullScreen -Scale 2 ");
        seedStore(s);
        {
            // A separate run writes one custom title and commits it before the run under test
            // starts, so the double-click can find the ROM by that title.
            ProgramRun seed(storeFile);
            seed.store.write(CustomCaptionsSection, QStringLiteral("Super Game (U).nes"),
                             QStringLiteral("Super Game"));
            seed.store.commit();
        }
        const FakeEmulator emulator(row.emuFolder + QStringLiteral("Fake Emu.sh"),
                                    root + QStringLiteral("/emulator.log"));
        // The log is emptied so only this row's launch is read.
        emulator.clear();

        ProgramRun run(storeFile);
        const QString start = folder(QStringLiteral("start"));
        run.start(start);
        run.doubleClickTitle(QStringLiteral("Super Game"));

        // The emulator logs its canonical working folder, then the ROM path, then the parameters
        // split with their letter case kept and the outer spaces dropped.
        const QByteArrayList expected = {
            QFile::encodeName(QDir(row.emuFolder).canonicalPath()),
            QFile::encodeName(roms + QStringLiteral("Super Game (U).nes")), "-FullScreen", "-Scale",
            "2"};
        EXPECT_EQ(emulator.received(), expected);
        // Exactly one start was recorded, and it was made from the startup folder.
        EXPECT_EQ(run.processes.currentFolders, QStringList{QDir(startup).absolutePath()});
        EXPECT_TRUE(run.dialogs.calls.empty()) << "the launch showed a box";
        // After the launch the start folder is current again; folder() ends with a slash and
        // currentPath does not, hence the added slash.
        EXPECT_EQ(QDir::currentPath() + u'/', start);
        run.close();
    }
}

TEST_F(Road, ANewRomFolderChosenInTheSettingsIsListedAndStored) {
    const QString oldRoms = folder(QStringLiteral("Old ROMs"));
    const QString newRoms = folder(QStringLiteral("New ROMs"));
    addRoms(oldRoms, {QStringLiteral("Old.nes")});
    addRoms(newRoms, {QStringLiteral("New Two.fam"), QStringLiteral("New One.nes")});
    seedStore(settingsFor(oldRoms));

    ProgramRun run(storeFile);
    run.start(folder(QStringLiteral("start")));
    EXPECT_EQ(run.titles(), QStringList{QStringLiteral("Old.nes")});

    // One scripted answer for the folder browse opened by cmdChooseFolder0.
    run.dialogs.answerFolder(root + QStringLiteral("/New ROMs"));
    onSettingsDialog(run.window.get(), [](frmSettings& dialog) {
        click(dialog, "cmdChooseFolder0");
        click(dialog, "cmdSave");
    });
    // The menu action opens the settings dialog modally; the callback queued just above drives it
    // and saves.
    run.window->mnuOptionsVantroSettings->trigger();

    // Sorted, not in creation order: "New One.nes" comes before "New Two.fam".
    EXPECT_EQ(run.titles(),
              QStringList({QStringLiteral("New One.nes"), QStringLiteral("New Two.fam")}));
    EXPECT_EQ(panelText(run, "pRomCount"), QStringLiteral("File Count: 2"));
    EXPECT_EQ(storedSection(storeFile, SettingsSection).value(QStringLiteral("RomFolder")),
              newRoms);
    // The only box shown was the folder browse, and allAnswersUsed confirms the scripted folder
    // was taken.
    ASSERT_EQ(run.dialogs.calls.size(), 1u);
    EXPECT_EQ(run.dialogs.calls[0].kind, vantro::testing::BoxCall::Kind::Folder);
    EXPECT_TRUE(run.dialogs.allAnswersUsed());
    run.close();
}

TEST_F(Road, WithSaveToFileEachStartFolderKeepsAndReadsItsOwnConfigurationFile) {
    const QString romsOne = folder(QStringLiteral("ROMs One"));
    const QString romsTwo = folder(QStringLiteral("ROMs Two"));
    addRoms(romsOne, {QStringLiteral("One.nes")});
    addRoms(romsTwo, {QStringLiteral("Two.nes")});
    const QString startOne = folder(QStringLiteral("Start One"));
    const QString startTwo = folder(QStringLiteral("Start Two"));
    AppSettings s = settingsFor(romsOne);
    s.SaveToFile = true;
    s.EmuParams = QStringLiteral("-one");
    seedStore(s);

    // The first start in each folder finds no configuration file and makes one from the store;
    // in the second folder the user then picks other settings.
    {
        ProgramRun run(storeFile);
        run.start(startOne);
        // With SaveToFile set, a first start in a folder writes ConfigFileName there from the
        // store's settings.
        EXPECT_TRUE(QFile::exists(startOne + ConfigFileName));
        run.close();
    }
    {
        ProgramRun run(storeFile);
        run.start(startTwo);
        EXPECT_TRUE(QFile::exists(startTwo + ConfigFileName));
        // The new file was made from the store, so Start Two first lists One.nes.
        EXPECT_EQ(run.titles(), QStringList{QStringLiteral("One.nes")});
        run.dialogs.answerFolder(root + QStringLiteral("/ROMs Two"));
        onSettingsDialog(run.window.get(), [](frmSettings& dialog) {
            // The new parameters are typed before saving, so they go into Start Two's file and the
            // store.
            dialog.findChild<QLineEdit*>(QStringLiteral("txtEmuParams"))
                ->setText(QStringLiteral("-two"));
            click(dialog, "cmdChooseFolder0");
            click(dialog, "cmdSave");
        });
        run.window->mnuOptionsVantroSettings->trigger();
        EXPECT_EQ(run.titles(), QStringList{QStringLiteral("Two.nes")});
        run.close();
    }

    // The store now holds the second folder's settings; each start still reads its own file.
    EXPECT_EQ(storedSection(storeFile, SettingsSection).value(QStringLiteral("RomFolder")),
              romsTwo);
    // Starts alternate between the two folders, coming back to Start One after Start Two, so a
    // start cannot pass by reading whatever was saved last.
    const struct {
        QString start, params, rom;
    } starts[] = {
        {startOne, QStringLiteral("-one"), QStringLiteral("One.nes")},
        {startTwo, QStringLiteral("-two"), QStringLiteral("Two.nes")},
        {startOne, QStringLiteral("-one"), QStringLiteral("One.nes")},
    };
    for (const auto& expected : starts) {
        SCOPED_TRACE(expected.start.toStdString());
        ProgramRun run(storeFile);
        run.start(expected.start);
        EXPECT_EQ(run.titles(), QStringList{expected.rom});
        EXPECT_EQ(panelText(run, "pEmuParams"), expected.params);
        // The ROM folder follows the configuration file of the folder started in, not the store's
        // last RomFolder.
        EXPECT_EQ(run.state.settings.RomFolder,
                  expected.rom == QStringLiteral("One.nes") ? romsOne : romsTwo);
        EXPECT_TRUE(run.dialogs.calls.empty());
        run.close();
    }
}

TEST_F(Road, AnEditedTitleSurvivesACancelledSettingsDialogAndARestart) {
    const QString roms = folder(QStringLiteral("roms"));
    addRoms(roms, {QStringLiteral("Alpha.nes"), QStringLiteral("Beta.nes")});
    seedStore(settingsFor(roms));
    // Beta.nes comes first once Alpha.nes is retitled "Zeta Deluxe", since the list is sorted by
    // title.
    const QStringList edited = {QStringLiteral("Beta.nes"), QStringLiteral("Zeta Deluxe")};
    {
        ProgramRun run(storeFile);
        run.start(folder(QStringLiteral("start")));
        // Alpha.nes is selected so that F2 edits its title; the scripted input answer becomes the
        // new title.
        run.clickTitle(QStringLiteral("Alpha.nes"));
        run.dialogs.answerInput(QStringLiteral("Zeta Deluxe"));
        QTest::keyClick(run.window->lstRomFiles, Qt::Key_F2);
        // Cancelling the settings dialog must not undo the edited title.
        onSettingsDialog(run.window.get(), [](frmSettings& dialog) { click(dialog, "cmdCancel"); });
        run.window->mnuOptionsVantroSettings->trigger();
        EXPECT_EQ(run.titles(), edited);
        run.close();
    }
    ProgramRun run(storeFile);
    run.start(folder(QStringLiteral("start")));
    EXPECT_EQ(run.titles(), edited);
    // The custom title is stored under the ROM's file name, Alpha.nes.
    EXPECT_EQ(storedSection(storeFile, CustomCaptionsSection).value(QStringLiteral("Alpha.nes")),
              QStringLiteral("Zeta Deluxe"));
    run.close();
}
