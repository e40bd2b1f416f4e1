// The chosen ROM in both views: kept through F5 and through the set-up after the settings dialog
// while it is still listed; Home, End and Space; and no row that looks current but is not chosen.
#include "app/dialogs/settings_dialog.h"
#include "app/lists/list_filter.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace vantro;
using namespace vantro::testing;
using namespace Qt::StringLiterals;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QColor& colour, std::ostream* out) {
    *out << (colour.isValid() ? colour.name().toStdString() : std::string("none"));
}
QT_END_NAMESPACE

namespace {

/// Runs each test in the file view (false) and in the title view (true).
class RomChoice : public WindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        state.settings.UseCustomListBox = GetParam();
        addRoms({u"Alpha.nes"_s, u"Bravo.nes"_s, u"Charlie.nes"_s, u"Delta.nes"_s});
        snapshot(folder(u"snaps"_s), u"Charlie.png"_s, Qt::red);
        openShown();
    }

    static void snapshot(const QString& folder, const QString& name, QColor colour) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(folder + name));
    }

    /// The list in use (the view may change in the settings).
    ChoiceListView* list() const {
        return state.settings.UseCustomListBox ? static_cast<ChoiceListView*>(window->lstRomFiles)
                                               : static_cast<ChoiceListView*>(window->flbRomFiles);
    }
    ListFilter* filter() const {
        return state.settings.UseCustomListBox ? window->titleFilter : window->fileFilter;
    }
    /// The exact name of the chosen ROM; empty when none is chosen.
    QString chosen() const { return window->romList->chosenRom().fileName; }
    /// Chooses the ROM named `name` as a click would (its title is its name here).
    void choose(const QString& name) {
        const QModelIndexList found = list()->model()->match(
            list()->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list()->setCurrentIndex(found.first());
        ASSERT_EQ(chosen(), name);
    }
    QColor shownColour() const {
        EXPECT_TRUE(waitForPictures());
        return window->imgSnapshot->hasPicture() ? window->imgSnapshot->image().pixelColor(0, 0)
                                                 : QColor();
    }
    /// True when no row looks current, or the one that does is the chosen one.
    bool onlyTheChosenRowLooksCurrent() const {
        const QModelIndex current = list()->currentIndex();
        return !current.isValid() || list()->selectionModel()->isSelected(current);
    }
    QString countPanel() const { return window->panel(u"pRomCount"_s)->text(); }

    /// Opens the settings dialog, lets `change` change it, and saves.
    void settingsSave(const std::function<void(frmSettings&)>& change) {
        QTimer::singleShot(0, window.get(), [this, change] {
            auto* dialog = window->findChild<frmSettings*>();
            if (dialog == nullptr) {
                ADD_FAILURE() << "the settings dialog did not open";
                return;
            }
            change(*dialog);
            dialog->findChild<QPushButton*>(u"cmdSave"_s)->click();
        });
        window->mnuOptionsVantroSettings->trigger();
    }
};

INSTANTIATE_TEST_SUITE_P(BothViews, RomChoice, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Titles" : "Files"; });

/// A change after which the chosen ROM is looked for again.
struct KeepCase {
    const char* what;
    std::function<void()> act;
    QString chosenAfter;  ///< empty: none is chosen
    QColor colourAfter{}; ///< the picture shown afterwards; none when invalid
    bool fileViewOnly = false;
};

} // namespace

TEST_P(RomChoice, F5AndTheSetUpKeepTheChosenRomWhileItIsListed) {
    const auto f5 = [this] { QTest::keyClick(list(), Qt::Key_F5); };
    const QString roms = folder(u"roms"_s);
    const std::vector<KeepCase> cases = {
        {"F5", f5, u"Charlie.nes"_s, Qt::red},
        {"F5 after a ROM came before it",
         [&] {
             WriteFile(roms + u"Aardvark.nes"_s);
             f5();
             // The title view's F5 fills the list from the titles, which the follow keeps.
             EXPECT_EQ(list()->model()->rowCount(), GetParam() ? 4 : 5);
         },
         u"Charlie.nes"_s, Qt::red},
        // The title view's F5 does not read the folder: its titles stay as the follow left them.
        {"F5 after it was deleted",
         [&] {
             ASSERT_TRUE(QFile::remove(roms + u"Charlie.nes"_s));
             f5();
         },
         QString(), QColor(), true},
        {"Settings, Save", [this] { settingsSave([](frmSettings&) {}); }, u"Charlie.nes"_s,
         Qt::red},
        {"Settings, the other view, Save",
         [this] {
             settingsSave(
                 [](frmSettings& d) { d.findChild<QCheckBox*>(u"UseCustomListBox"_s)->toggle(); });
         },
         u"Charlie.nes"_s, Qt::red},
        {"Settings, another snapshot folder, Save: the picture follows",
         [this] {
             QDir(root.path()).mkdir(u"other snaps"_s);
             snapshot(folder(u"other snaps"_s), u"Charlie.png"_s, Qt::green);
             settingsSave([this](frmSettings& d) {
                 d.findChild<QLineEdit*>(u"txtSnapshotFolder"_s)->setText(folder(u"other snaps"_s));
             });
         },
         u"Charlie.nes"_s, Qt::green},
        {"Settings, another ROM folder with a file of that name, Save",
         [this] {
             QDir(root.path()).mkdir(u"other roms"_s);
             WriteFile(folder(u"other roms"_s) + u"Charlie.nes"_s);
             settingsSave([this](frmSettings& d) {
                 d.findChild<QLineEdit*>(u"txtRomFolder"_s)->setText(folder(u"other roms"_s));
             });
         },
         QString()},
    };
    for (const KeepCase& c : cases) {
        if (c.fileViewOnly && GetParam())
            continue;
        SCOPED_TRACE(c.what);
        choose(u"Charlie.nes"_s);
        ASSERT_EQ(shownColour(), QColor(Qt::red));

        c.act();
        QTest::qWait(0); // what the lists do once the event is over
        EXPECT_EQ(chosen(), c.chosenAfter);
        EXPECT_EQ(shownColour(), c.colourAfter);
        EXPECT_TRUE(onlyTheChosenRowLooksCurrent());
        if (!c.chosenAfter.isEmpty() && chosen() == c.chosenAfter) {
            // The next Enter launches it.
            QTest::keyClick(list(), Qt::Key_Return);
            EXPECT_EQ(fake.processes.starts.size(), 1u);
            EXPECT_EQ(fake.processes.starts.back().arguments.value(0),
                      folder(u"roms"_s) + c.chosenAfter);
        }
        window.reset();
        fake.processes.starts.clear();
        SetUp(); // the folders and settings as they were; the window opened again
    }
}

TEST_P(RomChoice, AfterStartNoRowLooksCurrentUntilOneIsChosen) {
    ASSERT_TRUE(list()->hasFocus());
    EXPECT_EQ(chosen(), QString());
    EXPECT_FALSE(list()->currentIndex().isValid());
    // So the first Down chooses the first row.
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(chosen(), u"Alpha.nes"_s);
    EXPECT_TRUE(onlyTheChosenRowLooksCurrent());
}

TEST_P(RomChoice, HomeEndAndSpaceChooseARow) {
    const struct {
        const char* what;
        QString before; ///< chosen before the key; empty: none
        Qt::Key key;
        QString after;
    } rows[] = {
        {"Home, none chosen", {}, Qt::Key_Home, u"Alpha.nes"_s},
        {"End, none chosen", {}, Qt::Key_End, u"Delta.nes"_s},
        {"Home", u"Charlie.nes"_s, Qt::Key_Home, u"Alpha.nes"_s},
        {"End", u"Bravo.nes"_s, Qt::Key_End, u"Delta.nes"_s},
        {"Home on the first row", u"Alpha.nes"_s, Qt::Key_Home, u"Alpha.nes"_s},
        {"Space, none current: the first row", {}, Qt::Key_Space, u"Alpha.nes"_s},
        {"Space on the chosen row", u"Charlie.nes"_s, Qt::Key_Space, u"Charlie.nes"_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        list()->setFocus();
        if (row.before.isEmpty())
            list()->setChosenIndex(-1);
        else
            choose(row.before);
        QTest::keyClick(list(), row.key);
        EXPECT_EQ(chosen(), row.after);
        EXPECT_TRUE(onlyTheChosenRowLooksCurrent());
        EXPECT_EQ(shownColour(), row.after == u"Charlie.nes"_s ? QColor(Qt::red) : QColor());
        // A space never opens the filter: every ROM stays shown.
        EXPECT_FALSE(filter()->isOpen());
        EXPECT_EQ(list()->model()->rowCount(), 4);
        EXPECT_EQ(countPanel(), u"File Count: 4"_s);
    }
}

// A chosen ROM that goes leaves no neighbour looking current.
TEST_P(RomChoice, WhenTheChosenRowGoesNoOtherLooksCurrent) {
    choose(u"Charlie.nes"_s);
    // Gone from the folder and listed again (the file view's F5), or its title taken out (as the
    // follow takes out the title of a file that went).
    if (GetParam()) {
        window->lstRomFiles->removeItem(window->lstRomFiles->chosenIndex());
    } else {
        ASSERT_TRUE(QFile::remove(folder(u"roms"_s) + u"Charlie.nes"_s));
        QTest::keyClick(list(), Qt::Key_F5);
    }
    QTest::qWait(0);
    EXPECT_EQ(chosen(), QString());
    EXPECT_FALSE(list()->currentIndex().isValid());
}
