// The one model of the ROMs under the real window: its facts are found when they come, so that
// painting and laying out many rows in every view reads no file and no database.

#include "app/history/play_history_menus.h"
#include "app/lines/game_lines.h"
#include "app/lines/game_lines_menus.h"
#include "app/lists/list_filter_model.h"
#include "app/lists/rom_list_model.h"
#include "history/game_history.h"
#include "history/play_history.h"
#include "window_fixture.h"

#include <QDir>
#include <QFile>

namespace vantro {
namespace {

class RomModelWindow : public testing::WindowTest {
protected:
    static constexpr int RomCount = 10000;

    void SetUp() override {
        WindowTest::SetUp();
        historyFolder = root.path() + QStringLiteral("/data/Vantro");
        state.playHistoryFile = historyFolder + QStringLiteral("/history.sqlite");
        for (int i = 0; i < RomCount; ++i)
            names << QStringLiteral("Game %1.nes").arg(i, 5, 10, QLatin1Char('0'));
        addRoms(names);
    }

    /// Every hundredth ROM played, every three hundredth a favourite as well.
    void writeHistory() {
        PlayHistory history(state.playHistoryFile);
        ASSERT_TRUE(history.open());
        const QDateTime day(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
        for (int i = 0; i < RomCount; i += 100) {
            const QString path = folder(QStringLiteral("roms")) + names.at(i);
            ASSERT_TRUE(history.addSession({PlayKeyOfPath(path), path, day.addSecs(i), 60}));
            if (i % 300 == 0) {
                ASSERT_TRUE(history.setFavourite(PlayKeyOfPath(path), path, true));
            }
        }
    }

    /// Paints the list in use from its top to its bottom, a page at a time, and asks every row
    /// shown for what its tooltip-free roles hold, as a screen reader would.
    static void paintAndReadEveryRow(ChoiceListView& list) {
        QAbstractItemModel& model = *list.model();
        for (int row = 0; row < model.rowCount(); row += 40) {
            list.scrollTo(model.index(row, 0));
            list.viewport()->repaint();
        }
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            (void)index.data(Qt::DisplayRole);
            (void)index.data(FavouriteRole);
            (void)index.data(Qt::AccessibleDescriptionRole);
        }
    }

    QStringList names;
    QString historyFolder;
};

TEST_F(RomModelWindow, PaintingAndLayingOutEveryViewReadsNoFileAndNoDatabase) {
    for (const bool titleView : {false, true}) {
        SCOPED_TRACE(titleView ? "title view" : "file view");
        state.settings.UseCustomListBox = titleView;
        if (titleView)
            fake.dialogs.answerMessage(host::BoxResult::Ok); // the title table holds 1,000
        writeHistory();
        openShown();
        window->playHistory->openHistory();
        ChoiceListView& list = titleView ? static_cast<ChoiceListView&>(*window->lstRomFiles)
                                         : static_cast<ChoiceListView&>(*window->flbRomFiles);
        PlayHistoryMenus& views = *window->playHistory;
        views.setView(PlayHistoryMenus::View::Favourites);
        // The favourites among the rows the list holds (the title view holds the first 1,000).
        const int favourites = titleView ? 4 : 34;
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.model()->rowCount() == favourites; }))
            << list.model()->rowCount();
        views.setView(PlayHistoryMenus::View::All);

        // From here on no fact may be looked up: the history's files go, and would come back
        // with any use of the database.
        ASSERT_TRUE(QDir(historyFolder).removeRecursively());
        fake.files.factLooks = 0;
        fake.files.headReads = 0;
        const int listings = fake.files.listingsOf(folder(QStringLiteral("roms")));

        const struct {
            const char* name;
            PlayHistoryMenus::View view;
            bool lines;
            int rows;
        } cases[] = {
            {"All ROMs", PlayHistoryMenus::View::All, false, titleView ? 1000 : RomCount},
            {"Favourites", PlayHistoryMenus::View::Favourites, false, favourites},
            {"Recently Played", PlayHistoryMenus::View::RecentlyPlayed, false,
             titleView ? 10 : RomCount / 100},
            {"One Line per Game", PlayHistoryMenus::View::All, true, titleView ? 1000 : RomCount},
        };
        for (const auto& v : cases) {
            SCOPED_TRACE(v.name);
            views.setView(v.view);
            window->gameLines->setOn(v.lines);
            EXPECT_EQ(list.model()->rowCount(), v.rows);
            // Laid out again as after a change of the history, the listing or the filter.
            list.filterModel()->rowRuleChanged();
            list.filterModel()->linesChanged();
            paintAndReadEveryRow(list);
        }
        // The most recently played comes first.
        views.setView(PlayHistoryMenus::View::RecentlyPlayed);
        EXPECT_EQ(list.model()->index(0, 0).data(FileNameRole).toString(),
                  titleView ? QStringLiteral("Game 00900.nes") : QStringLiteral("Game 09900.nes"));
        window->gameLines->setOn(false);
        views.setView(PlayHistoryMenus::View::All);

        EXPECT_EQ(fake.files.factLooks, 0);
        EXPECT_EQ(fake.files.headReads, 0);
        EXPECT_EQ(fake.files.listingsOf(folder(QStringLiteral("roms"))), listings);
        EXPECT_FALSE(QFile::exists(state.playHistoryFile)) << "the database was opened";
        window.reset();
    }
}

} // namespace
} // namespace vantro
