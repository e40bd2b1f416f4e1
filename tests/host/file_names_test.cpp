/*
 * Checks that DecodeFileName turns a path's bytes into a QString that keeps valid UTF-8 as
 * ordinary text and carries each other byte b as the single unit U+DC00 + b, so 0xE9 becomes
 * U+DCE9. It also checks that EncodeFileName gives back exactly the bytes it started from, and
 * that DisplayFileName shows the escaped units as U+FFFD. A fixed table checks both directions
 * case by case, and a seeded run of random byte strings checks the round trip in bulk.
 */
#include "host/file_names.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantro::host {
namespace {

// Builds the string from explicit UTF-16 units with the length given, so embedded NULs and lone
// units such as U+DCE9 reach the checks unchanged.
QString units(std::u16string_view text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Space-separated hex for SCOPED_TRACE, because the failing bytes are often not printable as text.
std::string hex(const QByteArray& bytes) {
    return bytes.toHex(' ').toStdString();
}

TEST(FileNames, DecodesValidTextAndEscapesEveryOtherByte) {
    const struct {
        QByteArray bytes;
        QString name;
    } cases[] = {
        {"abc.nes", units(u"abc.nes")},
        {QByteArray("a\0b", 3), units(std::u16string_view(u"a\0b", 3))},
        {"\xC3\xA9t\xC3\xA9", units(u"\u00E9t\u00E9")},
        {"\xE6\x97\xA5\xE6\x9C\xAC", units(u"\u65E5\u672C")},
        {"\xF0\x9F\x98\x80", units(u"\U0001F600")},
        {"\xF0\x90\x82\x80", units(u"\U00010080")},     // a pair whose second unit is U+DC80
        {"\xE9t\xE9.nes", units(u"\xDCE9t\xDCE9.nes")}, // Latin-1
        {"\xC0\xAF", units(u"\xDCC0\xDCAF")},           // overlong "/"
        {"\xE0\x80\xAF", units(u"\xDCE0\xDC80\xDCAF")}, // overlong, three bytes
        {"\xF0\x80\x80\xAF", units(u"\xDCF0\xDC80\xDC80\xDCAF")}, // overlong, four bytes
        {"\xED\xB2\x80", units(u"\xDCED\xDCB2\xDC80")},           // an encoded surrogate
        {"\xF4\x90\x80\x80", units(u"\xDCF4\xDC90\xDC80\xDC80")}, // above U+10FFFF
        {"\xE6\x97", units(u"\xDCE6\xDC97")},                     // cut short
        {"\xE6\x97x\xC3", units(u"\xDCE6\xDC97x\xDCC3")},
        {"\x80\xBF\xFE\xFF", units(u"\xDC80\xDCBF\xDCFE\xDCFF")},
        {"\xC3\xC3\xA9", units(u"\xDCC3\u00E9")}, // a stray lead byte before a valid one
    };
    // Each case is checked both ways; for "\xC3\xC3\xA9" the first 0xC3 is followed by another
    // lead byte rather than a continuation, so it alone becomes U+DCC3 while 0xC3 0xA9 still
    // decodes to é.
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        EXPECT_EQ(DecodeFileName(c.bytes), c.name);
        EXPECT_EQ(EncodeFileName(c.name), c.bytes);
    }
}

TEST(FileNames, RandomBytesRoundTripExactly) {
    // Bytes drawn so that valid sequences, stray leads and continuations all come up often.
    const std::vector<QByteArray> pieces = {"a",
                                            ".",
                                            "/",
                                            "\x80",
                                            "\xBF",
                                            "\xC2",
                                            "\xC3\xA9",
                                            "\xE0",
                                            "\xED",
                                            "\xE6\x97\xA5",
                                            "\xF0",
                                            "\xF4",
                                            "\xF0\x9F\x98\x80",
                                            "\xFF",
                                            "\xA0",
                                            "\x90"};
    // A fixed seed makes every run draw the same 5000 strings, so a failure shown by its trace can
    // be repeated.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes;
        // Between zero and eleven draws, so the empty name comes up too.
        const int count = random.bounded(12);
        for (int i = 0; i < count; ++i) {
            if (random.bounded(4) == 0)
                bytes.append(char(random.bounded(256)));
            else
                bytes.append(pieces[random.bounded(int(pieces.size()))]);
        }
        SCOPED_TRACE(hex(bytes));
        const QString name = DecodeFileName(bytes);
        ASSERT_EQ(EncodeFileName(name), bytes);
        // Where the bytes are valid UTF-8 the name is the ordinary decoding.
        if (!DisplayFileName(name).contains(QChar(0xFFFD))) {
            ASSERT_EQ(name, QString::fromUtf8(bytes));
        }
    }
}

// Text with no escape units, the empty QString included, must encode exactly as Qt's own UTF-8
// conversion.
TEST(FileNames, EncodesOrdinaryTextAsUtf8) {
    for (const QString& text : {units(u"plain"), units(u"\u00E9t\u00E9 \u65E5\u672C"),
                                units(u"\U0001F600 \U00010080"), QString()})
        EXPECT_EQ(EncodeFileName(text), text.toUtf8());
}

TEST(FileNames, DisplayShowsUndecodableBytesAsReplacementCharacters) {
    // Each 0xE9 byte was carried as U+DCE9 and is shown as U+FFFD, while the already decoded é on
    // the next line passes through untouched.
    EXPECT_EQ(DisplayFileName(DecodeFileName("\xE9t\xE9.nes")), units(u"\uFFFDt\uFFFD.nes"));
    EXPECT_EQ(DisplayFileName(units(u"\u00E9t\u00E9.nes")), units(u"\u00E9t\u00E9.nes"));
    // A surrogate pair is a character, even when its second unit lies in the escape range.
    EXPECT_EQ(DisplayFileName(units(u"\U00010080")), units(u"\U00010080"));
}

} // namespace
} // namespace vantro::host
