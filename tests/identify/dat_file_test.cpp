// Reading DATs in the XML and the ClrMamePro form: what each form says, the problems that make a
// DAT unreadable (with their lines), ROMs skipped for a field, and UTF-16 text. The XML reader's
// defences are in dat_xml_hardening_test.cpp.

#include "dat_test_support.h"
#include "identify/dat_file.h"

#include "support/files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace vantro {
namespace {

using namespace Qt::StringLiterals;
using namespace vantro::testing;

// One DAT in both forms: a headered entry with every field, a game of two ROMs (one a bad
// dump, neither with a SHA-1), a ROM that was never dumped, and things to skip in each form.
const QByteArray XmlDat = R"d(<?xml version="1.0"?>
<!DOCTYPE datafile PUBLIC "-//Logiqx//DTD ROM Management Datafile//EN" "http://www.logiqx.com/Dats/datafile.dtd">
<datafile>
	<header>
		<name>Console - Headered</name>
		<version>20260101-000000</version>
	</header>
	<game name="Example Quest (USA)" cloneof="Example Quest (Japan)">
		<description>Example Quest (USA)</description>
		<rom name="Example Quest (USA).nes" size="262160" crc="5e6f7A8B" md5="00112233445566778899aabbccddeeff" sha1="0123456789abcdef0123456789ABCDEF01234567" status="verified" serial="X-1"/>
	</game>
	<game name="Two Parts">
		<rom name="Two Parts (PRG).bin" size="16384" crc="00000001"/>
		<rom name="Two Parts (CHR).bin" size="8192" crc="FFFFFFFF" status="baddump"/>
	</game>
	<game name="Missing">
		<rom name="Missing.nes" status="nodump"/>
	</game>
</datafile>
)d";

// This is the same DAT as XmlDat in the ClrMamePro form. The clrmamepro block's name becomes each
// ROM's system. A value may be a bare word such as `Missing` or a quoted text, and both read the
// same.
const QByteArray ClrMameProText = R"d(clrmamepro (
	name "Console - Headered"
	version 20260101-000000
)

game (
	name "Example Quest (USA)"
	cloneof "Example Quest (Japan)"
	description "Example Quest (USA)"
	rom ( name "Example Quest (USA).nes" size 262160 crc 5e6f7A8B md5 00112233445566778899aabbccddeeff sha1 0123456789abcdef0123456789ABCDEF01234567 status verified serial X-1 )
)

game (
	name "Two Parts"
	rom ( name "Two Parts (PRG).bin" size 16384 crc 00000001 )
	rom ( name "Two Parts (CHR).bin" size 8192 crc FFFFFFFF status baddump )
)

game (
	name Missing
	rom ( name Missing.nes status nodump )
)
)d";

/// `roms`, each from the DAT whose header names `system`.
QList<DatRom> FromSystem(QList<DatRom> roms, const QString& system) {
    // `roms` is taken by value, so the list built at the call site is changed and returned without
    // touching any other copy.
    for (DatRom& rom : roms)
        rom.system = system;
    return roms;
}

/// `rom` of a game whose parent is `parent`.
DatRom CloneOf(DatRom rom, const QString& parent) {
    // `rom` is taken by value, so this is a modified copy and can be used inside an initializer
    // list.
    rom.parent = parent;
    return rom;
}

// The header's name is each ROM's system. The parent named is not in the DAT, and still counts.
const QList<DatRom> BothFormsRoms = FromSystem(
    {
        CloneOf(Rom(u"Example Quest (USA)"_s, u"Example Quest (USA).nes"_s, 262160, 0x5E6F7A8B,
                    Sha1Hex, u"verified"_s),
                u"Example Quest (Japan)"_s),
        Rom(u"Two Parts"_s, u"Two Parts (PRG).bin"_s, 16384, 0x00000001),
        Rom(u"Two Parts"_s, u"Two Parts (CHR).bin"_s, 8192, 0xFFFFFFFF, "", u"baddump"_s),
        Rom(u"Missing"_s, u"Missing.nes"_s, -1, std::nullopt, "", u"nodump"_s),
    },
    u"Console - Headered"_s);

// Both texts must give exactly BothFormsRoms, whether the form is detected by ReadDat or named by
// calling ReadXmlDat or ReadClrMameProDat directly. The mixed-case crc 5e6f7A8B is expected as
// 0x5E6F7A8B. Missing, which has no size or crc, is expected with -1 and no crc.
TEST(ReadDat, BothFormsGiveTheSameRoms) {
    for (const QByteArray& text : {XmlDat, ClrMameProText}) {
        const DatContents contents = ReadDat(text);
        EXPECT_FALSE(contents.problem) << Text(contents.problem).toStdString();
        // The first 20 characters tell which of the two texts failed.
        EXPECT_EQ(contents.roms, BothFormsRoms) << text.left(20).toStdString();
    }
    EXPECT_EQ(ReadXmlDat(XmlDat).roms, BothFormsRoms);
    EXPECT_EQ(ReadClrMameProDat(ClrMameProText).roms, BothFormsRoms);
}

// `what` names the case in failure messages. `roms` lists the ROMs in the order they are read.
struct FormCase {
    const char* what;
    QByteArray text;
    QList<DatRom> roms;
};

// EXPECT is used rather than ASSERT, so a DAT that reports a problem still has its ROMs compared.
void ExpectRoms(const FormCase& c) {
    const DatContents contents = ReadDat(c.text);
    EXPECT_FALSE(contents.problem) << c.what << ": " << Text(contents.problem).toStdString();
    EXPECT_EQ(contents.roms, c.roms) << c.what;
}

// Traced from the cases: entities and character references decode, so "&#x26;&#38;" gives "&&". A
// byte order mark and CR LF do not disturb reading, and declared Latin-1 byte E9 reads as "é". A
// rom outside a game, or in a game inside an unknown element, is dropped. Empty crc and sha1 count
// as absent. A missing game name reads as empty. crc "abc" gives 0xABC, and size " 12 " gives 12.
TEST(ReadXmlDat, ReadsEntitiesEncodingsAndSkipsWhatItDoesNotKnow) {
    const FormCase cases[] = {
        {"predefined entities and character references",
         R"d(<datafile><game name="Tom &amp; Jerry &#x26;&#38; Co">)d"
         R"d(<rom name="a&lt;b&gt;&quot;.nes" crc="1"/></game></datafile>)d",
         {Rom(u"Tom & Jerry && Co"_s, u"a<b>\".nes"_s, -1, 1)}},
        {"a byte order mark, CR LF lines and an encoding other than UTF-8",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<datafile>\r\n<game name=\"caf\xC3\xA9\">\r\n"
         "<rom name=\"x\" size=\"1\"/>\r\n</game>\r\n</datafile>\r\n",
         {Rom(u"café"_s, u"x"_s, 1, std::nullopt)}},
        {"Latin-1 declared",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><datafile><game name=\"caf\xE9\">"
         "<rom name=\"x\"/></game></datafile>",
         {Rom(u"café"_s, u"x"_s, -1, std::nullopt)}},
        {"unknown elements, a rom outside a game, children of a rom, empty crc and sha1",
         R"d(<datafile><rom name="stray" crc="1"/><game name="g"><release region="USA"/>)d"
         R"d(<rom name="r" crc="" sha1=""><note><deep>x</deep></note></rom><disk name="d"/>)d"
         R"d(</game><other><game name="nested"><rom name="n"/></game></other></datafile>)d",
         {Rom(u"g"_s, u"r"_s, -1, std::nullopt)}},
        {"no games", "<datafile><header><name>empty</name></header></datafile>", {}},
        {"a game without a name, short crc and padded size",
         R"d(<datafile><game><rom name="r" crc="abc" size=" 12 "/></game></datafile>)d",
         {Rom(u""_s, u"r"_s, 12, 0xABC)}},
    };
    for (const FormCase& c : cases)
        ExpectRoms(c);
}

// Traced from the cases: quoted texts keep spaces and parentheses. A name written after the ROMs
// still names all of them. Unknown keys are skipped with their nested groups, even across a quoted
// ")". Top-level blocks other than game are skipped with any ROMs inside. A word touching a
// parenthesis keeps it. A byte order mark is special only at the very start; anywhere else it is
// read as part of a token.
TEST(ReadClrMameProDat, ReadsQuotesGroupsAndSkipsWhatItDoesNotKnow) {
    const FormCase cases[] = {
        {"quoted texts with spaces and parentheses",
         R"d(game ( name "Game (USA) (Rev 1)" rom ( name "a ( b ) c).nes" size 1 ) ))d",
         {Rom(u"Game (USA) (Rev 1)"_s, u"a ( b ) c).nes"_s, 1, std::nullopt)}},
        {"the game's name after its ROMs",
         "game (\n rom ( name a.bin crc 1 )\n rom ( name b.bin crc 2 )\n name late\n)",
         {Rom(u"late"_s, u"a.bin"_s, -1, 1), Rom(u"late"_s, u"b.bin"_s, -1, 2)}},
        {"unknown keys with nested groups in a game and in a rom",
         R"d(game ( name g extra ( a ( b "c)" ) ( ) ) )d"
         R"d(rom ( name r flags ( x ( y ) ) size 2 region "main cpu" crc 3 ) year 1990 ))d",
         {Rom(u"g"_s, u"r"_s, 2, 3)}},
        {"other top-level blocks, roms included, are skipped",
         "resource ( name bios rom ( name bios.rom size 1 crc 2 ) )\n"
         "emulator ( name \"x ) y\" nested ( ( ( ) ) ) )\ngame ( name g rom ( name r ) )",
         {Rom(u"g"_s, u"r"_s, -1, std::nullopt)}},
        {"a byte order mark, tabs and CR LF lines",
         "\xEF\xBB\xBFgame\t(\r\n\tname\t\"caf\xC3\xA9\"\r\n\trom ( name x size 4 )\r\n)\r\n",
         {Rom(u"café"_s, u"x"_s, 4, std::nullopt)}},
        {"empty quoted texts and a quote inside a bare word",
         R"d(game ( name "" rom ( name a"b size 1 status "" ) ))d",
         {Rom(u""_s, u"a\"b"_s, 1, std::nullopt)}},
        {"parentheses stand alone: touching a word, they are part of it",
         R"d(game ( name Tetris(J) rom ( name (x).nes ) ))d",
         {Rom(u"Tetris(J)"_s, u"(x).nes"_s, -1, std::nullopt)}},
        {"a byte order mark inside the text is part of a token",
         "game ( name \xEF\xBB\xBF\"x rom ( name r ) )",
         {Rom(u"\uFEFF\"x"_s, u"r"_s, -1, std::nullopt)}},
        {"nothing but a header", "clrmamepro ( name \"Empty\" )", {}},
    };
    for (const FormCase& c : cases)
        ExpectRoms(c);
}

// Each case gives the text, the line the problem is reported on and the message expected.
TEST(ReadDat, XmlProblemsNameTheirLine) {
    const QByteArray start = "<datafile>\n<game name=\"g\">\n<rom name=\"ok\" crc=\"1\"/>\n";
    const ProblemCase cases[] = {
        {"cut short inside a tag", start + "<rom name=\"r\"", 4, "Premature end of document."},
        {"cut short after a game", start + "</game>\n", 5, "Premature end of document."},
        {"tags that do not match", start + "</datafile>\n", 4, "Opening and ending tag mismatch."},
        {"content after the root", start + "</game></datafile>\n<datafile/>", 5,
         "Extra content at end of document."},
        {"an XML file that is not a DAT", "<?xml version=\"1.0\"?>\n<html>\n<body/></html>", 2,
         "Not a DAT: the root element is <html>, not <datafile>."},
        {"UTF-16 without its byte order mark", QByteArray("<\0d\0a\0t\0a\0f\0i\0l\0e\0/\0>\0", 22),
         1, "The DAT holds a zero byte: it is not UTF-8 text"},
        {"an encoding that spells markup otherwise",
         "<?xml version=\"1.0\" encoding='UTF-7'?>\n<datafile/>", 1,
         "The DAT is written in UTF-7, which is not read: save it as UTF-8."},
        {"UTF-16 declared over other bytes",
         "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<datafile/>", 1,
         "The DAT is written in utf-16"},
        {"an empty file", "", 1, "The file holds nothing."},
        {"blank lines only", " \n\t\n  ", 3, "The file holds nothing."},
    };
    for (const ProblemCase& c : cases)
        ExpectProblem(c);
}

TEST(ReadDat, ClrMameProProblemsNameTheirLine) {
    const QByteArray start = "clrmamepro ( name x )\ngame (\n name g\n";
    const ProblemCase cases[] = {
        {"a quote never closed, counted from where it opens",
         start + " rom ( name \"r\n size 1 )\n)\n", 4,
         "A quoted text starts here and is never closed."},
        {"a game never closed", start + " rom ( name r )\n\n", 2,
         "The game opened here is never closed."},
        {"a rom never closed", start + " rom ( name r\n size 1\n", 4,
         "The rom opened here is never closed."},
        {"a skipped group never closed", start + " extra ( ( )\n", 4,
         "The group opened here is never closed."},
        {"a header never closed", "clrmamepro (\n name x\n", 1,
         "The block opened here is never closed."},
        {"a key without a value", start + " rom ( name r size )\n)", 4,
         "The key \"size\" has no value."},
        {"a group where a key goes", start + " ( x )\n)", 4,
         "Expected a key in the game, found \"(\"."},
        {"rom followed by a word", start + " rom x\n)", 4, "Expected \"(\" after rom."},
        {"rom followed by a word that ends in a parenthesis", start + " rom x(\n)", 4,
         "Expected \"(\" after rom."},
        {"a parenthesis that closes nothing", start + ")\n)\n", 5,
         "Expected the name of a block, found \")\"."},
        {"a block name without its group", "game\nname x", 2, "Expected \"(\" after \"game\"."},
        {"a block name at the very end", "clrmamepro ( )\ngame", 2,
         "Expected \"(\" after \"game\"."},
        {"binary bytes", QByteArray("\x01\x02\x00\x7F\xFF garbage", 13), 1,
         "Expected \"(\" after \"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"."},
    };
    for (const ProblemCase& c : cases)
        ExpectProblem(c);
}

// One ROM that cannot be read, placed between two that read, with where its problem is expected
// and how its message begins.
struct SkippedCase {
    const char* what;
    QByteArray rom; // the text of one ROM, between two that read
    int line;       // of the problem, counted from the first ROM's line
    const char* message;
};

// A ROM whose field cannot be read is left out with its line and why; the ROMs around it count.
TEST(ReadDat, AFieldThatCannotBeReadSkipsItsRomOnly) {
    // The sha1 must be exactly 40 hex digits and the crc at most 8, with no "0x". The size must be
    // a non-negative number that fits: 9223372036854775808 is one past the largest signed 64-bit
    // value.
    const SkippedCase xml[] = {
        {"a sha1 with a letter that is not hex",
         R"(<rom name="r" sha1="0123456789abcdef0123456789abcdef0123456g"/>)", 2,
         "The sha1 \"0123456789abcdef0123456789abcdef0123456g\" is not 40 hexadecimal digits."},
        {"a sha1 of 39 digits", R"(<rom sha1="0123456789abcdef0123456789abcdef0123456"/>)", 2,
         "The sha1"},
        {"a crc of 9 digits", "\n<rom crc=\"123456789\"/>", 3,
         "The crc \"123456789\" is not 8 hexadecimal digits."},
        {"a crc written with 0x", R"(<rom crc="0x1a2b3c4d"/>)", 2, "The crc \"0x1a2b3c4d\""},
        {"a crc that is not hex", R"(<rom crc="12G4"/>)", 2, "The crc"},
        {"a negative size", R"(<rom size="-5"/>)", 2,
         "The size \"-5\" is not a whole number of bytes."},
        {"a size too large", R"(<rom size="9223372036854775808"/>)", 2,
         "The size \"9223372036854775808\" is too large."},
    };
    const SkippedCase clrMamePro[] = {
        {"a sha1 that is not hex", "rom ( name r\n sha1 xyz )", 3,
         "The sha1 \"xyz\" is not 40 hexadecimal digits."},
        {"a crc of 9 digits", "rom ( crc 123456789 )", 2, "The crc \"123456789\""},
        {"a crc written with 0x", "rom ( name r size 4 crc 0x1A2B3C4D sha1 xyz )", 2,
         "The crc \"0x1A2B3C4D\" is not 8 hexadecimal digits."},
        {"a size that is not a number", "rom ( size 12k )", 2, "The size \"12k\""},
        {"lines inside a quoted text count", "rom ( name \"two\nlines\" crc x )", 3,
         "The crc \"x\""},
        {"no space after the group's parenthesis", "rom (name \"r (1)\" size 4 crc 1 )", 2,
         "Expected a space after the \"(\" of rom."},
        {"no space, then a nested group", "rom (name r flags ( a ( b ) ) crc 1 )", 2,
         "Expected a space after the \"(\" of rom."},
    };
    // Both neighbours must come through unchanged, which shows that the skip leaves out only the
    // bad ROM.
    const QList<DatRom> around = {Rom(u"g"_s, u"before"_s, 1, 1), Rom(u"g"_s, u"after"_s, 2, 2)};
    const auto expect = [&](const SkippedCase& c, const QByteArray& text) {
        const DatContents contents = ReadDat(text);
        ASSERT_FALSE(contents.problem) << c.what << ": " << Text(contents.problem).toStdString();
        EXPECT_EQ(contents.roms, around) << c.what;
        ASSERT_EQ(contents.skipped.size(), 1) << c.what;
        EXPECT_EQ(contents.skipped[0].line, c.line) << c.what;
        // startsWith lets a case give only the start of the message, such as "The sha1", when the
        // rest does not matter.
        EXPECT_TRUE(contents.skipped[0].message.startsWith(QString::fromUtf8(c.message)))
            << c.what << ": " << contents.skipped[0].message.toStdString();
    };
    for (const SkippedCase& c : xml)
        expect(c, "<datafile><game name=\"g\"><rom name=\"before\" size=\"1\" crc=\"1\"/>\n" +
                      c.rom + "\n<rom name=\"after\" size=\"2\" crc=\"2\"/></game></datafile>");
    for (const SkippedCase& c : clrMamePro)
        expect(c, "game ( name g rom ( name before size 1 crc 1 )\n" + c.rom +
                      "\nrom ( name after size 2 crc 2 ) )");
}

// A UTF-16 DAT with its byte order mark reads as the same DAT in UTF-8, in either byte order.
TEST(ReadDat, ReadsUtf16WithItsByteOrderMark) {
    // Writes the byte order mark for the chosen order, then each UTF-16 code unit as two bytes.
    // For example, "é" (U+00E9) becomes E9 00 in little-endian and 00 E9 in big-endian.
    const auto utf16 = [](const QString& text, bool bigEndian) {
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (const QChar c : text) {
            const char high = char(c.unicode() >> 8U);
            const char low = char(c.unicode() & 0xFFU);
            bytes += bigEndian ? QByteArray{&high, 1} + low : QByteArray{&low, 1} + high;
        }
        return bytes;
    };
    const QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><datafile><game "
                        u"name=\"café\">\n<rom name=\"x\" crc=\"zz\"/></game></datafile>"_s;
    const QString text = u"game ( name café\nrom ( name x crc zz ) )"_s;
    // This runs four times: two forms, each in two byte orders.
    for (const bool bigEndian : {false, true}) {
        for (const QString& dat : {xml, text}) {
            // The first five characters, "<?xml" or "game ", name the form in failure messages.
            const QString what = dat.left(5) + (bigEndian ? u" BE"_s : u" LE"_s);
            const DatContents contents = ReadDat(utf16(dat, bigEndian));
            ASSERT_FALSE(contents.problem)
                << what.toStdString() << ": " << Text(contents.problem).toStdString();
            EXPECT_TRUE(contents.roms.isEmpty()) << what.toStdString();
            ASSERT_EQ(contents.skipped.size(), 1) << what.toStdString();
            EXPECT_EQ(contents.skipped[0].line, 2) << what.toStdString();
            // With "zz" replaced by "1", the same text gives one ROM with crc 1 and size -1, since
            // no size is given. This shows that the skip came from the crc and not from the UTF-16
            // decoding.
            const DatContents fine =
                ReadDat(utf16(QString(dat).replace(u"zz"_s, u"1"_s), bigEndian));
            EXPECT_EQ(fine.roms, QList{Rom(u"café"_s, u"x"_s, -1, 1)}) << what.toStdString();
        }
    }
}

} // namespace
} // namespace vantro
