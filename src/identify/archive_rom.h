#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace vantro {

/// The ROM inside a zip or 7z archive, or why there is none to hash.
struct ArchiveRom {
    enum class Problem {
        None,        ///< `bytes` holds the ROM
        Damaged,     ///< the archive or the ROM's data cannot be read: `detail` says why
        Encrypted,   ///< the ROM (or the archive's list of entries) is encrypted
        TooLarge,    ///< the ROM is larger than the limit: not read
        NoRom,       ///< no entry is taken for the ROM
        SeveralRoms, ///< several entries are ROMs: `romNames`, none read
        TooCostly,   ///< reaching the ROM would decompress more than the budget: not read
    };
    Problem problem = Problem::None;
    QString detail; ///< the archive library's message, for Damaged
    /// The entries taken for the ROM: one, or all of them for SeveralRoms. Names as stored in
    /// the archive, folders inside it included; bytes that are not UTF-8 are carried as
    /// host::DecodeFileName carries them.
    QStringList romNames;
    QByteArray bytes; ///< the ROM's content, only when problem is None
    /// The ROM's size when read; for TooLarge, its declared size, or the bytes it had when it
    /// outgrew the limit while read; for TooCostly, its declared size.
    qint64 romSize = 0;

    friend bool operator==(const ArchiveRom&, const ArchiveRom&) = default;
};

/// Finds and reads the ROM inside a zip or 7z archive held in memory; never writes anywhere.
/// The ROM is the one regular file whose name `isRomName` accepts; when it accepts none, the
/// only regular file if there is exactly one. Only the archive's list of entries and the ROM's
/// own data are decompressed. A ROM declared larger than `maxRomSize`, or that turns out larger
/// while it is read, is TooLarge. In a 7z archive the entries before the ROM may share its
/// compressed stream (a solid archive), and reaching the ROM then decompresses them all: when
/// their declared sizes and the ROM's add up to more than `maxUnpacked`, the ROM is TooCostly
/// and nothing is decompressed. (A zip's entries are reached directly: only the ROM's size
/// counts.) A bad checksum while reading is Damaged. Safe from any thread.
ArchiveRom ReadArchiveRom(QByteArrayView archive,
                          const std::function<bool(QStringView entryName)>& isRomName,
                          qint64 maxRomSize, qint64 maxUnpacked);

} // namespace vantro
