// The ROM the user chose is the ROM acted on while the followed folder changes under an open box:
// the lists wait for the box, and the actions find their ROM by its exact name. Also: the hint of
// an empty list, and the follow catching up with what the set-up's listing could not see.
#include "following_window.h"

#include "app/lists/list_context_menu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>

#include <algorithm>

using namespace vantro;
using namespace vantro::testing;
using namespace Qt::StringLiterals;

namespace {

class FollowingWindow : public FollowingWindowTest {
protected:
    /// Chooses `title` by the row the list gives it; a ROM is chosen then.
    void chooseRomTitled(const QString& title) {
        window->lstRomFiles->setChosenIndex(window->lstRomFiles->rowOf(title));
        ASSERT_EQ(window->romList->chosenRom().fileName.isEmpty(), false);
    }
};

// ---- The table: a change of the folder under each box that holds the chosen ROM ----------------

enum class Change { AddedBeforeChosen, OtherRemoved, ChosenRemoved };
enum class Action { EditTitleBox, LaunchErrorThenRetry, MenuEditTitle };

const char* changeName(Change change) {
    switch (change) {
    case Change::AddedBeforeChosen:
        return "a ROM added before the chosen one";
    case Change::OtherRemoved:
        return "another ROM removed";
    case Change::ChosenRemoved:
        return "the chosen ROM removed";
    }
    return "";
}

const char* actionName(Action action) {
    switch (action) {
    case Action::EditTitleBox:
        return "Edit Title's input box";
    case Action::LaunchErrorThenRetry:
        return "the launch's error box, then Retry";
    case Action::MenuEditTitle:
        return "the context menu's Edit Title";
    }
    return "";
}

class ChangeUnderABox : public FollowingWindow,
                        public ::testing::WithParamInterface<std::tuple<Change, Action>> {
protected:
    void SetUp() override {
        FollowingWindow::SetUp();
        state.settings.UseCustomListBox = true;
        addRoms({u"b.nes"_s, u"d.nes"_s});
        fake.store.committed.insert({CustomCaptionsSection, u"b.nes"_s}, u"Bravo"_s);
    }

    /// Changes the folder as the case says, and lets the follow list it, while the box is open.
    /// `away`, when given, is where the chosen ROM went before the box: it comes back, unless
    /// the case removes it.
    void changeFolder(Change change, const QString& away = {}) {
        if (change == Change::AddedBeforeChosen) {
            addRoms({u"a.nes"_s});
        } else if (change == Change::OtherRemoved) {
            ASSERT_TRUE(QFile::remove(roms() + u"b.nes"_s));
        }
        if (!away.isEmpty() && change != Change::ChosenRemoved) {
            ASSERT_TRUE(QFile::rename(away, roms() + u"d.nes"_s));
        }
        fireAndWaitForListing();
        // The lists wait for the box.
        EXPECT_EQ(sortedTitles(), (QStringList{u"Bravo"_s, u"d.nes"_s}));
        EXPECT_EQ(files(), (QStringList{u"b.nes"_s, u"d.nes"_s}));
        EXPECT_EQ(countText(), u"File Count: 2"_s);
    }

    QStringList titlesAfter(Change change, const QString& chosenTitle) const {
        switch (change) {
        case Change::AddedBeforeChosen:
            return {u"Bravo"_s, u"a.nes"_s, chosenTitle};
        case Change::OtherRemoved:
            return {chosenTitle};
        case Change::ChosenRemoved:
            return {u"Bravo"_s};
        }
        return {};
    }
};

TEST_P(ChangeUnderABox, TheChosenRomIsTheOneActedOn) {
    const auto [change, action] = GetParam();
    SCOPED_TRACE(std::string(changeName(change)) + ", " + actionName(action));
    openFollowing();
    chooseRomTitled(u"d.nes"_s);
    const QString away = folder(u"start"_s) + u"d.nes"_s;

    QString chosenTitle = u"d.nes"_s;
    if (action == Action::LaunchErrorThenRetry) {
        // d.nes is away when the launch starts: the launch's error box opens. It comes back
        // while the box is open, unless it is the one removed.
        ASSERT_TRUE(QFile::rename(roms() + u"d.nes"_s, away));
        fake.dialogs.onBox = [&](const BoxCall& box) {
            if (box.title != u"Error!"_s || fake.dialogs.calls.size() > 1)
                return;
            changeFolder(change, away);
        };
        fake.dialogs.answerMessage(host::BoxResult::Retry);
        if (change == Change::ChosenRemoved) {
            // Retry tries the same ROM, which is still away: the same box again; Cancel ends.
            fake.dialogs.answerMessage(host::BoxResult::Cancel);
            EXPECT_THROW(window->LaunchCommand(), ProgramEnded);
            ASSERT_EQ(fake.dialogs.calls.size(), 2u);
            EXPECT_EQ(fake.dialogs.calls[1].prompt, fake.dialogs.calls[0].prompt);
            EXPECT_TRUE(fake.processes.starts.empty());
        } else {
            window->LaunchCommand();
            ASSERT_EQ(fake.processes.starts.size(), 1u);
            EXPECT_EQ(fake.processes.starts[0].arguments.value(0), roms() + u"d.nes"_s);
        }
    } else {
        if (change == Change::ChosenRemoved) {
            ASSERT_TRUE(QFile::remove(roms() + u"d.nes"_s));
        }
        fake.dialogs.onBox = [&](const BoxCall&) { changeFolder(change); };
        fake.dialogs.answerInput(u"Delta"_s);
        if (action == Action::EditTitleBox) {
            QTest::keyClick(window->lstRomFiles, Qt::Key_F2);
        } else {
            window->titleMenu->popupAtChosen();
            QMenu* menu = window->titleMenu->menu();
            ASSERT_NE(menu, nullptr);
            menu->findChild<QAction*>(u"mnuListEditTitle"_s)->trigger();
            menu->close();
        }
        ASSERT_EQ(fake.dialogs.calls.size(), 1u);
        // The title goes to the chosen ROM's name, even when its file has gone meanwhile.
        chosenTitle = u"Delta"_s;
    }

    // Nothing was written for another ROM, nor under an empty key.
    EXPECT_EQ(fake.store.value(CustomCaptionsSection, u"b.nes"_s), u"Bravo"_s);
    EXPECT_FALSE(fake.store.value(CustomCaptionsSection, QString()).has_value());
    EXPECT_FALSE(fake.store.value(CustomCaptionsSection, u"a.nes"_s).has_value());
    if (chosenTitle == u"Delta"_s) {
        EXPECT_EQ(fake.store.value(CustomCaptionsSection, u"d.nes"_s), u"Delta"_s);
    } else {
        EXPECT_FALSE(fake.store.value(CustomCaptionsSection, u"d.nes"_s).has_value());
    }

    // Once the box has closed, the lists show what the folder did meanwhile.
    QStringList expected = titlesAfter(change, chosenTitle);
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(waitFor([&] { return sortedTitles() == expected; }))
        << sortedTitles().join(u", "_s).toStdString();
    if (change != Change::ChosenRemoved) {
        EXPECT_EQ(window->romList->chosenRom().fileName, u"d.nes"_s);
        const int entry = CustomCaptions_SearchIndex(state.captions, u"filename", u"d.nes");
        ASSERT_GE(entry, 0);
        EXPECT_EQ(state.captions[std::size_t(entry)].Caption, chosenTitle);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryChangeUnderEveryBox, ChangeUnderABox,
    ::testing::Combine(::testing::Values(Change::AddedBeforeChosen, Change::OtherRemoved,
                                         Change::ChosenRemoved),
                       ::testing::Values(Action::EditTitleBox, Action::LaunchErrorThenRetry,
                                         Action::MenuEditTitle)));

// ---- The file view under a box, and titles that catch up ----------------------------------------

TEST_F(FollowingWindow, AListingWaitsForTheBoxAndShowsOnceItCloses) {
    addRoms({u"b.nes"_s});
    openFollowing();
    bool listedUnderTheBox = false;
    fake.dialogs.onBox = [&](const BoxCall&) {
        addRoms({u"c.nes"_s});
        fireAndWaitForListing();
        listedUnderTheBox = true;
        EXPECT_EQ(files(), (QStringList{u"b.nes"_s}));
        EXPECT_EQ(countText(), u"File Count: 1"_s);
    };
    // No file chosen: the launch says so in a box.
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    window->LaunchCommand();
    ASSERT_TRUE(listedUnderTheBox);
    EXPECT_TRUE(waitFor([&] { return files().size() == 2; }));
    EXPECT_EQ(countText(), u"File Count: 2"_s);
}

TEST_F(FollowingWindow, TitlesThatCouldNotFollowCatchUpOnceTheStoreReadsAgain) {
    state.settings.UseCustomListBox = true;
    addRoms({u"b.nes"_s});
    openFollowing();
    fake.store.failValueReads = true;
    addRoms({u"c.nes"_s});
    watch->fire();
    ASSERT_TRUE(waitFor([&] { return files().size() == 2; }));
    QTest::qWait(RomListPane::TitleRetryMs + 200);
    EXPECT_EQ(sortedTitles(), (QStringList{u"b.nes"_s}));

    // Nothing changes in the folder any more: the titles still follow once the store reads.
    fake.store.failValueReads = false;
    EXPECT_TRUE(waitFor([&] { return sortedTitles().size() == 2; }));
    EXPECT_EQ(sortedTitles(), (QStringList{u"b.nes"_s, u"c.nes"_s}));
}

// A ROM that comes while a box of the set-up is open (after its listing) shows afterwards.
TEST_F(FollowingWindow, ARomAddedUnderASetupBoxShows) {
    state.settings.UseCustomListBox = true;
    QStringList many;
    for (int i = 0; i <= CaptionTableSize; ++i)
        many << QStringLiteral("r%1.nes").arg(i, 4, 10, QChar(u'0'));
    addRoms(many);
    auto fakeWatch = std::make_unique<FakeFolderWatch>();
    watch = fakeWatch.get();
    fake.dialogs.onBox = [&](const BoxCall& box) {
        ASSERT_EQ(box.title, u"File Count Exceeds Max"_s);
        addRoms({u"late.nes"_s});
        watch->fire();
    };
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    MakeGameServices(state, fake.host);
    window = std::make_unique<frmVantro>(state, fake.host, std::move(fakeWatch));
    EXPECT_EQ(watch->folder, roms());
    EXPECT_TRUE(waitFor([&] { return files().contains(u"late.nes"_s); }));
    // The title view holds 1,000 titles: the panel says so beside the files listed.
    EXPECT_EQ(countText(), QStringLiteral("File Count: 1000 of %1").arg(many.size() + 1));
}

// ---- The empty list's hint ----------------------------------------------------------------------

TEST_F(FollowingWindow, AnEmptyFolderShowsAHintThatIsNotAnItem) {
    for (const bool titleView : {false, true}) {
        SCOPED_TRACE(titleView ? "title view" : "file view");
        state.settings.UseCustomListBox = titleView;
        openFollowing();
        ChoiceListView* list =
            titleView ? static_cast<ChoiceListView*>(window->lstRomFiles) : window->flbRomFiles;
        EXPECT_TRUE(list->showsEmptyHint());
        EXPECT_EQ(list->model()->rowCount(), 0);
        EXPECT_EQ(countText(), u"File Count: 0"_s);
        EXPECT_TRUE(list->emptyHint().startsWith(u"No ROMs in "_s + roms()));
        EXPECT_TRUE(list->emptyHint().contains(u"Options → Vantro Settings"_s));
        EXPECT_EQ(list->accessibleDescription(), list->emptyHint());
        // Nothing to choose: the launch says so.
        fake.dialogs.answerMessage(host::BoxResult::Ok);
        window->LaunchCommand();
        EXPECT_EQ(fake.dialogs.messagePrompts().value(0),
                  u"Please select a file before launching!"_s);
        fake.dialogs.calls.clear();

        // A ROM comes: the hint goes, and so does its description.
        addRoms({u"a.nes"_s});
        watch->fire();
        ASSERT_TRUE(waitFor([&] { return list->model()->rowCount() == 1; }));
        EXPECT_FALSE(list->showsEmptyHint());
        EXPECT_TRUE(list->accessibleDescription().isEmpty());

        // A filter that hides every ROM is not an empty folder.
        QTest::keyClicks(list, u"zz"_s);
        EXPECT_EQ(list->model()->rowCount(), 0);
        EXPECT_FALSE(list->showsEmptyHint());
        window.reset();
        ASSERT_TRUE(QFile::remove(roms() + u"a.nes"_s));
    }
}

} // namespace
