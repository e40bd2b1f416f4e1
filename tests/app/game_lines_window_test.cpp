// One line per game in the real window: the View menu's tick kept across runs, the lines and the
// count, the filter that finds a line by any of its versions, the tooltip, `Other Versions ▸`
// launching the version chosen, and the lines following the folder.
#include "window_fixture.h"

#include "app/history/play_history_menus.h"
#include "app/lines/game_lines.h"
#include "app/lines/game_lines_menus.h"
#include "app/lists/list_filter.h"
#include "app/lists/list_filter_model.h"
#include "identify/rom_hashes.h"
#include "settings/app_settings.h"
#include "support/fake_folder_watch.h"
#include "titles/custom_captions.h"

#include <QLabel>
#include <QMenu>

using namespace vantro;
using namespace vantro::testing;

namespace {

class GameLinesWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        state.settings.UseCustomListBox = false;
        state.identityPlaces = {root.filePath(QStringLiteral("dat")),
                                root.filePath(QStringLiteral("cache/rom-hashes"))};
        // Three versions of one game, one of another, and a ROM the DAT does not know; the DAT
        // also knows a version that is not in the folder yet.
        QByteArray dat;
        for (const char* game : {"Quest (USA)", "Quest (Europe)", "Quest (Japan)", "Other (Japan)"})
            dat += addIdentifiedRom(QString::fromLatin1(game));
        dat += addIdentifiedRom(QStringLiteral("Quest (World)"), false);
        WriteFile(folder(QStringLiteral("roms")) + QStringLiteral("Loose.nes"), "loose");
        WriteFile(folder(QStringLiteral("roms")) + QStringLiteral("set.dat"), dat);
        fake.store.committed.insert({SettingsSection, GameLinesMenus::RegionsKey},
                                    QStringLiteral("USA, World, Europe, Japan"));
    }

    static QByteArray romBytes(const QString& game) { return game.toUtf8().repeated(64); }

    /// Writes the ROM "<game>.nes" (when `write`) and gives the DAT's entry for it.
    QByteArray addIdentifiedRom(const QString& game, bool write = true) {
        const QByteArray bytes = romBytes(game);
        if (write)
            WriteFile(folder(QStringLiteral("roms")) + game + QStringLiteral(".nes"), bytes);
        const HashedBytes hashes = HashRom(bytes).whole;
        return QStringLiteral(
                   "game ( name \"%1\" rom ( name \"%1.nes\" size %2 crc %3 sha1 %4 ) )\n")
            .arg(game)
            .arg(hashes.size)
            .arg(hashes.crc32, 8, 16, QLatin1Char('0'))
            .arg(QString::fromLatin1(hashes.sha1.toHex()))
            .toUtf8();
    }

    void openIdentified() {
        openShown();
        window->romList->startIdentifying();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->romList->identities().isChecking(); }));
    }

    QStringList shown() const { return ShownTexts(*window->flbRomFiles); }

    QString count() const {
        return window->findChild<QLabel*>(QStringLiteral("pRomCount"))->text();
    }

    void choose(const QString& name) {
        window->flbRomFiles->setChosenIndex(int(window->flbRomFiles->items().indexOf(name)));
    }

    QString toolTipOf(const QString& text) const {
        QAbstractItemModel& model = *window->flbRomFiles->model();
        const QModelIndexList found =
            model.match(model.index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
        return found.isEmpty() ? QString() : found.first().data(Qt::ToolTipRole).toString();
    }

    /// The entries of `Other Versions ▸` as the file list's menu shows them for the chosen ROM.
    QMenu* otherVersionsMenu() const {
        QMenu* menu = window->fileMenu->menu();
        emit menu->aboutToShow();
        return menu->findChild<QMenu*>(QStringLiteral("mnuListOtherVersions"));
    }

    static QStringList texts(const QMenu& menu) {
        QStringList result;
        for (const QAction* action : menu.actions())
            result << action->text();
        return result;
    }

    const QStringList all = {QStringLiteral("Loose.nes"), QStringLiteral("Other (Japan).nes"),
                             QStringLiteral("Quest (Europe).nes"),
                             QStringLiteral("Quest (Japan).nes"),
                             QStringLiteral("Quest (USA).nes")};
};

} // namespace

TEST_F(GameLinesWindow, TheTickShowsOneLinePerGameCountsAndFiltersAndIsKept) {
    openIdentified();
    EXPECT_FALSE(window->gameLines->mnuViewOneLinePerGame->isChecked());
    EXPECT_EQ(shown(), all);
    window->gameLines->mnuViewOneLinePerGame->trigger();
    EXPECT_TRUE(window->gameLines->mnuViewOneLinePerGame->isChecked());
    const QStringList lines = {QStringLiteral("Loose.nes"), QStringLiteral("Other (Japan).nes"),
                               QStringLiteral("Quest (USA).nes")};
    EXPECT_EQ(shown(), lines);
    EXPECT_EQ(count(), QStringLiteral("File Count: 3 of 5"));
    EXPECT_EQ(fake.store.read(SettingsSection, GameLinesMenus::OnKey, {}), QStringLiteral("True"));
    EXPECT_TRUE(toolTipOf(QStringLiteral("Quest (USA).nes"))
                    .endsWith(QStringLiteral(
                        "\nOther versions:\n  Quest (Europe).nes\n  Quest (Japan).nes")));
    EXPECT_FALSE(toolTipOf(QStringLiteral("Loose.nes")).contains(QStringLiteral("Other versions")));

    // The filter finds a line by any version's name, and counts lines of files.
    window->fileFilter->type(QStringLiteral("japan"));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Other (Japan).nes"),
                                    QStringLiteral("Quest (USA).nes")}));
    EXPECT_EQ(count(), QStringLiteral("File Count: 2 of 5"));
    window->fileFilter->close();
    EXPECT_EQ(count(), QStringLiteral("File Count: 3 of 5"));

    // Kept across runs.
    window.reset();
    openIdentified();
    EXPECT_TRUE(window->gameLines->mnuViewOneLinePerGame->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == lines; }))
        << shown().join(u'|').toStdString();

    // Off: every file, and the list's own count.
    window->gameLines->mnuViewOneLinePerGame->trigger();
    EXPECT_EQ(shown(), all);
    EXPECT_EQ(count(), QStringLiteral("File Count: 5"));
    EXPECT_EQ(fake.store.read(SettingsSection, GameLinesMenus::OnKey, {}), QStringLiteral("False"));
}

TEST_F(GameLinesWindow, OtherVersionsLaunchTheVersionChosenAsEnterWould) {
    openIdentified();
    window->gameLines->setOn(true);
    choose(QStringLiteral("Quest (USA).nes"));
    QMenu* versions = otherVersionsMenu();
    ASSERT_NE(versions, nullptr);
    ASSERT_TRUE(versions->menuAction()->isVisible());
    ASSERT_EQ(texts(*versions), (QStringList{QStringLiteral("Quest (Europe).nes"),
                                             QStringLiteral("Quest (Japan).nes")}));

    versions->actions().at(0)->trigger();
    ASSERT_EQ(fake.processes.starts.size(), 1u);
    EXPECT_EQ(fake.processes.starts[0].arguments.first(),
              folder(QStringLiteral("roms")) + QStringLiteral("Quest (Europe).nes"));
    // The version launched is the line now, and the chosen ROM.
    EXPECT_EQ(window->romList->chosenRom().fileName, QStringLiteral("Quest (Europe).nes"));
    EXPECT_TRUE(shown().contains(QStringLiteral("Quest (Europe).nes")));
    EXPECT_FALSE(shown().contains(QStringLiteral("Quest (USA).nes")));

    // A ROM alone has no other versions: the entry shows, disabled.
    choose(QStringLiteral("Loose.nes"));
    versions = otherVersionsMenu();
    EXPECT_TRUE(versions->menuAction()->isVisible());
    EXPECT_FALSE(versions->menuAction()->isEnabled());

    // A version that went while the menu was open is not launched: the user is told.
    choose(QStringLiteral("Quest (Europe).nes"));
    versions = otherVersionsMenu();
    ASSERT_EQ(texts(*versions), (QStringList{QStringLiteral("Quest (Japan).nes"),
                                             QStringLiteral("Quest (USA).nes")}));
    QFile::remove(folder(QStringLiteral("roms")) + QStringLiteral("Quest (Japan).nes"));
    window->flbRomFiles->refresh();
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    versions->actions().at(0)->trigger();
    EXPECT_EQ(fake.processes.starts.size(), 1u);
    EXPECT_EQ(fake.dialogs.messagePrompts().last(),
              QStringLiteral("\"Quest (Japan).nes\" is no longer in the ROM folder."));

    // Off: no Other Versions in the menu.
    window->gameLines->setOn(false);
    EXPECT_FALSE(otherVersionsMenu()->menuAction()->isVisible());
}

// A version that comes, goes or is identified later joins or leaves its game's line, and the
// chosen line stays chosen.
TEST_F(GameLinesWindow, LinesFollowTheFolderWithoutMovingTheChoice) {
    openShown();
    auto romWatch = std::make_unique<FakeFolderWatch>();
    FakeFolderWatch& roms = *romWatch;
    window->followFolder(std::move(romWatch));
    window->romList->startIdentifying();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->romList->identities().isChecking(); }));
    window->gameLines->setOn(true);
    ASSERT_TRUE(window->gameLines->lines().chooseVersion(QStringLiteral("Quest (Japan).nes")));
    // Not the preferred version, but chosen: it stays the line.
    window->gameLines->lines().regroup();
    EXPECT_EQ(window->romList->chosenRom().fileName, QStringLiteral("Quest (Japan).nes"));
    EXPECT_TRUE(shown().contains(QStringLiteral("Quest (Japan).nes")));

    // The preferred version goes: the game keeps its line, the choice stays.
    QFile::remove(folder(QStringLiteral("roms")) + QStringLiteral("Quest (USA).nes"));
    roms.fire();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window->gameLines->lines().otherVersions(QStringLiteral("Quest (Japan).nes")) ==
               QStringList{QStringLiteral("Quest (Europe).nes")};
    }));
    EXPECT_EQ(window->romList->chosenRom().fileName, QStringLiteral("Quest (Japan).nes"));
    EXPECT_EQ(shown(),
              (QStringList{QStringLiteral("Loose.nes"), QStringLiteral("Other (Japan).nes"),
                           QStringLiteral("Quest (Japan).nes")}));

    // A version that comes stands alone until it is identified, then joins the game's line.
    WriteFile(folder(QStringLiteral("roms")) + QStringLiteral("Quest (World).nes"),
              romBytes(QStringLiteral("Quest (World)")));
    roms.fire();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window->gameLines->lines().otherVersions(QStringLiteral("Quest (Japan).nes")) ==
               QStringList(
                   {QStringLiteral("Quest (Europe).nes"), QStringLiteral("Quest (World).nes")});
    }));
    EXPECT_EQ(window->romList->chosenRom().fileName, QStringLiteral("Quest (Japan).nes"));
    EXPECT_EQ(count(), QStringLiteral("File Count: 3 of 5"));

    // Another choice lets the game show its preferred version again.
    choose(QStringLiteral("Loose.nes"));
    window->gameLines->lines().regroup();
    EXPECT_EQ(shown(),
              (QStringList{QStringLiteral("Loose.nes"), QStringLiteral("Other (Japan).nes"),
                           QStringLiteral("Quest (World).nes")}));
    EXPECT_EQ(window->romList->chosenRom().fileName, QStringLiteral("Loose.nes"));
}

// Preferred Regions… asks in a box and keeps the answer; a cancelled box changes nothing.
TEST_F(GameLinesWindow, PreferredRegionsAreAskedForAndKept) {
    openIdentified();
    window->gameLines->setOn(true);
    fake.dialogs.answerInput(QStringLiteral("japan, europe"));
    window->gameLines->mnuViewPreferredRegions->trigger();
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_EQ(fake.dialogs.calls[0].title, QStringLiteral("Preferred Regions"));
    EXPECT_EQ(fake.dialogs.calls[0].defaultText, QStringLiteral("USA, World, Europe, Japan"));
    EXPECT_TRUE(shown().contains(QStringLiteral("Quest (Japan).nes")));
    EXPECT_EQ(fake.store.read(SettingsSection, GameLinesMenus::RegionsKey, {}),
              QStringLiteral("Japan, Europe"));

    fake.dialogs.answerInput(QString()); // cancelled
    window->gameLines->mnuViewPreferredRegions->trigger();
    EXPECT_EQ(window->gameLines->lines().preferredRegions(),
              (QStringList{QStringLiteral("Japan"), QStringLiteral("Europe")}));
}

// The title view shows the same lines under their titles, and finds a line by a hidden version's
// title.
TEST_F(GameLinesWindow, TheTitleViewShowsTheLinesUnderTheirTitles) {
    state.settings.UseCustomListBox = true;
    fake.store.committed.insert({CustomCaptionsSection, QStringLiteral("Quest (Japan).nes")},
                                QStringLiteral("Kuesuto"));
    openIdentified();
    window->gameLines->setOn(true);
    EXPECT_EQ(ShownTexts(*window->lstRomFiles),
              (QStringList{QStringLiteral("Loose.nes"), QStringLiteral("Other (Japan).nes"),
                           QStringLiteral("Quest (USA).nes")}));
    const QAbstractItemModel& model = *window->lstRomFiles->model();
    EXPECT_EQ(count(), QStringLiteral("File Count: 3 of 5"));
    const QModelIndexList line = model.match(
        model.index(0, 0), Qt::DisplayRole, QStringLiteral("Quest (USA).nes"), 1, Qt::MatchExactly);
    ASSERT_EQ(line.size(), 1);
    EXPECT_TRUE(
        line.first()
            .data(Qt::ToolTipRole)
            .toString()
            .endsWith(QStringLiteral("\nOther versions:\n  Quest (Europe).nes\n  Kuesuto")));

    window->titleFilter->type(QStringLiteral("kues"));
    EXPECT_EQ(ShownTexts(*window->lstRomFiles), QStringList{QStringLiteral("Quest (USA).nes")});
    window->titleFilter->close();
}

// Lines are kept for a folder: another folder whose files have the same names (none of them
// identified) shows every file at once, before its lines are made.
TEST_F(GameLinesWindow, AnotherFolderWithTheSameNamesIsNotGroupedLikeTheFirst) {
    QDir(root.path()).mkdir(QStringLiteral("other"));
    for (const QString& name : all)
        WriteFile(folder(QStringLiteral("other")) + name, "another dump");
    openIdentified();
    window->gameLines->setOn(true);
    ASSERT_EQ(shown().size(), 3);
    window->romList->setFolder(folder(QStringLiteral("other")));
    EXPECT_EQ(shown(), all);
    EXPECT_TRUE(
        window->gameLines->lines().otherVersions(QStringLiteral("Quest (USA).nes")).isEmpty());
}
