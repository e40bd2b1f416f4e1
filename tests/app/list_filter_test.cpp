// Type to filter in the main window, in both views.
#include "app/lists/list_filter.h"
#include "app/lists/list_filter_model.h"
#include "window_fixture.h"

#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <functional>

using namespace vantro;
using namespace vantro::testing;

namespace {

/// Runs each test in the file view (false) and in the title view (true).
class Filter : public WindowTest, public ::testing::WithParamInterface<bool> {
protected:
    // The view setting and the four ROMs go in before openShown, so the window opens on the
    // parameter's view already listing them; the Escape test repeats addRoms, reset and openShown
    // so that the window lists the extra entries.
    void SetUp() override {
        WindowTest::SetUp();
        state.settings.UseCustomListBox = GetParam();
        addRoms({QStringLiteral("Super Mario.nes"), QStringLiteral("mario kart.nes"),
                 QStringLiteral("Zelda.nes"), QStringLiteral("Metroid.nes")});
        openShown();
    }
    // Both views are ChoiceListView; true picks the title view, lstRomFiles, and false the file
    // view, flbRomFiles, matching the names Titles and Files given below.
    ChoiceListView* list() const {
        return GetParam() ? static_cast<ChoiceListView*>(window->lstRomFiles)
                          : static_cast<ChoiceListView*>(window->flbRomFiles);
    }
    // Each view has a ListFilter of its own, and field() is the line edit that filter shows, so
    // these helpers always act on the view under test.
    ListFilter* filter() const { return GetParam() ? window->titleFilter : window->fileFilter; }
    QLineEdit* field() const { return filter()->field(); }
    // Takes a row of the view's own list rather than of the filtered model that shown reads;
    // chosenIndex gives such a row, which is why chosen still names Zelda while it is the only row
    // shown.
    QString text(int sourceRow) const {
        return GetParam() ? window->lstRomFiles->itemText(sourceRow)
                          : window->flbRomFiles->itemText(sourceRow);
    }
    /// The texts the list shows, top to bottom.
    QStringList shown() const {
        // Goes through list()->model(), the filtered model, so it lists only the rows that pass
        // the filter, in the view's order.
        QStringList texts;
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            texts << list()->model()->index(row, 0).data().toString();
        return texts;
    }
    QString chosen() const { return text(list()->chosenIndex()); }
    void choose(const QString& name) {
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            if (text(row) == name)
                list()->setChosenIndex(row);
        // A fatal assertion here returns only from choose; the failure is still recorded against
        // the test.
        ASSERT_EQ(chosen(), name);
    }
    /// Types `text` as a user does: the first character in the list, the rest in the field.
    void typeInList(const QString& text) {
        // The first key must reach the list, since that key is what opens the field and moves
        // focus into it; the rest go straight to the field.
        QTest::keyClicks(list(), text.left(1));
        QTest::keyClicks(field(), text.mid(1));
    }
    QString countPanel() const { return window->panel(QStringLiteral("pRomCount"))->text(); }
    QString romPath(const QString& name) const { return folder(QStringLiteral("roms")) + name; }
    // True when the current row's rectangle lies wholly inside the viewport, that is, when the
    // list has scrolled to it.
    bool chosenIsInView() const {
        return list()->viewport()->rect().contains(list()->visualRect(list()->currentIndex()));
    }
};

INSTANTIATE_TEST_SUITE_P(BothViews, Filter, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Titles" : "Files"; });

} // namespace

TEST_P(Filter, TypingOpensTheFieldAlongTheListsBottomAndFiltersIgnoringCase) {
    EXPECT_FALSE(field()->isVisible());
    QTest::keyClicks(list(), QStringLiteral("M"));
    ASSERT_TRUE(field()->isVisible());
    EXPECT_EQ(field()->text(), QStringLiteral("M"));
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(field()->accessibleName(), QStringLiteral("Filter"));
    const QRect l = list()->geometry();
    const QRect f = field()->geometry();
    // The field lies over the list's bottom edge, inset by the frame on the left, right and
    // bottom.
    EXPECT_EQ(f.bottom(), l.bottom() - list()->frameWidth());
    EXPECT_EQ(f.left(), l.left() + list()->frameWidth());
    EXPECT_EQ(f.right(), l.right() - list()->frameWidth());
    // Viewport geometry is in the list's coordinates, so adding the list's y compares it with the
    // field's; the rows must end at or above the field so that none hide behind it.
    EXPECT_LE(list()->viewport()->geometry().bottom() + list()->y(), f.top());
    EXPECT_EQ(shown().size(), 3); // Zelda has no m
    EXPECT_FALSE(shown().contains(QStringLiteral("Zelda.nes")));

    QTest::keyClicks(field(), QStringLiteral("aR"));
    // The order is the view's own, so the matches are sorted before comparing: "maR" matches Super
    // Mario and mario kart ignoring case, but not Metroid.
    QStringList matches = shown();
    matches.sort(Qt::CaseInsensitive);
    EXPECT_EQ(matches,
              QStringList({QStringLiteral("mario kart.nes"), QStringLiteral("Super Mario.nes")}));
    // While filtering, the panel reads matches of total, here 2 of 4.
    EXPECT_EQ(countPanel(), QStringLiteral("File Count: 2 of 4"));

    // The field follows the list when the window's size changes.
    window->resize(window->width() + 40, window->height() + 30);
    // The wait lets the resize and the layout work it causes run before the field's place is
    // checked.
    QTest::qWait(20);
    EXPECT_EQ(field()->geometry().bottom(), list()->geometry().bottom() - list()->frameWidth());
    EXPECT_EQ(field()->width(), list()->width() - 2 * list()->frameWidth());
}

TEST_P(Filter, KeysWithCtrlOrAltAndKeysThatTypeNothingLeaveTheFieldClosed) {
    QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(list(), Qt::Key_Z, Qt::AltModifier);
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Tab);
    // Modified keys and keys that type no text, such as Down and Tab, must not open the field, and
    // the panel keeps its plain count without an "of".
    EXPECT_FALSE(filter()->isOpen());
    EXPECT_EQ(shown().size(), 4);
    EXPECT_EQ(countPanel(), QStringLiteral("File Count: 4"));
}

TEST_P(Filter, TheChosenEntryStaysChosenOrTheFirstShownIsChosenWithItsSnapshot) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Only Zelda gets a snapshot, a red one, so the picture shows whether the chosen entry's
    // snapshot was loaded; Metroid has none.
    ASSERT_TRUE(picture.save(folder(QStringLiteral("snaps")) + QStringLiteral("Zelda.png")));
    choose(QStringLiteral("Metroid.nes"));
    typeInList(QStringLiteral("me"));
    EXPECT_EQ(chosen(), QStringLiteral("Metroid.nes")); // still shown: still chosen
    ASSERT_TRUE(waitForPictures());
    EXPECT_FALSE(window->imgSnapshot->hasPicture());
    // The two Backspaces take out "me", so "zel" is typed afresh; Metroid is then filtered out and
    // the only shown entry, Zelda, becomes chosen.
    QTest::keyClick(field(), Qt::Key_Backspace);
    QTest::keyClick(field(), Qt::Key_Backspace);
    QTest::keyClicks(field(), QStringLiteral("zel"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Zelda.nes")});
    EXPECT_EQ(chosen(), QStringLiteral("Zelda.nes"));
    ASSERT_TRUE(waitForPictures());
    ASSERT_TRUE(window->imgSnapshot->hasPicture()); // as for a click on it
    EXPECT_EQ(window->imgSnapshot->image().pixelColor(0, 0), QColor(Qt::red));
}

TEST_P(Filter, EscapeClearsAndClosesTheFieldShowsAllAndKeepsTheChosenEntryInView) {
    // Enough entries that the list scrolls.
    QStringList many;
    // Two hundred more entries, Quest 000 to Quest 199, make the list scroll; the window is then
    // opened again so it lists all 204.
    for (int i = 0; i < 200; ++i)
        many << QStringLiteral("Quest %1.nes").arg(i, 3, 10, QLatin1Char('0'));
    addRoms(many);
    window.reset();
    openShown();
    // Only 170 to 179 contain "Quest 17": in Quest 017 a 0 follows the space.
    typeInList(QStringLiteral("Quest 17"));
    EXPECT_EQ(shown().size(), 10); // 170 to 179
    // End and PageDown typed in the field move the choice in the list, leaving the last match,
    // Quest 179, chosen.
    QTest::keyClick(field(), Qt::Key_End);
    QTest::keyClick(field(), Qt::Key_PageDown);
    const QString picked = chosen();
    EXPECT_EQ(picked, QStringLiteral("Quest 179.nes"));
    // Escape must empty and hide the field, show all 204 again, keep Quest 179 chosen and give
    // focus back to the list.
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(filter()->isOpen());
    EXPECT_FALSE(field()->isVisible());
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_EQ(shown().size(), 204);
    EXPECT_EQ(chosen(), picked);
    EXPECT_TRUE(list()->hasFocus());
    // The wait lets the list scroll to the chosen row once the full list is back.
    QTest::qWait(20);
    EXPECT_TRUE(chosenIsInView());
    EXPECT_EQ(countPanel(), QStringLiteral("File Count: 204"));
    // With the field gone, the viewport reaches the frame again, less any horizontal scroll bar:
    // for a list 300 high with a 1-pixel frame and no bar, its bottom is 298.
    EXPECT_EQ(list()->viewport()->geometry().bottom(),
              list()->height() - 1 - list()->frameWidth() -
                  (list()->horizontalScrollBar()->isVisible()
                       ? list()->horizontalScrollBar()->height()
                       : 0));
}

TEST_P(Filter, ArrowAndPageKeysInTheFieldMoveTheChoiceInTheList) {
    typeInList(QStringLiteral("r")); // Super Mario, mario kart, Metroid in the list's order
    ASSERT_EQ(shown().size(), 3);
    const QStringList order = shown();
    EXPECT_EQ(chosen(), order[0]);
    // Each step gives a key and the index in order that it should leave chosen; PageUp and
    // PageDown go to the first and last of the three.
    const struct {
        Qt::Key key;
        int row;
    } steps[] = {{Qt::Key_Down, 1},
                 {Qt::Key_Down, 2},
                 {Qt::Key_Up, 1},
                 {Qt::Key_PageUp, 0},
                 {Qt::Key_PageDown, 2}};
    for (const auto& step : steps) {
        QTest::keyClick(field(), step.key);
        EXPECT_EQ(chosen(), order[step.row]) << "key " << step.key;
        EXPECT_TRUE(field()->hasFocus());
    }
    EXPECT_EQ(field()->text(), QStringLiteral("r"));
}

TEST_P(Filter, EnterInTheFieldLaunchesTheChosenEntry) {
    typeInList(QStringLiteral("ZEL"));
    // Return launches the chosen Zelda, whose full path is the fake start's first argument; keypad
    // Enter launches it a second time.
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(fake.processes.starts.size(), 1u);
    EXPECT_EQ(fake.processes.starts[0].arguments.first(), romPath(QStringLiteral("Zelda.nes")));
    QTest::keyClick(field(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(fake.processes.starts.size(), 2u);
}

TEST_P(Filter, ANoMatchShowsAnEmptyListAndTheFieldStaysOpenToBeCorrected) {
    typeInList(QStringLiteral("mx"));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(filter()->isOpen());
    EXPECT_TRUE(field()->isVisible());
    EXPECT_EQ(countPanel(), QStringLiteral("File Count: 0 of 4"));
    // The answer is queued before Return because the message box opens during that key.
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    QTest::keyClick(field(), Qt::Key_Return); // nothing chosen: the usual box
    EXPECT_TRUE(fake.processes.starts.empty());
    // One Backspace leaves "m", which shows three entries again and chooses one of them.
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_EQ(shown().size(), 3);
    EXPECT_EQ(countPanel(), QStringLiteral("File Count: 3 of 4"));
    EXPECT_FALSE(chosen().isEmpty());
}

TEST_P(Filter, TypingInTheListAgainAddsToTheOpenField) {
    typeInList(QStringLiteral("ma"));
    list()->setFocus();
    // With a filter open, typing in the list adds to the field's text instead of starting a new
    // filter, and focus moves back to the field.
    QTest::keyClicks(list(), QStringLiteral("R"));
    EXPECT_EQ(field()->text(), QStringLiteral("maR"));
    EXPECT_TRUE(field()->hasFocus());
    QTest::keyClick(list(), Qt::Key_Escape); // Escape on the list closes it too
    EXPECT_FALSE(filter()->isOpen());
}

// A space would show as nothing in the field while it hides entries: no filter begins with one,
// however it comes (typed in the list, committed by an input method, typed at the start of the
// field, pasted, or left at the start by a deletion).
TEST_P(Filter, AFilterNeverBeginsWithASpace) {
    // A space on the list and an input method's committed spaces both begin with a space, so
    // neither opens the filter.
    QTest::keyClick(list(), Qt::Key_Space);
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("  "));
    QCoreApplication::sendEvent(list(), &committed);
    EXPECT_FALSE(filter()->isOpen());
    EXPECT_EQ(shown().size(), 4);

    // Each row opens the filter with "ma", edits the field one way, and gives the text left once
    // leading spaces are dropped; deleting the o of "o mario" leaves "mario".
    const struct {
        const char* what;
        std::function<void(QLineEdit&)> edit;
        QString text;
    } rows[] = {
        {"a space typed at the start",
         [](QLineEdit& f) {
             f.home(false);
             QTest::keyClick(&f, Qt::Key_Space);
         },
         QStringLiteral("ma")},
        {"a space typed in an emptied field",
         [](QLineEdit& f) {
             f.clear();
             QTest::keyClicks(&f, QStringLiteral(" z"));
         },
         QStringLiteral("z")},
        {"pasted", [](QLineEdit& f) { f.setText(QStringLiteral("  me")); }, QStringLiteral("me")},
        {"left by a deletion",
         [](QLineEdit& f) {
             f.setText(QStringLiteral("o mario"));
             f.home(false);
             QTest::keyClick(&f, Qt::Key_Delete);
         },
         QStringLiteral("mario")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        typeInList(QStringLiteral("ma"));
        row.edit(*field());
        EXPECT_EQ(field()->text(), row.text);
        EXPECT_EQ(filter()->isOpen(), true);
        // Closing resets the filter, so the next row's typeInList opens it from nothing.
        filter()->close();
    }
}

TEST_P(Filter, TheCountPanelShowsItsOwnTextAgainWhenTheFieldCloses) {
    // F5 does not change the count panel; the filter's count does not either once closed.
    addRoms({QStringLiteral("Mother.nes")});
    // Mother.nes is added after the window opened, so only an F5 that rereads the folder can list
    // it; "mot" matches no other entry.
    QTest::keyClick(list(), Qt::Key_F5);
    typeInList(QStringLiteral("mot"));
    if (GetParam()) {
        // The title view's F5 refills the list from the titles: the new file is not among them.
        EXPECT_EQ(countPanel(), QStringLiteral("File Count: 0 of 4"));
    } else {
        EXPECT_EQ(countPanel(), QStringLiteral("File Count: 1 of 5"));
    }
    QTest::keyClick(field(), Qt::Key_F5); // F5 in the field works as on the list
    QTest::keyClick(field(), Qt::Key_Escape);
    // After Escape the panel shows its text from before the filter, 4, even though the file view
    // now lists five entries.
    EXPECT_EQ(countPanel(), QStringLiteral("File Count: 4"));
}

TEST_P(Filter, ViewsOfTheOtherKindAreNotFilteredAndNothingIsStored) {
    typeInList(QStringLiteral("zel"));
    ChoiceListView* other = GetParam() ? static_cast<ChoiceListView*>(window->flbRomFiles)
                                       : static_cast<ChoiceListView*>(window->lstRomFiles);
    EXPECT_FALSE(other->filterModel()->isFiltering());
    window->close();
    // Closing writes no filter text: the settings section holds only the entries written before
    // typing.
    EXPECT_EQ(fake.store.count(SettingsSection), 14); // the settings written before, no more
}

// ---- The title view's own keys --------------------------------------------------------------

using TitleFilter = WindowTest;

TEST_F(TitleFilter, ShiftEnterAndF2InTheFieldRenameTheChosenTitleAndF5RefillsTheList) {
    state.settings.UseCustomListBox = true;
    addRoms({QStringLiteral("Alpha.nes"), QStringLiteral("Beta.nes"), QStringLiteral("Gamma.nes")});
    openShown();
    // "b" typed in the list and "et" in the field make "bet", which shows only Beta.nes and
    // chooses it.
    QTest::keyClicks(window->lstRomFiles, QStringLiteral("b"));
    QLineEdit* field = window->titleFilter->field();
    QTest::keyClicks(field, QStringLiteral("et"));
    ASSERT_EQ(window->lstRomFiles->itemText(window->lstRomFiles->chosenIndex()),
              QStringLiteral("Beta.nes"));

    // The input box's answer is queued before F2, which opens the box; the prompt names the
    // entry's current title.
    fake.dialogs.answerInput(QStringLiteral("Better"));
    QTest::keyClick(field, Qt::Key_F2);
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_EQ(fake.dialogs.calls[0].prompt, QStringLiteral("Enter new title for: Beta.nes"));
    // The renamed entry stays where it is, and the others keep their titles.
    const QStringList titles = [&] {
        QStringList t;
        for (int i = 0; i < window->lstRomFiles->count(); ++i)
            t << window->lstRomFiles->itemText(i);
        return t;
    }();
    EXPECT_EQ(titles, QStringList({QStringLiteral("Alpha.nes"), QStringLiteral("Better"),
                                   QStringLiteral("Gamma.nes")}));
    // The Enter that closes the box is released over the field: it launches nothing.
    QTest::keyRelease(field, Qt::Key_Return);
    EXPECT_TRUE(fake.processes.starts.empty());

    fake.dialogs.answerInput(QStringLiteral("Best"));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(fake.processes.starts.size(), 1u); // Shift+Enter launches and renames, as on the list
    EXPECT_EQ(window->lstRomFiles->itemText(window->lstRomFiles->chosenIndex()),
              QStringLiteral("Best"));
    // The launch uses the file's name, Beta.nes, although its title is now Best.
    EXPECT_EQ(fake.processes.starts[0].arguments.first(),
              folder(QStringLiteral("roms")) + QStringLiteral("Beta.nes"));

    QTest::keyClick(field, Qt::Key_F5); // refills the list sorted, under the filter
    // Two Backspaces leave "b" and "es" makes "bes", which only the title Best contains, so the
    // refilled list kept the new title.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("es"));
    QStringList shown;
    for (int row = 0; row < window->lstRomFiles->model()->rowCount(); ++row)
        shown << window->lstRomFiles->model()->index(row, 0).data().toString();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Best")});
}

TEST_P(Filter, TextAnInputMethodCommitsToTheListFiltersAsTyping) {
    QInputMethodEvent composing(QStringLiteral("z"), {});
    QCoreApplication::sendEvent(list(), &composing);
    // Text an input method is still composing does not open the filter.
    EXPECT_FALSE(filter()->isOpen()); // still being composed
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("Ze"));
    // Only the committed "Ze" opens it, taking that text as if typed, and it matches only
    // Zelda.nes ignoring case.
    QCoreApplication::sendEvent(list(), &committed);
    ASSERT_TRUE(filter()->isOpen());
    EXPECT_EQ(field()->text(), QStringLiteral("Ze"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Zelda.nes")});
}
