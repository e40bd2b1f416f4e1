// The play history in the real window: the View menu and the kept view, the tooltip's play line,
// the favourite mark (Ctrl+D, the entry's accessible description), forgetting after asking, and
// the chosen ROM through the views.

#include "app/history/play_history_menus.h"
#include "app/history/play_history_ui.h"
#include "app/lists/list_filter_model.h"
#include "history/game_history.h"
#include "history/play_history.h"
#include "history/play_history_text.h"
#include "titles/custom_captions.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>

namespace vantro {
namespace {

// Fixture: a window over three ROMs in the file view, whose history database under the test root
// already holds two sessions before any window opens, so everything the window shows about play is
// read back from that file.
class PlayHistoryWindow : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // With the custom list box off, flbRomFiles is the list in use; TitleViewShowsTheSame
        // turns it on to test lstRomFiles instead.
        state.settings.UseCustomListBox = false; // the file view
        state.playHistoryFile = root.path() + QStringLiteral("/data/Vantro/history.sqlite");
        addRoms(
            {QStringLiteral("Alpha.nes"), QStringLiteral("Beta.nes"), QStringLiteral("Gamma.nes")});
        // The history is written here through its own PlayHistory, with keys from PlayKeyOfPath,
        // and is closed when this scope ends.
        PlayHistory history(state.playHistoryFile);
        ASSERT_TRUE(history.open());
        // Beta played long ago and long; Gamma last, briefly; Alpha never.
        ASSERT_TRUE(history.addSession(
            {PlayKeyOfPath(rom(u"Beta.nes")), rom(u"Beta.nes"), betaDay, 12000}));
        // Beta's 12000 seconds are 200 minutes, which the tooltip gives as "3 h 20 min"; gammaDay
        // is later than betaDay, so Gamma comes first among the recently played.
        ASSERT_TRUE(history.addSession(
            {PlayKeyOfPath(rom(u"Gamma.nes")), rom(u"Gamma.nes"), gammaDay, 125}));
    }

    // The full path of a ROM that addRoms placed in the roms folder, as the sessions above record
    // it.
    QString rom(const char16_t* name) const {
        return folder(QStringLiteral("roms")) + QString::fromUtf16(name);
    }

    /// Shows the window and opens its history, whose records come from the writing thread.
    void openWithHistory() {
        openShown();
        // The records come from the writing thread, so the test waits up to ten seconds for the
        // history to be loaded before it asks the views anything.
        window->playHistory->openHistory();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return window->playHistory->history().isLoaded(); }, 10'000));
    }

    /// The texts the file list shows, in order.
    QStringList shown() const { return testing::ShownTexts(*window->flbRomFiles); }

    // Looks only in the list's own model, which the filter and the view may narrow; gives an
    // invalid index when no row shows exactly this text.
    QModelIndex entry(const QString& text) const {
        QAbstractItemModel* model = window->flbRomFiles->model();
        const QModelIndexList found =
            model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
        return found.isEmpty() ? QModelIndex() : found.first();
    }

    // entry gives a row of the filter model, while setChosenIndex takes a row of the source, so
    // sourceRow maps one to the other.
    void choose(const QString& text) {
        window->flbRomFiles->setChosenIndex(
            window->flbRomFiles->filterModel()->sourceRow(entry(text).row()));
    }

    QDateTime betaDay = QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
    QDateTime gammaDay = QDateTime(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
};

TEST_F(PlayHistoryWindow, ViewMenuSitsBetweenOptionsAndHelp) {
    openWithHistory();
    QStringList bar;
    for (QAction* action : window->menuBar()->actions())
        bar << action->text();
    EXPECT_EQ(bar, (QStringList{QStringLiteral("&Options"), QStringLiteral("&View"),
                                QStringLiteral("&Help")}));
    QStringList view;
    for (QAction* action : window->playHistory->mnuView->actions())
        view << action->text();
    EXPECT_EQ(view, (QStringList{QStringLiteral("&All ROMs"), QStringLiteral("&Favourites"),
                                 QStringLiteral("&Recently Played"), QString(),
                                 QStringLiteral("One &Line per Game"),
                                 QStringLiteral("Preferred Re&gions\u2026")}));
    EXPECT_TRUE(window->playHistory->mnuViewAll->isChecked());
    EXPECT_TRUE(
        window->mnuOptions->actions().contains(window->playHistory->mnuOptionsClearHistory));
    EXPECT_EQ(window->playHistory->mnuOptionsClearHistory->text(),
              QStringLiteral("&Clear Play History\u2026"));
}

// The expected line is built with the default locale and the local date of betaDay, so it holds in
// any language setting and time zone.
TEST_F(PlayHistoryWindow, ToolTipsTellThePlay) {
    openWithHistory();
    const QLocale locale;
    const QString betaLine =
        QStringLiteral("Played once, 3 h 20 min, last on ") +
        locale.toString(betaDay.toLocalTime().date(), QStringLiteral("d MMM yyyy"));
    EXPECT_TRUE(entry(QStringLiteral("Beta.nes"))
                    .data(Qt::ToolTipRole)
                    .toString()
                    .endsWith(u'\n' + betaLine));
    EXPECT_TRUE(entry(QStringLiteral("Alpha.nes"))
                    .data(Qt::ToolTipRole)
                    .toString()
                    .endsWith(QStringLiteral("\nNever played")));
    // A session written by another process shows at a later tooltip: the history is read again
    // off the window's thread as soon as a tooltip (or the look every two seconds) sees the
    // files changed.
    {
        // The second writer stands for another process; its scope ends before the window reads
        // again.
        PlayHistory other(state.playHistoryFile);
        ASSERT_TRUE(
            other.addSession({PlayKeyOfPath(rom(u"Alpha.nes")), rom(u"Alpha.nes"), gammaDay, 1}));
    }
    // The spy exists before the tooltip is asked for, so a changed signal from the reread cannot
    // be missed.
    QSignalSpy reread(&window->playHistory->history(), &GameHistory::changed);
    // Asking for a tooltip only starts the reread off the window's thread; the new text is checked
    // after changed arrives.
    entry(QStringLiteral("Alpha.nes")).data(Qt::ToolTipRole);
    ASSERT_TRUE(reread.wait(10'000));
    // Alpha's single session lasts one second, and the expected text has no duration between
    // "once," and "last on".
    EXPECT_TRUE(entry(QStringLiteral("Alpha.nes"))
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("\nPlayed once, last on ")));
}

TEST_F(PlayHistoryWindow, CtrlDMarksAFavourite) {
    openWithHistory();
    choose(QStringLiteral("Alpha.nes"));
    // The list needs focus for the key click to reach the Ctrl+D shortcut.
    window->flbRomFiles->setFocus();
    QTest::keyClick(window->flbRomFiles, Qt::Key_D, Qt::ControlModifier);
    const QModelIndex alpha = entry(QStringLiteral("Alpha.nes"));
    EXPECT_TRUE(alpha.data(FavouriteRole).toBool());
    EXPECT_FALSE(entry(QStringLiteral("Beta.nes")).data(FavouriteRole).toBool());
    // The mark lives in FavouriteRole; the text shown is unchanged.
    EXPECT_EQ(alpha.data(Qt::DisplayRole).toString(), QStringLiteral("Alpha.nes"));
    // Screen readers hear the mark as the entry's description.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window->flbRomFiles);
    ASSERT_NE(list, nullptr);
    QStringList descriptions;
    // Only Alpha and Beta are collected, in the order the accessible children give them, so Beta's
    // empty description shows the mark is not on every entry.
    for (int n = 0; n < list->childCount(); ++n)
        if (QAccessibleInterface* child = list->child(n))
            if (child->text(QAccessible::Name) == QStringLiteral("Alpha.nes") ||
                child->text(QAccessible::Name) == QStringLiteral("Beta.nes"))
                descriptions << child->text(QAccessible::Name) + u'=' +
                                    child->text(QAccessible::Description);
    EXPECT_EQ(descriptions,
              (QStringList{QStringLiteral("Alpha.nes=Favourite"), QStringLiteral("Beta.nes=")}));
    // It is written, under the ROM's own hash (the ROM was read on the writing thread).
    EXPECT_TRUE(QTest::qWaitFor([this] {
        // A fresh PlayHistory reads the file on each poll; the favourite is written on the writing
        // thread, so the check waits for it.
        const QHash<QString, PlayRecord> records = PlayHistory(state.playHistoryFile).records();
        for (const PlayRecord& record : records)
            if (record.favourite && record.lastPath == rom(u"Alpha.nes"))
                return record.key.startsWith(QStringLiteral("sha1:"));
        return false;
    }));
    // The menu's entry shows the tick; Ctrl+D again takes the mark away.
    QTest::keyClick(window->flbRomFiles, Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(entry(QStringLiteral("Alpha.nes")).data(FavouriteRole).toBool());
}

TEST_F(PlayHistoryWindow, ViewsShowTheirRomsAndAreKept) {
    openWithHistory();
    choose(QStringLiteral("Beta.nes"));
    // toggleFavourite works on the chosen ROM, here Beta.
    window->playHistory->lists().toggleFavourite(); // Beta is a favourite
    window->playHistory->mnuViewRecentlyPlayed->trigger();
    // Alpha has never been played, so it is left out; Gamma, played later, comes before Beta.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Gamma.nes"), QStringLiteral("Beta.nes")}));
    // Beta stays the chosen ROM after the view changes.
    EXPECT_EQ(window->romList->chosenRom().fileName, QStringLiteral("Beta.nes"));
    auto* count = window->findChild<QLabel*>(QStringLiteral("pRomCount"));
    // The count reads as rows shown out of all ROMs.
    EXPECT_EQ(count->text(), QStringLiteral("File Count: 2 of 3"));
    // The filter works inside the view.
    window->flbRomFiles->filterModel()->setFilterText(QStringLiteral("bet"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Beta.nes")});
    window->flbRomFiles->filterModel()->setFilterText(QString());

    window->playHistory->mnuViewFavourites->trigger();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Beta.nes")});
    EXPECT_EQ(window->romList->chosenRom().fileName, QStringLiteral("Beta.nes"));
    // The view is kept in the settings as the text "Favourites" under ViewKey; the test reads it
    // from the fake store.
    EXPECT_EQ(fake.store.read(SettingsSection, PlayHistoryMenus::ViewKey, {}),
              QStringLiteral("Favourites"));

    // Kept across runs.
    window.reset();
    openWithHistory();
    EXPECT_TRUE(window->playHistory->mnuViewFavourites->isChecked());
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Beta.nes")});
    window->playHistory->mnuViewAll->trigger();
    EXPECT_EQ(shown().size(), 3);
}

// The title view shows the same: the tooltip's line and the mark, found through the title's ROM.
TEST_F(PlayHistoryWindow, TitleViewShowsTheSame) {
    state.settings.UseCustomListBox = true;
    // The caption is put in the store before the window opens, so that the title view shows "The
    // Beta Game" in place of the file name.
    fake.store.committed.insert({CustomCaptionsSection, QStringLiteral("Beta.nes")},
                                QStringLiteral("The Beta Game"));
    openWithHistory();
    // Marked through the history by path with an empty key, so the view must find Beta's record
    // through the title's ROM.
    window->playHistory->history().setFavourite(rom(u"Beta.nes"), {}, true);
    QAbstractItemModel& model = *window->lstRomFiles->model();
    const QModelIndexList found = model.match(model.index(0, 0), Qt::DisplayRole,
                                              QStringLiteral("The Beta Game"), 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found.first().data(FavouriteRole).toBool());
    EXPECT_EQ(found.first().data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Favourite"));
    EXPECT_TRUE(found.first()
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("\nPlayed once, 3 h 20 min, last on ")));
    window->playHistory->mnuViewRecentlyPlayed->trigger();
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles << model.index(row, 0).data().toString();
    // Gamma has no caption, so it shows its file name.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Gamma.nes"), QStringLiteral("The Beta Game")}));
}

TEST_F(PlayHistoryWindow, ForgettingAsksFirst) {
    openWithHistory();
    choose(QStringLiteral("Beta.nes"));
    // Cancel leaves Beta's record in place.
    fake.dialogs.answerMessage(host::BoxResult::Cancel);
    window->playHistory->lists().forgetChosen();
    EXPECT_TRUE(window->playHistory->history().find(rom(u"Beta.nes"), {}).has_value());
    // The list changes while the box is open: the ROM forgotten is still the one chosen.
    fake.dialogs.onBox = [this](const testing::BoxCall&) { choose(QStringLiteral("Gamma.nes")); };
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    window->playHistory->lists().forgetChosen();
    EXPECT_FALSE(window->playHistory->history().find(rom(u"Beta.nes"), {}).has_value());
    EXPECT_TRUE(window->playHistory->history().find(rom(u"Gamma.nes"), {}).has_value());
    fake.dialogs.onBox = nullptr;

    fake.dialogs.answerMessage(host::BoxResult::Ok);
    // Clearing also asks first; the file is polled until empty because the writing happens on the
    // writing thread.
    window->playHistory->mnuOptionsClearHistory->trigger();
    EXPECT_FALSE(window->playHistory->history().find(rom(u"Gamma.nes"), {}).has_value());
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return PlayHistory(state.playHistoryFile).records().isEmpty(); }));
}

TEST_F(PlayHistoryWindow, BrokenHistoryIsToldOnce) {
    QFile::remove(state.playHistoryFile);
    QFile broken(state.playHistoryFile);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // 3000 bytes of text, which cannot be read as a database.
    broken.write(QByteArray("scribbles ").repeated(300));
    broken.close();
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    openWithHistory();
    // Only one box is shown, and it names the path the broken file was moved to, with the
    // ".broken-" suffix.
    ASSERT_EQ(fake.dialogs.messagePrompts().size(), 1);
    EXPECT_TRUE(fake.dialogs.messagePrompts().first().contains(state.playHistoryFile +
                                                               QStringLiteral(".broken-")));
    window.reset();
    // The window opens again over the same fake dialogs, so the count of prompts stays at one.
    openWithHistory(); // the new one is sound: no box again
    EXPECT_EQ(fake.dialogs.messagePrompts().size(), 1);
}

} // namespace
} // namespace vantro
