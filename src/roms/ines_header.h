#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace vantro {

/// The size of an iNES header, and of the trainer that may follow it.
inline constexpr qsizetype InesHeaderSize = 16;
inline constexpr std::uint64_t InesTrainerSize = 512;

/// Which form of the iNES header a file has.
enum class InesFormat {
    /// The form of the first dumps, or one with other bytes (a dumper's name) in bytes 7-15:
    /// bits 2-3 of byte 7 are neither 0 nor 2, or they are 0 and bytes 12-15 are not all zero.
    /// Only bytes 4-6 are read: the mapper's high nibble and the TV system are not known.
    Archaic,
    /// iNES 1.0: bits 2-3 of byte 7 are 0 and bytes 12-15 are zero.
    Ines,
    /// NES 2.0: bits 2-3 of byte 7 are 2.
    Nes2,
};

enum class Mirroring { Horizontal, Vertical, FourScreen };

enum class TvSystem { Ntsc, Pal, MultiRegion, Dendy };

/// What an iNES or NES 2.0 header says.
struct InesHeader {
    InesFormat format = InesFormat::Ines;
    int mapper = 0;
    std::optional<int> submapper; ///< NES 2.0 only
    std::uint64_t prgRomBytes = 0;
    std::uint64_t chrRomBytes = 0; ///< 0: the cartridge has CHR-RAM
    Mirroring mirroring = Mirroring::Horizontal;
    bool battery = false;
    bool trainer = false;
    std::optional<TvSystem> tvSystem; ///< nothing in an archaic header

    friend bool operator==(const InesHeader&, const InesHeader&) = default;
};

/// What the first bytes of a file hold.
struct InesReading {
    enum class Kind {
        NotInes,  ///< the file does not start with "NES" and 0x1A
        CutShort, ///< it does, but ends before the 16 bytes of the header
        Header,   ///< a whole header: `header`
    };
    Kind kind = Kind::NotInes;
    InesHeader header;
};

/// Reads an iNES header from the first bytes of a file (at most 16 are looked at). Pure.
InesReading ParseInesHeader(QByteArrayView first);

/// Why a header does not fit its file (nothing when it does): no PRG-ROM, or a file smaller
/// than the header, the trainer, the PRG-ROM and the CHR-ROM together.
std::optional<QString> InesInconsistency(const InesHeader& header, qint64 fileSize);

/// "256 KiB" for a whole number of KiB, "8 MiB" for a whole number of MiB, else "N bytes".
QString RomSizeText(std::uint64_t bytes);

/// The lines that describe a file to the user, from its first bytes and its size.
QString DescribeRomFile(QByteArrayView first, qint64 fileSize);

} // namespace vantro
