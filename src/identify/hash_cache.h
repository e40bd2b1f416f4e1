#pragma once

#include "host/file_system.h"
#include "identify/rom_scan.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace vantro {

/// The scans of the ROM folder's files, kept on disk so that a start with unchanged files reads
/// no ROM. A scan is found again only for the same path (its exact text) with the same size and
/// modification time.
///
/// The file, all numbers little-endian:
///   header  8 bytes "VNTRHASH", u32 version (1), u32 CRC-32 of the body
///   body    u32 number of entries, then each entry, in the order of their paths (QString's
///           operator<, no path twice):
///             text path; i64 size, i64 modified, u8 regular (the file's facts)
///             u8 outcome (RomScan::Outcome's number)
///             hashed whole; u8 with a form without header (0 or 1), then that hashed form
///             bytes head (at most 16); i64 romSize; u8 inArchive (0 or 1)
///             text innerName; u32 number of inner ROMs, then each as a text
///             u8 archiveProblem (ArchiveRom::Problem's number); text detail
///   hashed  i64 size, u32 CRC-32, bytes SHA-1 (0 or 20 bytes)
///   text    u32 number of UTF-16 code units, then the units: exact for any path
///   bytes   u32 length, then the bytes
/// Changing a field, or the numbers of RomScan::Outcome or ArchiveRom::Problem, needs a new
/// version: a file of another version is not read.
class HashCache {
public:
    /// The scan stored for `path` when it was made of a file with these `facts`.
    std::optional<RomScan> find(const QString& path, const host::FileFacts& facts) const;

    /// Keeps `scan` (made of the file with scan.facts) for `path`, in place of any earlier one.
    /// Only scans worth keeping are stored: Hashed, TooLarge and ArchiveProblem; a file that was
    /// unreadable or changed while read is scanned again next time.
    void store(const QString& path, const RomScan& scan);

    /// Forgets the files whose paths are not in `paths` (those no longer in the folder).
    void keepOnly(const QSet<QString>& paths);

    /// Forgets the files right in the folder `folderPrefix` (given with its final separator)
    /// whose names are not among `names`; the files of other folders stay.
    void forgetMissing(const QString& folderPrefix, const host::NameList& names);

    /// The number of files with a scan.
    qsizetype size() const { return m_scans.size(); }

    /// The cache as the file holds it, entries in the order of their paths.
    QByteArray serialize() const;

    /// The cache that `bytes` (a file made by serialize) holds. A file that is empty, damaged,
    /// cut short, of another version or no cache at all gives an empty cache: nothing in it is
    /// trusted unless its checksum and every length, value and the order of its entries check
    /// out. So the bytes it takes are exactly those that serialize writes.
    static HashCache Deserialize(QByteArrayView bytes);

    /// True when the cache differs from the file it was read from (or when it was read from
    /// bytes that held no cache): it is worth writing.
    bool changed() const { return m_changed; }
    /// The cache was written: it counts as unchanged until it changes again.
    void markSaved() { m_changed = false; }

private:
    QHash<QString, RomScan> m_scans;
    bool m_changed = false;
};

} // namespace vantro
