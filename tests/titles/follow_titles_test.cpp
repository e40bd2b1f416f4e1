// The title table following the ROM folder: new ROMs get the titles a reload gives them, ROMs
// that stay keep theirs.

#include "titles/follow_titles.h"

#include "support/scripted_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace vantro {
using namespace Qt::StringLiterals;
namespace {

// The removed and added fields hold titles, not file names, as "Bravo" and "Mario (3)" show.
struct Case {
    const char* name;
    std::vector<std::pair<QString, QString>> stored; ///< file name, title in the store
    QStringList before;                              ///< the listing the table was loaded from
    std::vector<std::pair<QString, QString>> edited; ///< file name, title changed since
    QStringList after;                               ///< the new listing
    QStringList titles;                              ///< the table's titles afterwards, in order
    QStringList removed;
    QStringList added;
};

// Worked example: with a, b and c all stored as "Mario", the table loaded from a and b is tagged
// to "Mario" and "Mario (2)", and the new c becomes "Mario (3)". Clashes ignore letter case and
// favour staying titles over new ones. A new A.nes listed before b, whose edited title is "A.nes",
// therefore becomes "A.nes (2)". A new x stored as "Mario" skips "mario (2)", which is held by b,
// and becomes "Mario (3)".
std::vector<Case> Cases() {
    return {
        {"a new ROM gets its file name",
         {},
         {u"a.nes"_s, u"c.nes"_s},
         {},
         {u"a.nes"_s, u"b.nes"_s, u"c.nes"_s},
         {u"a.nes"_s, u"b.nes"_s, u"c.nes"_s},
         {},
         {u"b.nes"_s}},
        {"a new ROM gets its stored title",
         {{u"b.nes"_s, u"Bravo"_s}},
         {u"a.nes"_s},
         {},
         {u"a.nes"_s, u"b.nes"_s},
         {u"a.nes"_s, u"Bravo"_s},
         {},
         {u"Bravo"_s}},
        {"a removed ROM leaves",
         {{u"b.nes"_s, u"Bravo"_s}},
         {u"a.nes"_s, u"b.nes"_s, u"c.nes"_s},
         {},
         {u"a.nes"_s, u"c.nes"_s},
         {u"a.nes"_s, u"c.nes"_s},
         {u"Bravo"_s},
         {}},
        {"a renamed ROM leaves and comes under its new name",
         {{u"b.nes"_s, u"Bravo"_s}},
         {u"a.nes"_s, u"b.nes"_s},
         {},
         {u"a.nes"_s, u"z.nes"_s},
         {u"a.nes"_s, u"z.nes"_s},
         {u"Bravo"_s},
         {u"z.nes"_s}},
        {"a new ROM is numbered as a reload numbers it",
         {{u"a.nes"_s, u"Mario"_s}, {u"b.nes"_s, u"Mario"_s}, {u"c.nes"_s, u"Mario"_s}},
         {u"a.nes"_s, u"b.nes"_s},
         {},
         {u"a.nes"_s, u"b.nes"_s, u"c.nes"_s},
         {u"Mario"_s, u"Mario (2)"_s, u"Mario (3)"_s},
         {},
         {u"Mario (3)"_s}},
        {"an edited title stays, whatever the store holds",
         {},
         {u"a.nes"_s, u"b.nes"_s},
         {{u"b.nes"_s, u"Zed"_s}},
         {u"a.nes"_s, u"b.nes"_s, u"c.nes"_s},
         {u"a.nes"_s, u"Zed"_s, u"c.nes"_s},
         {},
         {u"c.nes"_s}},
        {"an edited title stays when a new ROM listed before it has the same title",
         {{u"b.nes"_s, u"A.nes"_s}},
         {u"b.nes"_s},
         {{u"b.nes"_s, u"A.nes"_s}},
         {u"A.nes"_s, u"b.nes"_s},
         {u"A.nes (2)"_s, u"A.nes"_s},
         {},
         {u"A.nes (2)"_s}},
        {"a numbered title stays when the title it was numbered after leaves",
         {{u"a.nes"_s, u"Mario"_s}, {u"b.nes"_s, u"Mario"_s}},
         {u"a.nes"_s, u"b.nes"_s},
         {},
         {u"b.nes"_s},
         {u"Mario (2)"_s},
         {u"Mario"_s},
         {}},
        {"a new ROM whose name differs only in letter case is the one numbered",
         {},
         {u"zelda.nes"_s},
         {},
         {u"Zelda.nes"_s, u"zelda.nes"_s},
         {u"Zelda.nes (2)"_s, u"zelda.nes"_s},
         {},
         {u"Zelda.nes (2)"_s}},
        {"a new ROM skips numbers that staying titles hold",
         {{u"x.nes"_s, u"Mario"_s}},
         {u"a.nes"_s, u"b.nes"_s},
         {{u"a.nes"_s, u"Mario"_s}, {u"b.nes"_s, u"mario (2)"_s}},
         {u"a.nes"_s, u"b.nes"_s, u"x.nes"_s},
         {u"Mario"_s, u"mario (2)"_s, u"Mario (3)"_s},
         {},
         {u"Mario (3)"_s}},
        {"nothing changed",
         {},
         {u"a.nes"_s},
         {{u"a.nes"_s, u"Alpha"_s}},
         {u"a.nes"_s},
         {u"Alpha"_s},
         {},
         {}},
        {"the folder emptied",
         {},
         {u"a.nes"_s, u"b.nes"_s},
         {},
         {},
         {},
         {u"a.nes"_s, u"b.nes"_s},
         {}},
    };
}

TEST(FollowTitles, KeepsTheTitlesOfStayingRomsAndGivesNewOnesTheirReloadedTitles) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        testing::DiskHost fake;
        for (const auto& [file, title] : c.stored)
            fake.store.committed.insert({CustomCaptionsSection, file}, title);
        auto table = std::make_unique<CustomCaptions>();
        LoadCustomCaptions(*table, c.before, fake.host);
        // Tagging numbers repeated titles before any edit, so the table starts as a reload plus
        // tagging would show it.
        CustomCaptions_TagDuplicates(*table);
        // Edits change only the in-memory caption, found by file name, and never touch the store.
        // FollowCustomCaptions must keep them even where the store disagrees.
        for (const auto& [file, title] : c.edited)
            (*table)[std::size_t(CustomCaptions_SearchIndex(*table, u"filename", file))].Caption =
                title;

        const TitleChanges changes = FollowCustomCaptions(*table, c.after, fake.store);

        ASSERT_EQ(UsedCount(*table), c.after.size());
        EXPECT_EQ(TitleListItems(*table), c.titles);
        for (qsizetype i = 0; i < c.after.size(); ++i)
            EXPECT_EQ((*table)[std::size_t(i)].FileName, c.after[i]);
        // Slots past the used ones must hold empty captions, so a removed ROM leaves no stale
        // title behind.
        for (int i = UsedCount(*table); i < CaptionTableSize; ++i)
            ASSERT_TRUE((*table)[std::size_t(i)].Caption.isEmpty());
        EXPECT_EQ(changes.removed, c.removed);
        EXPECT_EQ(changes.added, c.added);
        EXPECT_TRUE(fake.dialogs.calls.empty());
    }
}

// The new listing has one name more than the table holds, because "Game 0000.nes" is put in front
// of the full listing.
TEST(FollowTitles, AFullTableTakesTheFirstRomsWithoutABox) {
    testing::DiskHost fake;
    QStringList names;
    // The names are padded to four digits, for example "Game 0001.nes", so "Game 0000.nes" is the
    // only name not already loaded.
    for (int i = 1; i <= CaptionTableSize; ++i)
        names << QStringLiteral("Game %1.nes").arg(i, 4, 10, QChar(u'0'));
    auto table = std::make_unique<CustomCaptions>();
    LoadCustomCaptions(*table, names, fake.host);

    const TitleChanges changes =
        FollowCustomCaptions(*table, QStringList{u"Game 0000.nes"_s} + names, fake.store);

    EXPECT_EQ(UsedCount(*table), CaptionTableSize);
    EXPECT_EQ((*table)[0].Caption, u"Game 0000.nes"_s);
    EXPECT_EQ(changes.added, QStringList{u"Game 0000.nes"_s});
    // The table keeps the first CaptionTableSize names of the new listing. The last loaded name no
    // longer fits and is reported as removed.
    EXPECT_EQ(changes.removed, QStringList{names.last()});
    EXPECT_TRUE(fake.dialogs.calls.empty()); // no unexpected box either
}

} // namespace
} // namespace vantro
