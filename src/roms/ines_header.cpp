/*
 * Reads the 16-byte iNES or NES 2.0 header at the start of a ROM file and turns it into text for
 * the user. ParseInesHeader sorts the first bytes into not iNES, cut short or a whole header, and
 * decodes the format, mapper, ROM sizes, mirroring and TV system. InesInconsistency then checks
 * those sizes against the file's length, using sums and products that saturate instead of
 * wrapping. DescribeRomFile runs both and joins one line per fact, with RomSizeText giving each
 * size. Callers pass the bytes and the size, so nothing here reads the file itself.
 */
#include "roms/ines_header.h"

#include <QStringList>

#include <limits>

namespace vantro {

namespace {

constexpr std::uint64_t Kib = 1024;
constexpr std::uint64_t PrgUnit = 16 * Kib;
constexpr std::uint64_t ChrUnit = 8 * Kib;
constexpr std::uint64_t Largest = std::numeric_limits<std::uint64_t>::max();

// Sums and products that stop at the largest value instead of wrapping.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    // With a = Largest - 5 and b = 10, b is more than the 5 left, so Largest comes back instead of
    // the wrapped sum 4.
    return b > Largest - a ? Largest : a + b;
}

std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b) {
    // The a != 0 test keeps the division away from zero; a zero factor gives 0.
    return a != 0 && b > Largest / a ? Largest : a * b;
}

// A NES 2.0 ROM size from its low byte and its high nibble: units of `unit`, or, when the high
// nibble is 0xF, 2^E * (MM * 2 + 1) bytes from the low byte EEEEEEMM.
std::uint64_t nes2Size(std::uint8_t low, std::uint8_t high, std::uint64_t unit) {
    if (high == 0x0F) {
        // Example: low byte 0x0D is 000011 01, so the exponent is 3, MM is 1, the multiplier is 3,
        // and the size is 8 * 3 = 24 bytes.
        const unsigned exponent = low >> 2U;
        const std::uint64_t multiplier = (low & 3U) * 2U + 1U;
        const std::uint64_t power = exponent >= 64 ? Largest : std::uint64_t(1) << exponent;
        return saturatingMultiply(power, multiplier);
    }
    // Otherwise the 12-bit count is in units: high 0x1 and low 0x02 give 0x102 = 258 units, 258 *
    // 16 KiB of PRG-ROM.
    return (std::uint64_t(high) << 8U | low) * unit;
}

QString tvSystemText(const std::optional<TvSystem>& tv) {
    // An archaic header leaves the TV system empty.
    if (!tv)
        return QStringLiteral("not given");
    switch (*tv) {
    case TvSystem::Ntsc:
        return QStringLiteral("NTSC");
    case TvSystem::Pal:
        return QStringLiteral("PAL");
    case TvSystem::MultiRegion:
        return QStringLiteral("multi-region (NTSC and PAL)");
    case TvSystem::Dendy:
        return QStringLiteral("Dendy");
    }
    return {};
}

QString formatText(InesFormat format) {
    switch (format) {
    case InesFormat::Archaic:
        return QStringLiteral("Old iNES header (bytes 7 to 15 ignored)");
    case InesFormat::Ines:
        return QStringLiteral("iNES header");
    case InesFormat::Nes2:
        return QStringLiteral("NES 2.0 header");
    }
    return {};
}

} // namespace

InesReading ParseInesHeader(QByteArrayView first) {
    InesReading reading;
    // A file shorter than 4 bytes, or not starting with the magic, keeps the default kind NotInes.
    if (first.size() < 4 || first.first(4) != QByteArrayView("NES\x1A"))
        return reading;
    // From 4 to 15 bytes with the magic: CutShort, and the header keeps its defaults.
    if (first.size() < InesHeaderSize) {
        reading.kind = InesReading::Kind::CutShort;
        return reading;
    }
    // Read as unsigned, so bytes of 0x80 and up are not sign-extended before the masks and shifts.
    const auto byte = [&](int i) { return std::uint8_t(first[i]); };
    reading.kind = InesReading::Kind::Header;
    InesHeader& h = reading.header;

    const std::uint8_t flags6 = byte(6);
    const std::uint8_t flags7 = byte(7);
    const bool tailIsZero = byte(12) == 0 && byte(13) == 0 && byte(14) == 0 && byte(15) == 0;
    // Bits 2-3 of byte 7 decide the format: 0x08 is NES 2.0; 0 with bytes 12-15 all zero is iNES;
    // 0x04, 0x0C, or 0 with anything in bytes 12-15 is archaic.
    const unsigned identifier = flags7 & 0x0CU;
    if (identifier == 0x08)
        h.format = InesFormat::Nes2;
    else if (identifier == 0 && tailIsZero)
        h.format = InesFormat::Ines;
    else
        h.format = InesFormat::Archaic;

    // Bit 3 (four-screen) wins over bit 0, whatever bit 0 holds.
    h.mirroring = (flags6 & 0x08U) != 0   ? Mirroring::FourScreen
                  : (flags6 & 0x01U) != 0 ? Mirroring::Vertical
                                          : Mirroring::Horizontal;
    h.battery = (flags6 & 0x02U) != 0;
    h.trainer = (flags6 & 0x04U) != 0;
    h.mapper = flags6 >> 4U;

    switch (h.format) {
    case InesFormat::Archaic:
        // Byte 7 is not read here, so an archaic mapper stays within 0-15.
        h.prgRomBytes = byte(4) * PrgUnit;
        h.chrRomBytes = byte(5) * ChrUnit;
        break;
    case InesFormat::Ines:
        // The high nibble of byte 7 is already in place as bits 4-7: flags6 0x10 and flags7 0x40
        // give mapper 1 | 0x40 = 65.
        h.mapper |= int(flags7 & 0xF0U);
        h.prgRomBytes = byte(4) * PrgUnit;
        h.chrRomBytes = byte(5) * ChrUnit;
        h.tvSystem = (byte(9) & 0x01U) != 0 ? TvSystem::Pal : TvSystem::Ntsc;
        break;
    case InesFormat::Nes2:
        // The low nibble of byte 8 adds bits 8-11: with byte 8 = 0x21 the mapper gains 0x100 and
        // the submapper is 2.
        h.mapper |= int(flags7 & 0xF0U) | int(byte(8) & 0x0FU) << 8U;
        h.submapper = byte(8) >> 4U;
        // The low nibble of byte 9 extends the PRG size and the high nibble the CHR size.
        h.prgRomBytes = nes2Size(byte(4), byte(9) & 0x0FU, PrgUnit);
        h.chrRomBytes = nes2Size(byte(5), byte(9) >> 4U, ChrUnit);
        // The two low bits of byte 12 map 0-3 onto the enumerators in their declared order: NTSC,
        // PAL, multi-region, Dendy.
        h.tvSystem = TvSystem(byte(12) & 0x03U);
        break;
    }
    return reading;
}

std::optional<QString> InesInconsistency(const InesHeader& header, qint64 fileSize) {
    if (header.prgRomBytes == 0)
        return QStringLiteral("no PRG-ROM");
    // Example: 16 + 512 (trainer) + 32 KiB PRG + 8 KiB CHR = 41488 bytes; a 40976-byte file gets
    // "the file holds 40976 bytes, the header needs 41488 bytes".
    std::uint64_t needed = std::uint64_t(InesHeaderSize);
    needed = saturatingAdd(needed, header.trainer ? InesTrainerSize : 0);
    needed = saturatingAdd(needed, header.prgRomBytes);
    needed = saturatingAdd(needed, header.chrRomBytes);
    // A negative size counts as too small and is shown as 0.
    if (fileSize < 0 || std::uint64_t(fileSize) < needed)
        return QStringLiteral("the file holds %1, the header needs %2")
            .arg(RomSizeText(std::uint64_t(qMax<qint64>(fileSize, 0))), RomSizeText(needed));
    return std::nullopt;
}

QString RomSizeText(std::uint64_t bytes) {
    // Zero skips both units and reads "0 bytes"; 3145728 gives "3 MiB", 24576 gives "24 KiB", 1
    // gives "1 byte".
    if (bytes != 0 && bytes % (Kib * Kib) == 0)
        return QString::number(bytes / (Kib * Kib)) + QStringLiteral(" MiB");
    if (bytes != 0 && bytes % Kib == 0)
        return QString::number(bytes / Kib) + QStringLiteral(" KiB");
    return QString::number(bytes) +
           (bytes == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
}

QString DescribeRomFile(QByteArrayView first, qint64 fileSize) {
    const InesReading reading = ParseInesHeader(first);
    const QString size = RomSizeText(std::uint64_t(qMax<qint64>(fileSize, 0)));
    if (reading.kind == InesReading::Kind::NotInes)
        return QStringLiteral("File size: ") + size + QStringLiteral("\nNo iNES header");
    // Only the lengths are reported, for example "after 10 of its 16 bytes".
    if (reading.kind == InesReading::Kind::CutShort)
        return QStringLiteral("iNES header cut short: the file ends after %1 of its %2 bytes")
            .arg(first.size())
            .arg(InesHeaderSize);

    const InesHeader& h = reading.header;
    QStringList lines;
    // A mismatch between header and file goes first, above the format line.
    if (const auto problem = InesInconsistency(h, fileSize))
        lines << QStringLiteral("Inconsistent header: ") + *problem;
    lines << formatText(h.format);
    QString mapper = QStringLiteral("Mapper %1").arg(h.mapper);
    if (h.submapper)
        mapper += QStringLiteral(", submapper %1").arg(*h.submapper);
    lines << mapper;
    lines << QStringLiteral("PRG-ROM: ") + RomSizeText(h.prgRomBytes);
    lines << (h.chrRomBytes == 0 ? QStringLiteral("CHR-RAM (no CHR-ROM)")
                                 : QStringLiteral("CHR-ROM: ") + RomSizeText(h.chrRomBytes));
    switch (h.mirroring) {
    case Mirroring::Horizontal:
        lines << QStringLiteral("Mirroring: horizontal");
        break;
    case Mirroring::Vertical:
        lines << QStringLiteral("Mirroring: vertical");
        break;
    case Mirroring::FourScreen:
        lines << QStringLiteral("Four-screen nametables");
        break;
    }
    if (h.battery)
        lines << QStringLiteral("Battery-backed memory");
    if (h.trainer)
        lines << QStringLiteral("Trainer (512 bytes)");
    lines << QStringLiteral("TV system: ") + tvSystemText(h.tvSystem);
    return lines.join(u'\n');
}

} // namespace vantro
