// The title table: loading from the file list and the store, numbering equal titles, searching,
// the title check and saving.

#include "titles/custom_captions.h"

#include "common/app_identity.h"
#include "host/native_settings_store.h"
#include "support/scripted_host.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace vantro {
using namespace Qt::StringLiterals;
namespace {

using testing::DiskHost;

// Zero-pads to four digits, so 7 gives "Game 0007.nes" and every name is distinct.
QStringList FileNames(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("Game %1.nes").arg(i, 4, 10, QChar(u'0'));
    return names;
}

// A table whose first entries hold `titles` (file names made up), the rest free.
std::unique_ptr<CustomCaptions> TableWithTitles(const QStringList& titles) {
    auto table = std::make_unique<CustomCaptions>();
    // File names follow the index, so entry 1 is "rom1.nes"; the file name searches below rely on
    // this.
    for (qsizetype i = 0; i < titles.size(); ++i) {
        (*table)[std::size_t(i)].FileName = QStringLiteral("rom%1.nes").arg(i);
        (*table)[std::size_t(i)].Caption = titles[i];
    }
    return table;
}

QStringList Titles(const CustomCaptions& table, int count) {
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles << table[std::size_t(i)].Caption;
    return titles;
}

// True when every entry from `first` to the table's end has neither a file name nor a title, which
// shows an operation touched nothing beyond the entries it was given.
bool FreeFrom(const CustomCaptions& table, int first) {
    for (int i = first; i < CaptionTableSize; ++i)
        if (!table[std::size_t(i)].FileName.isEmpty() || !table[std::size_t(i)].Caption.isEmpty())
            return false;
    return true;
}

class CaptionTableTest : public ::testing::Test {
protected:
    // Each test gets a fresh host with an empty store and no scripted boxes.
    DiskHost fake;
    std::unique_ptr<CustomCaptions> table = std::make_unique<CustomCaptions>();
};

TEST_F(CaptionTableTest, LoadPairsEachFileWithItsStoredTitleOrItsName) {
    fake.store.committed.insert({CustomCaptionsSection, QStringLiteral("b.nes")},
                                QStringLiteral("Bravo"));
    // A title stored as an empty string is kept empty rather than replaced by the file name, as
    // entry 2 shows below.
    fake.store.committed.insert({CustomCaptionsSection, QStringLiteral("c.nes")}, QString());
    // A title stored under another letter case of the name belongs to another file.
    fake.store.committed.insert({CustomCaptionsSection, QStringLiteral("a.nes")},
                                QStringLiteral("Alpha"));
    fake.store.committed.insert({CustomCaptionsSection, QStringLiteral("D.nes")},
                                QStringLiteral("Delta"));

    LoadCustomCaptions(*table, {u"a.nes"_s, u"b.nes"_s, u"c.nes"_s, u"d.nes"_s}, fake.host);

    EXPECT_EQ(UsedCount(*table), 4);
    // Only "D.nes" is stored, not "d.nes", so the fourth file falls back to its own name.
    EXPECT_EQ(Titles(*table, 4), (QStringList{u"Alpha"_s, u"Bravo"_s, QString(), u"d.nes"_s}));
    EXPECT_EQ((*table)[2].FileName, u"c.nes"_s);
    EXPECT_EQ(TitleListItems(*table), (QStringList{u"Alpha"_s, u"Bravo"_s, QString(), u"d.nes"_s}));
    EXPECT_TRUE(FreeFrom(*table, 4));
}

TEST_F(CaptionTableTest, EachLoadReplacesTheWholeTable) {
    // The second load has fewer files, so entries 2 to 4 left from the first load must be cleared.
    LoadCustomCaptions(*table, FileNames(5), fake.host);
    LoadCustomCaptions(*table, {u"x.nes"_s, u"y.nes"_s}, fake.host);
    EXPECT_EQ(UsedCount(*table), 2);
    EXPECT_EQ(TitleListItems(*table), (QStringList{u"x.nes"_s, u"y.nes"_s}));
    EXPECT_TRUE(FreeFrom(*table, 2));

    // An empty file list leaves every entry free.
    LoadCustomCaptions(*table, {}, fake.host);
    EXPECT_EQ(UsedCount(*table), 0);
    EXPECT_TRUE(TitleListItems(*table).isEmpty());
    EXPECT_TRUE(FreeFrom(*table, 0));
}

TEST_F(CaptionTableTest, LoadsAtMostTheTableSizeWithOneMessage) {
    struct Case {
        int files;
        bool message;
    };
    // Exactly the table size loads with no box; one file more loads the same number of entries and
    // shows one box.
    for (const Case& c : {Case{CaptionTableSize, false}, Case{CaptionTableSize + 1, true}}) {
        SCOPED_TRACE(c.files);
        // A fresh host per case keeps the box count separate, while the same table is reused, so
        // each load must replace what the previous case left.
        DiskHost host;
        // The answer is scripted only when a box is expected; an unscripted box would fail the
        // test.
        if (c.message)
            host.dialogs.answerMessage(host::BoxResult::Ok);
        const QStringList names = FileNames(c.files);

        LoadCustomCaptions(*table, names, host.host);

        ASSERT_EQ(host.dialogs.calls.size(), c.message ? 1u : 0u);
        if (c.message) {
            const testing::BoxCall& box = host.dialogs.calls[0];
            EXPECT_EQ(box.prompt, u"The custom list box only supports up to 1000 custom "
                                  u"captions. Vantro will only load as many as possible!"_s);
            EXPECT_EQ(box.style, 64);
            EXPECT_EQ(box.title, u"File Count Exceeds Max"_s);
        }
        EXPECT_EQ(UsedCount(*table), CaptionTableSize);
        // The extra last name is dropped, and the first names keep their order.
        EXPECT_EQ(TitleListItems(*table), names.first(CaptionTableSize));
        EXPECT_EQ((*table)[CaptionTableSize - 1].FileName, names[CaptionTableSize - 1]);
    }
}

TEST(CaptionNumbering, MakesTitlesEqualIgnoringCaseDistinct) {
    struct Case {
        const char* what;
        QStringList titles;
        QStringList expected;
    };
    // A full table of one title checks that numbering runs all the way up to the table size.
    QStringList sameTitle(CaptionTableSize, u"Same"_s);
    QStringList sameNumbered{u"Same"_s};
    for (int n = 2; n <= CaptionTableSize; ++n)
        sameNumbered << QStringLiteral("Same (%1)").arg(n);
    // Distinct titles except the very last entry, which repeats the first in other letters.
    QStringList lastRepeatsFirst;
    for (int i = 0; i < CaptionTableSize - 1; ++i)
        lastRepeatsFirst << QStringLiteral("Title %1").arg(i);
    lastRepeatsFirst << u"TITLE 0"_s;
    // Only the last entry changes, because "TITLE 0" equals "Title 0" ignoring case and no earlier
    // entry holds "title 0 (2)".
    QStringList lastNumbered = lastRepeatsFirst;
    lastNumbered.last() = u"TITLE 0 (2)"_s;

    // Traced on the first case: "a" is the first later match of "A" and becomes "a (2)"; "B"
    // matches nothing; the last "A" becomes "A (3)" since the count for "A" goes on rising.
    const std::vector<Case> cases{
        {"later equal titles are numbered in order",
         {u"A"_s, u"a"_s, u"B"_s, u"A"_s},
         {u"A"_s, u"a (2)"_s, u"B"_s, u"A (3)"_s}},
        {"later passes see earlier numbers",
         {u"A"_s, u"A (2)"_s, u"A"_s},
         {u"A"_s, u"A (2)"_s, u"A (2) (2)"_s}},
        {"letters beyond ASCII", {u"Él"_s, u"él"_s}, {u"Él"_s, u"él (2)"_s}},
        {"a single entry", {u"A"_s}, {u"A"_s}},
        {"an empty title ends the numbered range",
         {u"A"_s, QString(), u"A"_s},
         {u"A"_s, QString(), u"A"_s}},
        {"an empty first title stops at once",
         {QString(), u"A"_s, u"a"_s},
         {QString(), u"A"_s, u"a"_s}},
        {"a full table of one title", sameTitle, sameNumbered},
        {"a full table reaches its last entry", lastRepeatsFirst, lastNumbered},
        {"a number already taken by an earlier title is skipped",
         {u"Zelda (2)"_s, u"Zelda"_s, u"Zelda"_s},
         {u"Zelda (2)"_s, u"Zelda"_s, u"Zelda (3)"_s}},
        {"taken in other letters",
         {u"zelda (2)"_s, u"Zelda"_s, u"ZELDA"_s},
         {u"zelda (2)"_s, u"Zelda"_s, u"ZELDA (3)"_s}},
        {"several taken numbers in a row, later ones counting on",
         {u"Zelda (2)"_s, u"ZELDA (3)"_s, u"Zelda"_s, u"Zelda"_s, u"zelda"_s},
         {u"Zelda (2)"_s, u"ZELDA (3)"_s, u"Zelda"_s, u"Zelda (4)"_s, u"zelda (5)"_s}},
        // As with "A (2)" above: a number equal to a later title is parted by the later pass.
        {"a number equal to a later title",
         {u"Zelda"_s, u"Zelda"_s, u"zelda (2)"_s},
         {u"Zelda"_s, u"Zelda (2)"_s, u"zelda (2) (2)"_s}},
        {"a number given by an earlier pass, taken by an earlier title",
         {u"A (2) (2)"_s, u"A"_s, u"A (2)"_s, u"A"_s},
         {u"A (2) (2)"_s, u"A"_s, u"A (2)"_s, u"A (2) (3)"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh table per case, so nothing numbered in one case leaks into the next.
        auto table = TableWithTitles(c.titles);
        CustomCaptions_TagDuplicates(*table);
        EXPECT_EQ(Titles(*table, int(c.titles.size())), c.expected);
        // Numbering must not write into entries past the titles given.
        EXPECT_TRUE(FreeFrom(*table, int(c.titles.size())));
    }
}

// The numbering as its rule reads, comparing every entry with every later one.
QStringList NumberedPairwise(QStringList titles) {
    // `settled` holds the lower-cased titles already used as keys; a candidate number is skipped
    // only when it equals one of these, never when it equals a later title. For "Zelda, Zelda,
    // zelda (2)" the second entry becomes "Zelda (2)", and then the key "zelda (2)" renames the
    // third to "zelda (2) (2)".
    QSet<QString> settled;
    // The last entry has no later entries to compare with, so the outer loop stops one short; this
    // reference has no rule for empty titles, and the words fed to it hold none.
    for (qsizetype i = 0; i + 1 < titles.size(); ++i) {
        const QString key = titles[i].toLower();
        settled.insert(key);
        // The counter restarts for each key but keeps rising over that key's matches, so a number
        // skipped once stays skipped for later matches.
        int counter = 2;
        for (qsizetype j = i + 1; j < titles.size(); ++j) {
            if (titles[j].toLower() != key)
                continue;
            QString numbered;
            do {
                numbered = titles[j] + u" ("_s + QString::number(counter++) + u")"_s;
            } while (settled.contains(numbered.toLower()));
            titles[j] = numbered;
        }
    }
    return titles;
}

TEST(CaptionNumbering, NumbersAsComparingEveryPairWould) {
    // Few words, numbered ones among them, and full tables too, so that numbers meet taken and
    // later titles in every order.
    const QStringList words{u"Zelda"_s,         u"ZELDA"_s,     u"zelda (2)"_s, u"Zelda (3)"_s,
                            u"Zelda (2) (2)"_s, u"zelda (4)"_s, u"Mario"_s,     u"mario (2)"_s};
    // A fixed seed makes the rounds the same on every run, so a failing round can be repeated.
    std::mt19937 random(5);
    for (int round = 0; round < 60; ++round) {
        // Rounds 0, 10, 20, 30, 40 and 50 fill the whole table; the others use 2 to 41 entries.
        const int count = round % 10 == 0 ? CaptionTableSize : 2 + int(random() % 40);
        QStringList titles;
        for (int i = 0; i < count; ++i)
            titles << words[qsizetype(random() % std::uint32_t(words.size()))];
        auto table = TableWithTitles(titles);
        CustomCaptions_TagDuplicates(*table);
        // ASSERT stops at the first round that differs, since later rounds would add nothing to
        // the diagnosis.
        ASSERT_EQ(Titles(*table, count), NumberedPairwise(titles)) << "round " << round;
    }
}

TEST(CaptionNumbering, LeavesNoTwoTitlesEqualIgnoringCase) {
    // Titles built from few words and numbers, so that numbering meets taken titles often.
    const QStringList words{u"Zelda"_s,         u"ZELDA"_s,         u"zelda (2)"_s, u"Zelda (3)"_s,
                            u"Zelda (2) (2)"_s, u"zelda (2) (3)"_s, u"Mario"_s};
    for (int seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        QStringList titles;
        quint32 state = quint32(seed);
        // Gives between 3 and 19 titles per seed.
        for (int i = 0; i < 3 + seed % 17; ++i) {
            // A linear congruential step; the next line takes the state's higher bits to pick a
            // word.
            state = state * 1'103'515'245u + 12'345u;
            titles << words[qsizetype((state >> 16) % quint32(words.size()))];
        }
        auto table = TableWithTitles(titles);
        CustomCaptions_TagDuplicates(*table);
        const QStringList numbered = Titles(*table, int(titles.size()));
        QStringList lower;
        for (const QString& title : numbered)
            lower << title.toLower();
        // removeDuplicates returns how many it removed, so 0 means the numbered titles are
        // distinct ignoring case.
        EXPECT_EQ(lower.removeDuplicates(), 0) << numbered.join(u" | "_s).toStdString();
        // Every entry keeps its title as its start.
        for (qsizetype i = 0; i < titles.size(); ++i)
            EXPECT_TRUE(numbered[i].startsWith(titles[i]));
    }
}

TEST_F(CaptionTableTest, EveryNumberedTitleFindsItsOwnFile) {
    // Three files whose stored titles collide once the numbering has run.
    fake.store.committed.insert({CustomCaptionsSection, u"a.nes"_s}, u"Zelda (2)"_s);
    fake.store.committed.insert({CustomCaptionsSection, u"b.nes"_s}, u"Zelda"_s);
    fake.store.committed.insert({CustomCaptionsSection, u"c.nes"_s}, u"zelda"_s);
    LoadCustomCaptions(*table, {u"a.nes"_s, u"b.nes"_s, u"c.nes"_s}, fake.host);
    CustomCaptions_TagDuplicates(*table);
    const QStringList titles = TitleListItems(*table);
    ASSERT_EQ(titles.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(titles[i].toStdString());
        EXPECT_EQ(CustomCaptions_SearchIndex(*table, u"title", titles[i]), i);
    }
}

TEST_F(CaptionTableTest, AnEmptyStoredTitleStopsTheNumbering) {
    fake.store.committed.insert({CustomCaptionsSection, u"b.nes"_s}, QString());
    // "a.nes" and "A.NES" are equal ignoring case, but the empty title between them stops the
    // numbering, so "A.NES" keeps its name.
    LoadCustomCaptions(*table, {u"a.nes"_s, u"b.nes"_s, u"A.NES"_s}, fake.host);
    CustomCaptions_TagDuplicates(*table);
    EXPECT_EQ(TitleListItems(*table), (QStringList{u"a.nes"_s, QString(), u"A.NES"_s}));
}

TEST(CaptionSearch, FindsByEitherMethodInAnyLetterCase) {
    // Entry 3 is used, with file name "rom3.nes" and an empty title, and entry 4 is the first free
    // one.
    auto table = TableWithTitles({u"Mario"_s, u"Zelda"_s, u"zelda (2)"_s, QString()});
    struct Case {
        QString method;
        QString text;
        int expected;
    };
    // The method is matched against "title" or "filename" ignoring case; any other string,
    // including one with a space or an empty one, finds nothing.
    const std::vector<Case> cases{
        {u"title"_s, u"zelda"_s, 1},
        {u"TITLE"_s, u"ZELDA (2)"_s, 2},
        {u"Title"_s, u"Mario"_s, 0},
        {u"filename"_s, u"ROM1.NES"_s, 1},
        {u"FileName"_s, u"rom2.nes"_s, 2},
        {u"title"_s, u"Metroid"_s, -1},
        {u"filename"_s, u"Mario"_s, -1},
        {u"title"_s, QString(), 3},    // the used entry with an empty title comes first
        {u"filename"_s, QString(), 4}, // the first free entry
        {u"name"_s, u"Mario"_s, -1},
        {u"file name"_s, u"rom0.nes"_s, -1},
        {QString(), u"Mario"_s, -1},
    };
    // The index made once finds every title where the search finds it.
    const TitleIndex index(*table);
    // The index is built once before the loop and checked only for the title cases, against the
    // same expected entry as the search.
    for (const Case& c : cases) {
        SCOPED_TRACE((c.method + u" "_s + c.text).toStdString());
        EXPECT_EQ(CustomCaptions_SearchIndex(*table, c.method, c.text), c.expected);
        if (c.method.compare(u"title"_s, Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(index.entryOf(c.text), c.expected);
        }
    }

    QStringList full;
    for (int i = 0; i < CaptionTableSize; ++i)
        full << QStringLiteral("T%1").arg(i);
    auto fullTable = TableWithTitles(full);
    // A full table has no free entry, so an empty file name search finds nothing.
    EXPECT_EQ(CustomCaptions_SearchIndex(*fullTable, u"filename", u""), -1);
    // Finding "t999" at 999 shows the search reaches the last entry and ignores letter case there.
    EXPECT_EQ(CustomCaptions_SearchIndex(*fullTable, u"title", u"t999"), 999);
    EXPECT_EQ(TitleIndex(*fullTable).entryOf(u"t999"), 999);
    // Two entries of one title: the first answers, as the search's.
    (*fullTable)[7].Caption = u"t3"_s;
    EXPECT_EQ(TitleIndex(*fullTable).entryOf(u"T3"),
              CustomCaptions_SearchIndex(*fullTable, u"title", u"T3"));
    EXPECT_EQ(TitleIndex(*fullTable).entryOf(u"T3"), 3);
}

TEST(CaptionCheck, RefusesTitlesOfUsedEntriesIgnoringCase) {
    auto table = TableWithTitles({u"Mario"_s, u"Zelda"_s});
    // A title left in a free entry does not count.
    (*table)[3].Caption = u"Ghost"_s;
    EXPECT_TRUE(CaptionExists(*table, u"mario"));
    EXPECT_TRUE(CaptionExists(*table, u"ZELDA"));
    EXPECT_FALSE(CaptionExists(*table, u"Zelda 2"));
    EXPECT_FALSE(CaptionExists(*table, u"ghost"));
}

TEST_F(CaptionTableTest, SaveWritesEveryUsedEntryAndCommitsOnce) {
    LoadCustomCaptions(*table, {u"a.nes"_s, u"b.nes"_s}, fake.host);
    (*table)[0].Caption = u"Alpha"_s;
    (*table)[5].Caption = u"stray"_s; // beyond the used entries

    // Entry 5 lies beyond the two used entries, so its title must not be saved, which the count of
    // 2 below checks.
    SaveCustomCaptions(*table, fake.host);

    EXPECT_EQ(fake.store.commits, 1);
    EXPECT_EQ(fake.store.count(CustomCaptionsSection), 2);
    EXPECT_EQ(fake.store.value(CustomCaptionsSection, u"a.nes"_s), u"Alpha"_s);
    // Also a title equal to its file name is written.
    EXPECT_EQ(fake.store.value(CustomCaptionsSection, u"b.nes"_s), u"b.nes"_s);
    EXPECT_TRUE(fake.dialogs.calls.empty());
}

TEST_F(CaptionTableTest, AStoreThatCannotBeWrittenGivesOneWarning) {
    LoadCustomCaptions(*table, {u"a.nes"_s, u"b.nes"_s}, fake.host);
    // Commit now throws permission denied, so the save must warn once and leave nothing committed.
    fake.store.failCommit = true;
    fake.dialogs.answerMessage(host::BoxResult::Ok);

    SaveCustomCaptions(*table, fake.host);

    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    const testing::BoxCall& box = fake.dialogs.calls[0];
    EXPECT_EQ(box.style, 48);
    EXPECT_EQ(box.title, AppTitle);
    // The warning names the store's location and includes the error's text.
    EXPECT_TRUE(box.prompt.contains(fake.store.location()));
    EXPECT_TRUE(box.prompt.contains(u"Permission denied"_s));
    EXPECT_EQ(fake.store.count(CustomCaptionsSection), 0);
}

TEST(CaptionStore, TitlesRoundTripForAnyFileName) {
    // The names hold spaces, brackets, percent, semicolon, hash, a backslash and non-ASCII
    // letters, and two names differ only in letter case and must stay separate keys.
    const QStringList names{
        u"Super Mario Bros. (W) [!].nes"_s, u"100% = fun; #1.nes"_s, u"back\\slash.nes"_s,
        u"Pokémon Ünïcödé 日本.nes"_s,      u"Same.nes"_s,           u"same.NES"_s,
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"Vantro.conf"_s);

    auto table = std::make_unique<CustomCaptions>();
    {
        host::NativeSettingsStore store(file);
        testing::DiskHost fake;
        host::Host host{store, fake.files, fake.processes, fake.dialogs};
        LoadCustomCaptions(*table, names, host);
        for (int i = 0; i < int(names.size()); ++i)
            (*table)[std::size_t(i)].Caption = QStringLiteral("Title %1 [ü]").arg(i);
        SaveCustomCaptions(*table, host);
    }

    host::NativeSettingsStore store(file);
    testing::DiskHost fake;
    host::Host host{store, fake.files, fake.processes, fake.dialogs};
    auto reloaded = std::make_unique<CustomCaptions>();
    LoadCustomCaptions(*reloaded, names, host);
    // Comparing with the saved table's items checks every title came back under its own file, the
    // two case-differing names included.
    EXPECT_EQ(TitleListItems(*reloaded), TitleListItems(*table));
}

} // namespace
} // namespace vantro
