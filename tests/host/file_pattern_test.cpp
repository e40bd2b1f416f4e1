/*
 * Checks FilePattern, which matches names against a ";"-separated list of wildcard patterns, and
 * ListMatchingFiles, which lists a folder, keeps the names the pattern matches and sorts them.
 * ListedFiles is the FileSystem behind the listing tests: it returns a fixed list of names,
 * remembers which folder it was asked for, and throws for one path so that error passing can be
 * checked.
 */
#include "host/file_pattern.h"

#include "common/runtime_error.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vantro::host {
namespace {

using namespace Qt::StringLiterals;

// The table pins down the rules: "*" takes any run, even an empty one, and "?" takes exactly one
// character, so a surrogate pair counts as one. Brackets are literal, and case is ignored by
// one-for-one folding, so "ß" never matches "SS". Pieces are split on ";" and trimmed, empty
// pieces are skipped, and a list with no pieces matches nothing. Forty "a"s with no "b" must be
// rejected.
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
    // On failure the pattern and the name are printed in quotes, so leading and trailing spaces
    // show.
    for (const auto& c : cases)
        EXPECT_EQ(FilePattern(c.patterns).matches(c.name), c.matches)
            << '"' << c.patterns.toStdString() << "\" / \"" << c.name.toStdString() << '"';
}

// A folder listing from a fixed list of names.
class ListedFiles final : public FileSystem {
public:
    // The listing returned for every folder except "/missing".
    QStringList names;
    // The last folder passed to listFiles, checked so that the caller's path reaches the file
    // system unchanged.
    QString folderAsked;

    NameList listFiles(const QString& folder) override {
        folderAsked = folder;
        // The one failing path, used by PassesListingErrorsOn.
        if (folder == u"/missing"_s)
            throw RuntimeError::withNumber(ErrorNumber::PathNotFound, folder);
        return names;
    }
    // The remaining overrides return empty, false or -1 and record nothing.
    QString currentFolder() override { return {}; }
    void changeDrive(const QString&) override {}
    void changeFolder(const QString&) override {}
    bool exists(const QString&) override { return false; }
    qint64 folderStamp(const QString&) override { return -1; }
    QByteArray readFile(const QString&) override { return {}; }
    std::optional<FileFacts> fileFacts(const QString&) override { return std::nullopt; }
    FileHead readFileHead(const QString&, qsizetype) override { return {}; }
    void writeFile(const QString&, const QByteArray&) override {}
};

TEST(ListMatchingFiles, SortsIgnoringCaseThenByExactName) {
    ListedFiles files;
    files.names = {u"b.nes"_s, u"readme.txt"_s, u"a.NES"_s, u"B.nes"_s, u"c.fam"_s,
                   u"A.nes"_s, u"a.nes"_s,      u"_.nes"_s, u"Z.nes"_s, u"ab.nes"_s};
    // Names compare in their case-folded (lower-case) form, so "_" comes before the letters.
    const QStringList expected = {u"_.nes"_s, u"A.nes"_s, u"a.NES"_s, u"a.nes"_s, u"ab.nes"_s,
                                  u"B.nes"_s, u"b.nes"_s, u"c.fam"_s, u"Z.nes"_s};
    const FilePattern pattern(u"*.nes;*.fam"_s);
    // readme.txt is dropped by the pattern, and names compare folded first, then by exact units.
    // So "A.nes", "a.NES" and "a.nes" tie when folded and are ordered by 'A' (0x41) before 'a'
    // (0x61) and 'N' before 'n'.
    EXPECT_EQ(ListMatchingFiles(files, u"/roms"_s, pattern), expected);
    EXPECT_EQ(files.folderAsked, u"/roms"_s);
    // The order does not depend on the order of the listing.
    std::reverse(files.names.begin(), files.names.end());
    // Reversing the input must give the same list, which holds only if no two different names
    // compare as equal.
    EXPECT_EQ(ListMatchingFiles(files, u"/roms"_s, pattern), expected);
    // ListedBefore tells the same order, name by name.
    for (qsizetype i = 0; i < expected.size(); ++i)
        for (qsizetype j = 0; j < expected.size(); ++j)
            EXPECT_EQ(ListedBefore(expected[i], expected[j]), i < j)
                << expected[i].toStdString() << " " << expected[j].toStdString();
}

TEST(ListMatchingFiles, PassesListingErrorsOn) {
    ListedFiles files;
    try {
        // The listing's RuntimeError must reach the caller with its number, rather than being
        // turned into an empty result.
        ListMatchingFiles(files, u"/missing"_s, FilePattern(u"*"_s));
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), ErrorNumber::PathNotFound);
    }
}

} // namespace
} // namespace vantro::host
