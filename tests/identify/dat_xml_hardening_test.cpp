// The XML reader against markup that DATs never hold: declarations in the DTD, crowded
// elements, prefixed names, an external DTD, and nesting deep enough to break a recursive reader.

#include "dat_test_support.h"

#include "support/files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantro {
namespace {

using namespace Qt::StringLiterals;
using namespace vantro::testing;

// A DOCTYPE whose internal subset declares `declarations`, and a datafile that uses `use`.
QByteArray WithDoctype(const QByteArray& declarations, const QByteArray& use) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile [\n" + declarations +
           "]>\n<datafile><game name=\"" + use + "\"><rom name=\"r\"/></game></datafile>\n";
}

TEST(ReadXmlDat, RefusesDeclarationsAndCrowdedElements) {
    // Ten levels, each naming the level below ten times: lol9 would expand to 10^9 copies of
    // "lol".
    QByteArray laughs = "<!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&lol" + QByteArray::number(i - 1) + ';';
        laughs += "\">\n";
    }
    // Qt's own limit stops each expansion at 4,096 characters, but not their sum: these 100 KB
    // would expand to 80 million characters.
    const QByteArray wide = "<!ENTITY wide \"" + QByteArray(4000, 'x') + "\">\n";
    QByteArray defaults = "<!-- harmless -->\n<!ATTLIST rom";
    for (int i = 0; i < 1000; ++i)
        defaults += " a" + QByteArray::number(i) + " CDATA \"x\"";
    defaults += ">\n";
    // 65 attributes, one more than the 64 allowed; odd ones use spaces around "=" and double
    // quotes, even ones neither, so both spellings are counted.
    QByteArray crowded = "<rom";
    for (int i = 0; i < 65; ++i)
        crowded += " a" + QByteArray::number(i) + (i % 2 ? "='1'" : " = \"1\"");
    // ExpectProblem also checks that a refused DAT gives no ROMs.
    const ProblemCase cases[] = {
        {"billion laughs", WithDoctype(laughs, "&lol9;"), 3,
         "The DAT declares <!ENTITY of its own"},
        {"many uses of a large entity", WithDoctype(wide, QByteArray("&wide;").repeated(20'000)), 3,
         "The DAT declares <!ENTITY of its own"},
        {"an external entity", WithDoctype("<!ENTITY e SYSTEM \"file:///etc/hostname\">\n", "&e;"),
         3, "The DAT declares <!ENTITY of its own"},
        {"an external parameter entity",
         WithDoctype("<!ENTITY % p SYSTEM \"file:///etc/hostname\">\n%p;\n", "x"), 3,
         "The DAT declares <!ENTITY of its own"},
        {"a harmless entity", WithDoctype("<!ENTITY n \"name\">\n", "&n;"), 3,
         "The DAT declares <!ENTITY of its own"},
        {"attribute defaults", WithDoctype(defaults, "g"), 4,
         "The DAT declares <!ATTLIST of its own, which DATs do not use."},
        {"an element with 65 attributes",
         "<datafile>\n<game>\n" + crowded + "\n/></game></datafile>", 3,
         "An element has more attributes than any DAT has."},
    };
    for (const ProblemCase& c : cases)
        ExpectProblem(c);
}

// Markup inside a comment or a CDATA section is text: it declares nothing.
TEST(ReadXmlDat, DeclarationsInCommentsAndCdataAreText) {
    const QByteArray texts[] = {
        "<?xml version=\"1.0\"?>\n<!-- <!ENTITY x \"y\"> and <!ATTLIST rom a CDATA \"b\"> -->\n"
        "<datafile><game name=\"g\"><rom name=\"r\"/></game></datafile>",
        WithDoctype("<!-- <!ENTITY x \"y\">\n -->\n", "g"),
        "<datafile><game name=\"g\"><description><![CDATA[<!ENTITY x>]]></description>"
        "<rom name=\"r\"/></game></datafile>",
    };
    // Each text gives the one ROM with no size and no CRC32, as a rom element with only a name
    // does.
    for (const QByteArray& text : texts) {
        const DatContents contents = ReadXmlDat(text);
        EXPECT_FALSE(contents.problem) << Text(contents.problem).toStdString();
        EXPECT_EQ(contents.roms, QList{Rom(u"g"_s, u"r"_s, -1, std::nullopt)});
    }
    // A declaration after a comment is still refused, on its own line.
    ExpectProblem({"a declaration after a comment",
                   WithDoctype("<!-- a\ncomment -->\n<!ENTITY n \"x\">\n", "&n;"), 5,
                   "The DAT declares <!ENTITY of its own"});
    // An empty message prefix matches any message, so only the line, 2, is checked.
    ExpectProblem({"a comment never closed", "<datafile>\n<!-- <!ENTITY\n", 2, ""});
}

// The toolkit's reader can count a line break twice; a problem still names a line of the DAT.
TEST(ReadXmlDat, AProblemNamesALineOfTheDat) {
    const struct {
        QByteArray text;
        int line;
    } cases[] = {
        {"<datafile><s><![CDATA[]]><!DOCTYPE\n", 2},
        {"<datafile><s><![CDATA[]]><!DOCTYPE\r\n", 2},
        {"<datafile>\n<s><![CDATA[]]>\n<!DOCTYPE", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const DatContents contents = ReadXmlDat(c.text);
        ASSERT_TRUE(contents.problem);
        EXPECT_EQ(contents.problem->line, c.line) << Text(contents.problem).toStdString();
    }
}

// Prefixed elements and attributes are other names: x:game and x:rom are not read, and x:name,
// x:sha1 and x:size do not override or spoil the game's ROM. The rom carries name, 61 more and the
// two prefixed ones, exactly 64.
TEST(ReadXmlDat, ReadsNamesWholeWithTheirPrefixes) {
    // 64 attributes, the most a DAT's element may have; "=" inside a value is no attribute.
    QByteArray full = "<rom name=\"r\"";
    for (int i = 0; i < 61; ++i)
        full += " a" + QByteArray::number(i) + "=\"x=y\"";
    const QByteArray text =
        R"d(<datafile xmlns:x="urn:x"><x:game name="no"><rom name="n"/></x:game>)d"
        R"d(<game x:name="a" name="g"><x:rom name="no"/>)d" +
        full + R"d( x:sha1="zz" x:size="q"/></game></datafile>)d";
    const DatContents contents = ReadXmlDat(text);
    EXPECT_FALSE(contents.problem) << Text(contents.problem).toStdString();
    EXPECT_EQ(contents.roms, QList{Rom(u"g"_s, u"r"_s, -1, std::nullopt)});
}

TEST(ReadXmlDat, NeverReadsAnExternalDtd) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dtd = dir.filePath(u"datafile.dtd"_s);
    testing::WriteFile(dtd,
                       "<!ENTITY secret \"SECRET\">\n<!ATTLIST rom status CDATA \"baddump\">\n");
    // The DTD is named by both a plain path and a file URL; neither is fetched.
    for (const QString& systemId : {dtd, u"file://"_s + dtd}) {
        const QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile SYSTEM \"" +
                                systemId.toUtf8() +
                                "\">\n<datafile><game name=\"g&secret;\"><rom name=\"r\"/>"
                                "<description>&secret;</description></game></datafile>";
        const DatContents contents = ReadXmlDat(text);
        // ASSERT, since the checks below index roms[0].
        ASSERT_FALSE(contents.problem) << Text(contents.problem).toStdString();
        ASSERT_EQ(contents.roms.size(), 1);
        // Neither the entity nor the attribute default of the DTD was applied.
        EXPECT_FALSE(contents.roms[0].game.contains(u"SECRET"_s)) << systemId.toStdString();
        EXPECT_EQ(contents.roms[0].status, u""_s) << systemId.toStdString();
    }
}

// 200,000 levels of nesting in each format, read without the reader running out of stack.
TEST(ReadDat, DeepNestingNeedsNoStack) {
    constexpr int Depth = 200'000;
    const QByteArray game = "\ngame ( name g rom ( name r ) )\n";
    // A resource group nested 200,000 deep is passed over, and the game after it is still read.
    const QByteArray nested = "resource ( " + QByteArray("( ").repeated(Depth) +
                              QByteArray(") ").repeated(Depth) + ")" + game;
    const DatContents read = ReadClrMameProDat(nested);
    EXPECT_FALSE(read.problem) << Text(read.problem).toStdString();
    EXPECT_EQ(read.roms, QList{Rom(u"g"_s, u"r"_s, -1, std::nullopt)});

    const QByteArray unclosed = "game ( name g\nx " + QByteArray("( ").repeated(Depth);
    ExpectProblem({"deeply unclosed", unclosed, 2, "The group opened here is never closed."});

    // Unknown XML elements nested 200,000 deep are skipped, and the game after them is still read.
    const QByteArray xml = "<datafile>" + QByteArray("<x>").repeated(Depth) +
                           QByteArray("</x>").repeated(Depth) +
                           "<game name=\"g\"><rom name=\"r\"/></game></datafile>";
    const DatContents readXml = ReadXmlDat(xml);
    EXPECT_FALSE(readXml.problem) << Text(readXml.problem).toStdString();
    EXPECT_EQ(readXml.roms, QList{Rom(u"g"_s, u"r"_s, -1, std::nullopt)});
}

} // namespace
} // namespace vantro
