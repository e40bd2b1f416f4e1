/*
 * Table tests for the shared text helpers. They cover the 1-based last-match search, cutting at
 * the first NUL, trimming spaces only, splitting paths at the last separator, integer and flag
 * parsing, and flag text. The parsers either return a value or throw a RuntimeError with an error
 * number. Parsed and parse turn both outcomes into one comparable value, so each table row states
 * the expected result for the 16-bit and 32-bit parsers side by side.
 */
#include "common/runtime_error.h"
#include "common/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace vantro {
namespace {

using namespace Qt::StringLiterals;

// Positions count from 1 and 0 means no match. "abcabc" with "bc" gives 5, and "aaaa" with "aa"
// gives 3 because a match may overlap the one before it. An empty search text gives 0.
TEST(InStrLast, GivesTheLastMatchCountingOverlaps) {
    const struct {
        QString text;
        QString find;
        int expected;
    } cases[] = {
        {u"abcabc"_s, u"bc"_s, 5}, {u"aaaa"_s, u"aa"_s, 3}, {u"abc"_s, u"abc"_s, 1},
        {u"abc"_s, u"x"_s, 0},     {u"abc"_s, u""_s, 0},    {u""_s, u"a"_s, 0},
        {u"ab"_s, u"abc"_s, 0},    {u"a/b/c"_s, u"/"_s, 4}, {u"/"_s, u"/"_s, 1},
        {u"ABab"_s, u"AB"_s, 1}, // letter case counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(InStrLast(c.text, c.find), c.expected)
            << c.text.toStdString() << " / " << c.find.toStdString();
}

TEST(StripNull, CutsAtTheFirstNul) {
    // The explicit length keeps the embedded NULs in the string, so "ab\0cd\0" really reaches
    // StripNull and is cut to "ab".
    EXPECT_EQ(StripNull(QString::fromUtf16(u"ab\0cd\0", 6)), u"ab"_s);
    EXPECT_EQ(StripNull(QString::fromUtf16(u"\0x", 2)), u""_s);
    EXPECT_EQ(StripNull(u"abc"_s), u"abc"_s);
    EXPECT_EQ(StripNull(QString()), QString());
}

TEST(TrimSpaces, TrimsOnlySpaces) {
    EXPECT_EQ(TrimSpaces(u"  a b  "), u"a b"_s);
    // Tabs and newlines count as text, so only the outer spaces are removed.
    EXPECT_EQ(TrimSpaces(u" \ta\n "), u"\ta\n"_s);
    EXPECT_EQ(TrimSpaces(u"\t"), u"\t"_s);
    EXPECT_EQ(TrimSpaces(u"    "), u""_s);
    EXPECT_EQ(TrimSpaces(u""), u""_s);
}

TEST(PathParts, SplitAtTheLastSeparator) {
    // A separator is added only when one is missing. FolderPart keeps the trailing separator and
    // gives empty text when there is none.
    EXPECT_EQ(WithFinalSeparator(u"/roms"_s), u"/roms/"_s);
    EXPECT_EQ(WithFinalSeparator(u"/roms/"_s), u"/roms/"_s);
    EXPECT_EQ(FileNamePart(u"/roms/nes/a.nes"_s), u"a.nes"_s);
    EXPECT_EQ(FileNamePart(u"a.nes"_s), u"a.nes"_s);
    EXPECT_EQ(FolderPart(u"/roms/nes/a.nes"_s), u"/roms/nes/"_s);
    EXPECT_EQ(FolderPart(u"a.nes"_s), u""_s);
}

// The value read, or the number of the error thrown.
struct Parsed {
    std::int64_t value = 0;
    // 0 means the value was read; the value is meaningful only then.
    int error = 0;
    bool operator==(const Parsed&) const = default;
    // gtest uses PrintTo, so a failing row shows "error N" or the number rather than raw bytes.
    friend void PrintTo(const Parsed& p, std::ostream* os) {
        if (p.error != 0)
            *os << "error " << p.error;
        else
            *os << p.value;
    }
};
Parsed Value(std::int64_t value) {
    return {value, 0};
}
// Error results hold value 0, the same value parse stores when it catches an error, so they
// compare equal to any throw with that number.
const Parsed Overflow{0, ErrorNumber::Overflow};
const Parsed Mismatch{0, ErrorNumber::TypeMismatch};

// Only RuntimeError is caught; any other exception escapes and fails the test.
template <typename Parse> Parsed parse(Parse parseFunction, const QString& text) {
    try {
        return Value(parseFunction(text));
    } catch (const RuntimeError& error) {
        return {0, error.number()};
    }
}

// Surrounding spaces and one leading sign are accepted. A space after the sign, a second sign, hex
// or a decimal point is a type mismatch. "32768" is one past the 16-bit maximum, so it overflows
// ParseInt16 but fits ParseInt32. The last row shows the whole text is checked for form before its
// size, so trailing garbage gives a mismatch even after too many digits.
TEST(ParseInteger, ReadsDecimalsAndReportsErrors) {
    const struct {
        QString text;
        Parsed int16;
        Parsed int32;
    } cases[] = {
        {u"0"_s, Value(0), Value(0)},
        {u"  42  "_s, Value(42), Value(42)},
        {u"+7"_s, Value(7), Value(7)},
        {u"-7"_s, Value(-7), Value(-7)},
        {u"007"_s, Value(7), Value(7)},
        {u"32767"_s, Value(32767), Value(32767)},
        {u"32768"_s, Overflow, Value(32768)},
        {u"-32768"_s, Value(-32768), Value(-32768)},
        {u"-32769"_s, Overflow, Value(-32769)},
        {u"2147483647"_s, Overflow, Value(2147483647)},
        {u"2147483648"_s, Overflow, Overflow},
        {u"-2147483648"_s, Overflow, Value(-2147483648LL)},
        {u"-2147483649"_s, Overflow, Overflow},
        {u"99999999999999999999999999"_s, Overflow, Overflow},
        {u""_s, Mismatch, Mismatch},
        {u"   "_s, Mismatch, Mismatch},
        {u"-"_s, Mismatch, Mismatch},
        {u"+-1"_s, Mismatch, Mismatch},
        {u"- 1"_s, Mismatch, Mismatch},
        {u"1 2"_s, Mismatch, Mismatch},
        {u"12a"_s, Mismatch, Mismatch},
        {u"0x10"_s, Mismatch, Mismatch},
        {u"1.5"_s, Mismatch, Mismatch},
        {u"99999999999999999999x"_s, Mismatch, Mismatch}, // garbage wins over overflow
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse(ParseInt16, c.text), c.int16) << '"' << c.text.toStdString() << '"';
        EXPECT_EQ(parse(ParseInt32, c.text), c.int32) << '"' << c.text.toStdString() << '"';
    }
}

TEST(ParseFlag, ReadsWordsAndNumbers) {
    const struct {
        QString text;
        // The field is left empty for rows whose text must throw.
        std::optional<bool> flag; // nothing: the text gives error number `error`
        int error = 0;
    } cases[] = {
        {u"TRUE"_s, true},
        {u"True"_s, true},
        {u"false"_s, false},
        {u" true "_s, true},
        {u"0"_s, false},
        {u"-1"_s, true},
        {u"7"_s, true},
        {u"yes"_s, {}, ErrorNumber::TypeMismatch},
        {u""_s, {}, ErrorNumber::TypeMismatch},
        {u"truee"_s, {}, ErrorNumber::TypeMismatch},
        {u"99999999999"_s, {}, ErrorNumber::Overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Words are matched without regard to letter case after trimming. Numbers map 0 to false
        // and any other value, such as -1 or 7, to true.
        if (c.flag) {
            EXPECT_EQ(ParseFlag(c.text), *c.flag);
        } else {
            try {
                ParseFlag(c.text);
                // Reached only when ParseFlag returned instead of throwing.
                ADD_FAILURE() << "no error";
            } catch (const RuntimeError& error) {
                EXPECT_EQ(error.number(), c.error);
            }
        }
    }
    // FlagText always writes the capitalised words, whichever case the parser accepted.
    EXPECT_EQ(FlagText(true), u"True"_s);
    EXPECT_EQ(FlagText(false), u"False"_s);
}

} // namespace
} // namespace vantro
