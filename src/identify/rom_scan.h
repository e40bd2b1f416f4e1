#pragma once

#include "host/file_system.h"
#include "identify/archive_rom.h"
#include "identify/dat_index.h"
#include "identify/rom_hashes.h"
#include "roms/file_pattern.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace vantro {

/// The largest ROM that is hashed, alone or inside an archive: 16 MiB. An iNES 1.0 header can
/// describe at most 4080 KiB of PRG-ROM and 2040 KiB of CHR-ROM, about 6 MiB; the limit leaves
/// room for NES 2.0 ROMs beyond that. A larger file is no NES ROM (a disc image or a video with
/// a ROM's name), and reading and hashing it would only cost time.
inline constexpr qint64 MaxHashedRomSize = qint64(16) * 1024 * 1024;

/// The most bytes decompressed to reach and read the ROM inside an archive: 2 × MaxHashedRomSize
/// (32 MiB). A solid 7z archive decompresses every entry before the ROM on the way to it; a few
/// files beside a ROM (a manual, a picture) fit, gigabytes of filler do not. The slowest method
/// 7z writes, BZip2, decompressed 48 MiB in 1.1 s of one core here (PPMd 0.8 s, LZMA 0.25 s):
/// twice the limit keeps any archive's scan within about a second.
inline constexpr qint64 MaxUnpackedForRom = 2 * MaxHashedRomSize;

struct RomScan;

/// Which files of the ROM folder are archives, which entries of an archive are ROMs, and which
/// hashes are worth computing.
class ScanRules {
public:
    /// `filePattern` is the user's pattern of ROM file names ("*.nes;*.zip"). With `dats`
    /// (which must outlive the rules), the SHA-1 of a headered ROM's whole bytes is computed
    /// only when the DATs list an entry of their CRC32 and size; without, always.
    explicit ScanRules(const QString& filePattern, const DatIndex* dats = nullptr);

    /// True when `fileName` ends in ".zip" or ".7z", in any letter case.
    bool isArchive(QStringView fileName) const;

    /// True when the file-name part of `entryName` (after its last "/" or "\") matches one of
    /// the pattern's wildcards that do not name archives: those that do not end in ".zip" or
    /// ".7z".
    bool isRomInArchive(QStringView entryName) const;

    /// What HashRom is told of the SHA-1 of a headered ROM's whole bytes.
    WantsWholeSha1 wantsWholeSha1() const;

    /// True when `scan` (from the cache) lacks a SHA-1 that these rules want: the ROM's whole
    /// bytes were hashed without it, and now a DAT lists their CRC32 and size. It is scanned
    /// again.
    bool lacksWantedHash(const RomScan& scan) const;

private:
    FilePattern m_romPattern;
    const DatIndex* m_dats = nullptr;
};

/// What scanning one file of the ROM folder found.
struct RomScan {
    enum class Outcome {
        Hashed,         ///< `hashes` are the ROM's (the one inside, for an archive)
        TooLarge,       ///< the file is over the limit: not hashed
        Unreadable,     ///< the file cannot be read: `detail` says why
        Changed,        ///< the file changed while it was read: scan it again later
        ArchiveProblem, ///< no ROM of the archive is hashed: `archiveProblem`
    };
    Outcome outcome = Outcome::Unreadable;
    host::FileFacts facts; ///< of the file scanned, as it was read
    RomHashes hashes;      ///< when Hashed
    /// The first 16 bytes at most of the ROM inside an archive (a plain ROM's own are read
    /// where they are shown, RomFacts).
    QByteArray head;
    qint64 romSize = 0; ///< the ROM's size (the one inside an archive, when known)
    bool inArchive = false;
    QString innerName;     ///< the ROM's name inside the archive, when there is one ROM
    QStringList innerRoms; ///< the entries taken for ROMs (ArchiveRom::romNames)
    ArchiveRom::Problem archiveProblem = ArchiveRom::Problem::None;
    QString detail; ///< the reason for Unreadable, or the archive library's for Damaged

    friend bool operator==(const RomScan&, const RomScan&) = default;
};

/// Scans the file `path` through `files`: reads it once (an archive whole, up to
/// host::MaxReadFileSize; a ROM up to MaxHashedRomSize) and hashes the ROM as `rules` want. A
/// file whose facts give a size over its limit is TooLarge before any read. The file's facts
/// are looked at again afterwards: when they differ, or fewer bytes came than the facts
/// promised, the outcome is Changed. Errors of the file system give Unreadable; nothing is
/// thrown.
RomScan ScanRom(host::FileSystem& files, const QString& path, const ScanRules& rules);

/// The lines a ROM's tooltip shows about its scan, apart from what the DAT files say: for an
/// archive, the ROM inside or why none was hashed; for a file over the limit, that it was not
/// hashed. Empty for a plain ROM that was hashed.
QString RomScanText(const RomScan& scan);

} // namespace vantro
