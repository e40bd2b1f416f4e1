// Reading iNES and NES 2.0 headers, and the text that describes a ROM file.

#include "roms/ines_header.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vantro {
using namespace Qt::StringLiterals;
namespace {

// A 16-byte header from "NES", 0x1A and bytes 4 to 15.
QByteArray Header(std::array<std::uint8_t, 12> rest) {
    // The mark has no zero byte, so these 4 bytes are all kept. Each of the 12 further bytes is
    // appended one at a time, so zero bytes stay in. The header is always exactly 16 bytes long.
    QByteArray bytes("NES\x1A");
    for (const std::uint8_t b : rest)
        bytes.append(char(b));
    return bytes;
}

// Unsigned 64-bit, the type of the sizes below. The saturated case compares against
// ~std::uint64_t(0).
constexpr std::uint64_t K = 1024;

// Each case states a whole InesHeader in this order: format, mapper, submapper (empty except for
// NES 2.0), PRG size, CHR size, mirroring, battery, trainer, TV system (nullopt when archaic). For
// example, bytes 6 = 0x41 and 7 = 0x20 give mapper 0x24: the low digit 4 comes from byte 6's high
// nibble and the high digit 2 from byte 7's.
TEST(ParseInesHeader, ReadsEveryField) {
    struct Case {
        const char* what;
        QByteArray bytes;
        InesHeader expected;
    };
    using enum InesFormat;
    // Lets the cases name Ines, Nes2 and Archaic without the enum prefix.
    const std::vector<Case> cases{
        {"iNES 1.0, horizontal, NTSC",
         Header({2, 1, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}),
         {Ines, 0, {}, 32 * K, 8 * K, Mirroring::Horizontal, false, false, TvSystem::Ntsc}},
        {"mapper from both nibbles, vertical",
         Header({8, 16, 0x41, 0x20, 0, 0, 0, 0, 0, 0, 0, 0}),
         {Ines, 0x24, {}, 128 * K, 128 * K, Mirroring::Vertical, false, false, TvSystem::Ntsc}},
        {"CHR-RAM, battery, PAL",
         Header({16, 0, 0x12, 0x00, 0, 1, 0, 0, 0, 0, 0, 0}),
         {Ines, 1, {}, 256 * K, 0, Mirroring::Horizontal, true, false, TvSystem::Pal}},
        {"trainer",
         Header({1, 1, 0x04, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}),
         {Ines, 0, {}, 16 * K, 8 * K, Mirroring::Horizontal, false, true, TvSystem::Ntsc}},
        {"four-screen wins over the mirroring bit",
         Header({8, 0, 0x49, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}),
         {Ines, 4, {}, 128 * K, 0, Mirroring::FourScreen, false, false, TvSystem::Ntsc}},
        {"iNES 1.0 reads only bit 0 of byte 9 and leaves byte 8 alone",
         Header({1, 1, 0x00, 0x00, 0x35, 0xFE, 0, 0, 0, 0, 0, 0}),
         {Ines, 0, {}, 16 * K, 8 * K, Mirroring::Horizontal, false, false, TvSystem::Ntsc}},
        {"NES 2.0: mapper bits 8-11, submapper, size high nibbles, PAL",
         Header({0x10, 0x20, 0x51, 0x48, 0x33, 0x21, 0, 0, 1, 0, 0, 0}),
         {Nes2, 0x345, 3, (0x110) * 16 * K, (0x220) * 8 * K, Mirroring::Vertical, false, false,
          TvSystem::Pal}},
        {"NES 2.0: submapper 0, multi-region",
         Header({2, 1, 0x40, 0x08, 0x00, 0x00, 0, 0, 2, 0, 0, 0}),
         {Nes2, 4, 0, 32 * K, 8 * K, Mirroring::Horizontal, false, false, TvSystem::MultiRegion}},
        {"NES 2.0: Dendy, only bits 0-1 of byte 12",
         Header({2, 0, 0x00, 0x08, 0x00, 0x00, 0, 0, 0xFF, 0, 0, 0}),
         {Nes2, 0, 0, 32 * K, 0, Mirroring::Horizontal, false, false, TvSystem::Dendy}},
        {"NES 2.0: exponent-multiplier sizes",
         // PRG 0x4D: 2^19 * (1*2+1); CHR 0x0E: 2^3 * (2*2+1).
         Header({0x4D, 0x0E, 0x00, 0x08, 0x00, 0xFF, 0, 0, 0, 0, 0, 0}),
         {Nes2, 0, 0, (std::uint64_t(1) << 19U) * 3, 8 * 5, Mirroring::Horizontal, false, false,
          TvSystem::Ntsc}},
        {"NES 2.0: the largest exponent stops at the largest size",
         Header({0xFF, 0x00, 0x00, 0x08, 0x00, 0x0F, 0, 0, 0, 0, 0, 0}),
         {Nes2, 0, 0, ~std::uint64_t(0), 0, Mirroring::Horizontal, false, false, TvSystem::Ntsc}},
        {"a dumper's name in bytes 7-15: only bytes 4-6 count",
         QByteArray("NES\x1A\x08\x02\x13") + "DiskDude!",
         {Archaic, 1, {}, 128 * K, 16 * K, Mirroring::Vertical, true, false, std::nullopt}},
        {"bits 2-3 of byte 7 zero but bytes 12-15 not: archaic",
         Header({2, 1, 0x30, 0x40, 0, 1, 0, 0, 0, 0, 0, 1}),
         {Archaic, 3, {}, 32 * K, 8 * K, Mirroring::Horizontal, false, false, std::nullopt}},
        {"bits 2-3 of byte 7 are 3: archaic",
         Header({2, 1, 0x00, 0x1C, 0, 0, 0, 0, 0, 0, 0, 0}),
         {Archaic, 0, {}, 32 * K, 8 * K, Mirroring::Horizontal, false, false, std::nullopt}},
        {"no PRG-ROM is still read",
         Header({0, 0, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}),
         {Ines, 0, {}, 0, 0, Mirroring::Horizontal, false, false, TvSystem::Ntsc}},
    };
    // A failing ASSERT_EQ returns from the whole test, so a wrong kind ends all remaining cases,
    // not just this one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What follows the header does not change it.
        for (const QByteArray& bytes : {c.bytes, c.bytes + QByteArray(100, '\xAA')}) {
            // Each case is parsed twice: as the bare 16 bytes, and followed by 100 bytes of 0xAA.
            // Both readings must give the same header.
            const InesReading reading = ParseInesHeader(bytes);
            ASSERT_EQ(reading.kind, InesReading::Kind::Header);
            EXPECT_EQ(reading.header, c.expected);
        }
    }
}

// The mark must be exactly "NES" then 0x1A, in upper case. A file with the mark but fewer than 16
// bytes is CutShort rather than NotInes. At 16 bytes it is a Header whatever the remaining bytes
// hold.
TEST(ParseInesHeader, TellsOtherFilesAndShortHeaders) {
    struct Case {
        const char* what;
        QByteArray bytes;
        InesReading::Kind kind;
    };
    using enum InesReading::Kind;
    // append(count, byte) pads with that many bytes, so the zero bytes here do count toward the
    // length.
    const std::vector<Case> cases{
        {"empty", QByteArray(), NotInes},
        {"the start of the mark only", QByteArray("NES"), NotInes},
        {"another mark", QByteArray("NES\x1B").append(12, '\0'), NotInes},
        {"lower case", QByteArray("nes\x1A").append(12, '\0'), NotInes},
        {"a picture", QByteArray("\x89PNG\r\n\x1A\n").append(8, '\0'), NotInes},
        {"the mark alone", QByteArray("NES\x1A"), CutShort},
        {"15 bytes", QByteArray("NES\x1A").append(11, '\x01'), CutShort},
        {"16 bytes", QByteArray("NES\x1A").append(12, '\0'), Header},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseInesHeader(c.bytes).kind, c.kind);
    }
}

// The file must hold 16 header bytes, plus 512 when there is a trainer, plus PRG and CHR. For
// plain that is 16 + 32768 + 8192 = 40976, so 40975 bytes is one short. With the trainer it is
// 41488. A header with no PRG-ROM is reported as such, whatever the file size.
TEST(InesInconsistency, NeedsPrgRomAndAFileLargeEnough) {
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 fileSize;
        std::optional<QString> expected;
    };
    const QByteArray plain = Header({2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});      // 40 KiB + 16
    const QByteArray trainer = Header({2, 1, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0}); // + 512
    const QByteArray noPrg = Header({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // PRG size saturates at 2^64 - 1 (18446744073709551615), so the needed total can exceed any
    // real file. The 1 << 20 file size is printed as "1 MiB".
    const QByteArray huge = Header({0xFF, 0, 0, 0x08, 0, 0x0F, 0, 0, 0, 0, 0, 0}); // saturated
    const std::vector<Case> cases{
        {"exactly the sizes", plain, 16 + 40 * 1024, std::nullopt},
        {"more than the sizes", plain, 16 + 41 * 1024, std::nullopt},
        {"one byte short", plain, 15 + 40 * 1024,
         u"the file holds 40975 bytes, the header needs 40976 bytes"_s},
        {"the trainer counts", trainer, 16 + 40 * 1024,
         u"the file holds 40976 bytes, the header needs 41488 bytes"_s},
        {"with the trainer", trainer, 16 + 512 + 40 * 1024, std::nullopt},
        {"no PRG-ROM", noPrg, 1'000'000, u"no PRG-ROM"_s},
        {"sizes beyond any file", huge, 1 << 20,
         u"the file holds 1 MiB, the header needs 18446744073709551615 bytes"_s},
    };
    // Every case must parse as a Header before its consistency is checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InesReading reading = ParseInesHeader(c.bytes);
        ASSERT_EQ(reading.kind, InesReading::Kind::Header);
        EXPECT_EQ(InesInconsistency(reading.header, c.fileSize), c.expected);
    }
}

// The inconsistency warning, when there is one, comes before the header lines. A cut-short header
// gives a single line. Without a header, the size is printed in KiB when it is a whole number of
// them (3 * 1024 gives "3 KiB"), otherwise in bytes, with "1 byte" for a single byte.
TEST(DescribeRomFile, GivesOneLinePerFact) {
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 fileSize;
        QString expected;
    };
    // In the NES 2.0 case, byte 8 = 0x21 supplies mapper bits 8 to 11 (1) and submapper 2. Byte
    // 7's high nibble 1 then makes mapper 0x110, which is 272.
    const std::vector<Case> cases{
        {"iNES with CHR-ROM", Header({8, 16, 0x41, 0x20, 0, 0, 0, 0, 0, 0, 0, 0}), 16 + 256 * 1024,
         u"iNES header\nMapper 36\nPRG-ROM: 128 KiB\nCHR-ROM: 128 KiB\nMirroring: vertical\n"
         u"TV system: NTSC"_s},
        {"battery, trainer, CHR-RAM, PAL", Header({16, 0, 0x16, 0, 0, 1, 0, 0, 0, 0, 0, 0}),
         16 + 512 + 256 * 1024,
         u"iNES header\nMapper 1\nPRG-ROM: 256 KiB\nCHR-RAM (no CHR-ROM)\nMirroring: horizontal\n"
         u"Battery-backed memory\nTrainer (512 bytes)\nTV system: PAL"_s},
        {"NES 2.0, four-screen, submapper",
         Header({0x40, 0x00, 0x08, 0x18, 0x21, 0x00, 0, 0, 2, 0, 0, 0}), 16 + 1024 * 1024,
         u"NES 2.0 header\nMapper 272, submapper 2\nPRG-ROM: 1 MiB\nCHR-RAM (no CHR-ROM)\n"
         u"Four-screen nametables\nTV system: multi-region (NTSC and PAL)"_s},
        {"archaic", QByteArray("NES\x1A\x02\x01\x01") + "DiskDude!", 16 + 40 * 1024,
         u"Old iNES header (bytes 7 to 15 ignored)\nMapper 0\nPRG-ROM: 32 KiB\nCHR-ROM: 8 KiB\n"
         u"Mirroring: vertical\nTV system: not given"_s},
        {"inconsistent: the warning comes first", Header({2, 1, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         1000,
         u"Inconsistent header: the file holds 1000 bytes, the header needs 40976 bytes\n"
         u"iNES header\nMapper 0\nPRG-ROM: 32 KiB\nCHR-ROM: 8 KiB\nMirroring: horizontal\n"
         u"TV system: NTSC"_s},
        {"cut short", QByteArray("NES\x1A\x02\x01"), 6,
         u"iNES header cut short: the file ends after 6 of its 16 bytes"_s},
        {"not iNES", QByteArray("just some text.."), 3 * 1024,
         u"File size: 3 KiB\nNo iNES header"_s},
        {"not iNES, odd size", QByteArray("PK\x03\x04"), 4097,
         u"File size: 4097 bytes\nNo iNES header"_s},
        {"empty file", QByteArray(), 0, u"File size: 0 bytes\nNo iNES header"_s},
        {"one byte", QByteArray("N"), 1, u"File size: 1 byte\nNo iNES header"_s},
    };
    // The whole description is compared as one string, so line order and wording both matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DescribeRomFile(c.bytes, c.fileSize), c.expected);
    }
}

} // namespace
} // namespace vantro
