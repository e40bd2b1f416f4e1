// The compact list of names that folder listings and the file list hold.

#include "host/file_names.h"
#include "host/name_list.h"
#include "roms/file_pattern.h"

#include <gtest/gtest.h>

#include <random>

namespace vantro::host {
namespace {

using namespace Qt::StringLiterals;

// Zero-padded to four digits, so i = 7 gives "Game 0007 (E).nes" and the names' text order is
// their number order.
QStringList Names(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << u"Game %1 (E).nes"_s.arg(i, 4, 10, QChar(u'0'));
    return names;
}

TEST(NameList, KeepsNamesThroughTakingOutPuttingInFilteringAndSorting) {
    // Each edit is done on a QStringList as well; the two must agree after every step, also
    // once the text left by names taken out is dropped.
    QStringList expected = Names(600);
    NameList list = expected;
    const NameList shared = list; // a copy must not change with the original
    const QStringList sharedBefore = expected;
    // A fixed seed makes every run do the same 200 rounds, so a failure reported for a round can
    // be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Ranges from 0 to the size inclusive, so inserting at the end is tried; a removal there
        // takes 0 names.
        const auto index = qsizetype(random() % std::uint32_t(expected.size() + 1));
        switch (random() % 3) {
        case 0: {
            // At most 8, and never past the end: with 5 names after index and a draw of 8, count
            // is 5.
            const qsizetype count = std::min<qsizetype>(expected.size() - index, random() % 9);
            list.remove(index, count);
            expected.remove(index, count);
            break;
        }
        case 1: {
            const NameList from = Names(20);
            const qsizetype first = random() % 10;
            // first and count are each at most 9, so first + count stays within the 20 names of
            // from.
            const qsizetype count = random() % 10;
            list.insert(index, from, first, count);
            // Inserted one at a time at index + k, so they keep from's order.
            for (qsizetype k = 0; k < count; ++k)
                expected.insert(index + k, from.at(first + k).toString());
            break;
        }
        default: {
            // Every other name kept, then all sorted backwards.
            bool keep = false;
            // The flag flips on each call and the first call returns true, so names 0, 2, 4 and so
            // on are kept, as the loop below keeps the even indexes. This relies on the predicate
            // being called once per name, in order.
            list.keepIf([&](QStringView) { return keep = !keep; });
            // The key, the first unit turned around, decides some comparisons, the texts the rest.
            list.sortByKey(
                [](QStringView name) { return 0xFFFF - (name.isEmpty() ? 0 : name[0].unicode()); },
                [](QStringView a, QStringView b) { return b < a; });
            QStringList kept;
            for (qsizetype i = 0; i < expected.size(); i += 2)
                kept << expected[i];
            std::sort(kept.begin(), kept.end(), std::greater<>());
            expected = kept;
            break;
        }
        }
        // ASSERT ends the test at the first mismatch and names the round.
        ASSERT_EQ(list.toStringList(), expected) << "round " << round;
        // Each keep step halves the list, so without this refill it would shrink toward empty.
        // Both are reset to the same 600 names.
        if (expected.size() < 50)
            expected = Names(600), list = expected;
    }
    // The copy still holds the 600 names from before any edit, although the original was edited
    // and reassigned many times.
    EXPECT_EQ(shared.toStringList(), sharedBefore);
}

TEST(NameList, FindsAndComparesNames) {
    // A duplicate and two names that differ only in case show that finding and equality are exact.
    const NameList list{u"a.nes", u"B.nes", u"a.nes"};
    // Of the two equal names, the first is found.
    EXPECT_EQ(list.indexOf(u"a.nes"), 0);
    EXPECT_EQ(list.indexOf(u"b.nes"), -1);
    EXPECT_TRUE(list.contains(u"B.nes"));
    EXPECT_EQ(list, NameList(QStringList{u"a.nes"_s, u"B.nes"_s, u"a.nes"_s}));
    // A shorter list with the same start is not equal, and neither is a list whose names differ
    // only in one letter's case.
    EXPECT_FALSE(list == NameList({u"a.nes", u"B.nes"}));
    EXPECT_FALSE(list == NameList({u"a.nes", u"b.nes", u"a.nes"}));
}

TEST(NameList, AppendsFileNamesAsDecodeFileNameDecodesThem) {
    // Valid UTF-8, an invalid byte, a four-byte sequence, a sequence cut short and the empty name;
    // each must go through the list and come back as the same bytes.
    const QByteArray bytes[] = {"plain.nes",        "caf\xc3\xa9.nes", "bad\xff.nes",
                                "\xf0\x9f\x8e\xae", "\xe2\x82",        ""};
    NameList list;
    for (const QByteArray& name : bytes)
        list.appendFileName(name);
    // Nothing is dropped, not even the empty name.
    ASSERT_EQ(list.size(), qsizetype(std::size(bytes)));
    for (qsizetype i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list.at(i), DecodeFileName(bytes[i])) << i;
        EXPECT_EQ(EncodeFileName(list.at(i)), bytes[i]) << i;
    }
}

TEST(AppendCaseFolded, FoldsAsQStringDoes) {
    // '@', '[', '`' and '{' lie just outside the ASCII letter ranges. The other names cover
    // accents, ß, Greek capitals, the Kelvin sign, decoded invalid bytes, a letter outside the
    // 16-bit range and the empty text.
    const QString names[] = {u"Plain ASCII [!] 0-9 @[`{"_s,
                             u"ÀÉÎ Straße"_s,
                             u"ΣΊΣΥΦΟΣ"_s,
                             u"\u212A Kelvin"_s,
                             DecodeFileName("Bad\xff\xfe.NES"),
                             u"\U00010400 Deseret"_s,
                             u""_s};
    QString text = u"prefix|"_s;
    for (const QString& name : names) {
        // Marks where this name's folded form begins, so that part alone is compared with
        // QString's own folding.
        const qsizetype offset = text.size();
        AppendCaseFolded(text, name);
        EXPECT_EQ(QStringView(text).sliced(offset), name.toCaseFolded()) << name.toStdString();
    }
    // The prefix is untouched, so AppendCaseFolded only appends.
    EXPECT_TRUE(text.startsWith(u"prefix|"_s));
}

} // namespace
} // namespace vantro::host
