#include "host/file_names.h"
#include "roms/file_pattern.h"

#include "common/runtime_error.h"
#include "support/memory_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace vantro::host {
namespace {

using namespace Qt::StringLiterals;
using testing::MemoryFileSystem;

TEST(FilePattern, MatchesWildcardsIgnoringCase) {
    const struct {
        QString patterns;
        QString name;
        bool matches;
    } cases[] = {
        {u"*.nes"_s, u"Mario.NES"_s, true},
        {u"*.NES"_s, u"mario.nes"_s, true},
        {u"*.nes"_s, u"mario.nes.bak"_s, false},
        {u"*.nes"_s, u".nes"_s, true},
        {u"*.nes"_s, u"nes"_s, false},
        {u"mario.nes"_s, u"MARIO.NES"_s, true},
        {u"mario.nes"_s, u"mario.ne"_s, false},
        {u"mario.ne"_s, u"mario.nes"_s, false},
        {u"?.nes"_s, u"a.nes"_s, true},
        {u"?.nes"_s, u"ab.nes"_s, false},
        {u"?.nes"_s, u".nes"_s, false},
        {u"a?c"_s, u"a\U0001F600c"_s, true}, // "?" takes a whole character
        {u"*.n?s"_s, u"x.NES"_s, true},
        {u"m*o.nes"_s, u"mario.nes"_s, true},
        {u"m*o.nes"_s, u"mo.nes"_s, true},
        {u"m*o.nes"_s, u"mari.nes"_s, false},
        {u"*a*b*"_s, u"xxAxxBxx"_s, true},
        {u"*a*b"_s, u"ab a"_s, false},
        {u"*ab"_s, u"aab"_s, true}, // the "*" has to give back what it took
        {u"*a*a*a*a*a*b"_s, u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"_s, false},
        {u"**"_s, u""_s, true},
        {u"*"_s, u"anything at all"_s, true},
        {u"[a].nes"_s, u"[A].nes"_s, true}, // brackets are plain characters
        {u"[a].nes"_s, u"a.nes"_s, false},
        {u"É*.nes"_s, u"été.NES"_s, true},
        {u"straße*"_s, u"STRASSE"_s, false}, // folding keeps one character for one
        {u"*.nes;*.fam"_s, u"x.FAM"_s, true},
        {u"*.nes;*.fam"_s, u"x.fds"_s, false},
        {u" *.nes ; *.fam "_s, u"x.fam"_s, true},
        {u" *.nes ; *.fam "_s, u"x.nes"_s, true},
        {u";;*.nes;"_s, u"x.nes"_s, true},
        {u""_s, u"anything"_s, false},
        {u""_s, u""_s, false},
        {u" ; ;"_s, u"a"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilePattern(c.patterns).matches(c.name), c.matches)
            << '"' << c.patterns.toStdString() << "\" / \"" << c.name.toStdString() << '"';
}

TEST(ListMatchingFiles, SortsIgnoringCaseThenByExactName) {
    QStringList names = {u"b.nes"_s, u"readme.txt"_s, u"a.NES"_s, u"B.nes"_s, u"c.fam"_s,
                         u"A.nes"_s, u"a.nes"_s,      u"_.nes"_s, u"Z.nes"_s, u"ab.nes"_s};
    MemoryFileSystem files;
    files.addFiles(u"/roms"_s, names);
    // Names compare in their case-folded (lower-case) form, so "_" comes before the letters.
    const QStringList expected = {u"_.nes"_s, u"A.nes"_s, u"a.NES"_s, u"a.nes"_s, u"ab.nes"_s,
                                  u"B.nes"_s, u"b.nes"_s, u"c.fam"_s, u"Z.nes"_s};
    const FilePattern pattern(u"*.nes;*.fam"_s);
    EXPECT_EQ(ListMatchingFiles(files, u"/roms"_s, pattern), expected);
    EXPECT_EQ(files.listedFolders(), QStringList{u"/roms"_s});
    // The order does not depend on the order of the listing.
    std::reverse(names.begin(), names.end());
    MemoryFileSystem reversed;
    reversed.addFiles(u"/roms"_s, names);
    EXPECT_EQ(ListMatchingFiles(reversed, u"/roms"_s, pattern), expected);
    // ListedBefore tells the same order, name by name.
    for (qsizetype i = 0; i < expected.size(); ++i)
        for (qsizetype j = 0; j < expected.size(); ++j)
            EXPECT_EQ(ListedBefore(expected[i], expected[j]), i < j)
                << expected[i].toStdString() << " " << expected[j].toStdString();
}

TEST(ListMatchingFiles, OrdersMixedScriptsAsTheirCaseFoldedFormsCompare) {
    // Random names over letters whose folding is easy to get wrong: ASCII of both cases, letters
    // that fold outside ASCII or to ASCII (Kelvin sign), final sigma, a letter beyond the BMP and
    // stray bytes. Equal stretches, shared starts and one name the start of another all occur.
    const QString alphabet = u"aAbB_ zZ0~\u00C9\u00E9\u00DF\u03A3\u03C3\u03C2\u212Ak"_s +
                             u"\U00010400\U00010428"_s + DecodeFileName("\xff\xfe");
    std::mt19937 random(11);
    const auto randomUnit = [&] {
        qsizetype at = random() % alphabet.size();
        if (alphabet[at].isLowSurrogate())
            --at; // whole pairs only
        return alphabet.mid(at, alphabet[at].isHighSurrogate() ? 2 : 1);
    };
    // Names start alike or not, some with a long shared start, and end within a few characters
    // or further, so that they differ early, late or only in length.
    const QString starts[] = {QString(), u"Quest 00"_s, QString(70, u'Q')};
    for (int round = 0; round < 24; ++round) {
        const QString& start = starts[round % 3];
        QStringList names;
        for (int i = 0; i < 300; ++i) {
            QString name = start;
            const int length = int(random() % (round % 2 ? 14 : 6));
            for (int k = 0; k < length; ++k)
                name += randomUnit();
            if (!names.contains(name))
                names << name;
        }
        MemoryFileSystem files;
        files.addFiles(u"/roms"_s, names);
        QStringList expected = names;
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            const int byFolded = QStringView(a.toCaseFolded()).compare(b.toCaseFolded());
            return byFolded != 0 ? byFolded < 0 : a < b;
        });
        const QStringList listed =
            ListMatchingFiles(files, u"/roms"_s, FilePattern(u"*"_s)).toStringList();
        ASSERT_EQ(listed.size(), expected.size());
        for (qsizetype i = 0; i < listed.size(); ++i)
            ASSERT_EQ(listed[i], expected[i])
                << "round " << round << ", row " << i << ": " << listed[i].toStdString()
                << " listed where " << expected[i].toStdString() << " belongs";
        for (qsizetype i = 1; i < expected.size(); ++i) {
            ASSERT_TRUE(ListedBefore(expected[i - 1], expected[i])) << i;
            ASSERT_FALSE(ListedBefore(expected[i], expected[i - 1])) << i;
        }
    }
}

TEST(ListMatchingFiles, PassesListingErrorsOn) {
    MemoryFileSystem files;
    try {
        ListMatchingFiles(files, u"/missing"_s, FilePattern(u"*"_s));
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), ErrorNumber::PathNotFound);
    }
}

} // namespace
} // namespace vantro::host
