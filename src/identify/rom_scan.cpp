/*
 * Scans one file of the ROM folder. ScanRom reads the file once through the file system and hashes
 * a plain ROM directly; for a .zip or .7z it picks the ROM inside by the pattern's non-archive
 * wildcards and hashes that one. It then looks at the file's facts again, so a file that changed
 * during the read comes back Changed. ScanRules holds the pattern and the optional DAT index.
 * lacksWantedHash applies the same SHA-1 test to cached scans, and RomScanText turns an outcome
 * into tooltip text.
 */
#include "identify/rom_scan.h"

#include "common/runtime_error.h"
#include "common/text.h"
#include "host/file_names.h"
#include "roms/ines_header.h"

#include <algorithm>

namespace vantro {

namespace {

using Outcome = RomScan::Outcome;
using Problem = ArchiveRom::Problem;

bool namesArchive(QStringView name) {
    return name.endsWith(u".zip", Qt::CaseInsensitive) ||
           name.endsWith(u".7z", Qt::CaseInsensitive);
}

// The pattern's wildcards that do not name archives, as a pattern of their own.
QString romWildcards(const QString& filePattern) {
    // Each part is trimmed before the test and kept trimmed: "*.nes; *.ZIP ;*.fds" gives
    // "*.nes;*.fds".
    QStringList kept;
    for (const QStringView part : QStringView(filePattern).split(u';')) {
        const QString wildcard = TrimSpaces(part);
        if (!namesArchive(wildcard))
            kept.append(wildcard);
    }
    return kept.join(u';');
}

// The part of an archive's entry name after its last "/" or "\".
QStringView entryFileName(QStringView entryName) {
    // lastIndexOf gives -1 when a separator is absent, so with neither present slicing starts at 0
    // and keeps the whole name; "a/b\\c.nes" gives "c.nes".
    const qsizetype slash = std::max(entryName.lastIndexOf(u'/'), entryName.lastIndexOf(u'\\'));
    return entryName.sliced(slash + 1);
}

void hashArchive(const QByteArray& archive, const ScanRules& rules, RomScan& scan) {
    scan.inArchive = true;
    const ArchiveRom rom = ReadArchiveRom(
        archive, [&](QStringView name) { return rules.isRomInArchive(name); }, MaxHashedRomSize,
        MaxUnpackedForRom);
    // The names and size are recorded before the problem check, so a tooltip for a problem archive
    // can still list its entries.
    scan.innerRoms = rom.romNames;
    if (rom.romNames.size() == 1)
        scan.innerName = rom.romNames.front();
    scan.romSize = rom.romSize;
    if (rom.problem != Problem::None) {
        scan.outcome = Outcome::ArchiveProblem;
        scan.archiveProblem = rom.problem;
        scan.detail = rom.detail;
        return;
    }
    scan.outcome = Outcome::Hashed;
    scan.hashes = HashRom(rom.bytes, rules.wantsWholeSha1());
    // left() returns fewer bytes when the ROM is shorter than an iNES header.
    scan.head = rom.bytes.left(InesHeaderSize);
}

// "a.nes, b.nes, c.nes": at most `shown` names, then "…".
QString nameList(const QStringList& names, qsizetype shown) {
    QStringList list;
    // The bound also stops at the list's end: three names with shown 5 give three names and no
    // "…".
    for (qsizetype i = 0; i < std::min(shown, names.size()); ++i)
        list.append(host::DisplayFileName(names[i]));
    if (names.size() > shown)
        list.append(QStringLiteral("…"));
    return list.join(QStringLiteral(", "));
}

QString sizeLimitText(qint64 limit) {
    return RomSizeText(std::uint64_t(limit));
}

QString archiveProblemText(const RomScan& scan) {
    switch (scan.archiveProblem) {
    case Problem::None:
        break;
    case Problem::Damaged:
        return QStringLiteral("Damaged archive: ") + scan.detail;
    case Problem::Encrypted:
        return QStringLiteral("Encrypted: cannot be read");
    case Problem::TooLarge:
        return QStringLiteral("ROM inside is larger than %1: not read")
            .arg(sizeLimitText(MaxHashedRomSize));
    case Problem::NoRom:
        return QStringLiteral("No ROM inside");
    case Problem::TooCostly:
        return QStringLiteral("Too costly to read: reaching the ROM inside would unpack more "
                              "than %1")
            .arg(sizeLimitText(MaxUnpackedForRom));
    case Problem::SeveralRoms:
        return QStringLiteral("Holds %1 ROMs: %2")
            .arg(QString::number(scan.innerRoms.size()), nameList(scan.innerRoms, 5));
    }
    // Problem::None and any value outside the enum give no text.
    return {};
}

} // namespace

ScanRules::ScanRules(const QString& filePattern, const DatIndex* dats)
    : m_romPattern(romWildcards(filePattern)), m_dats(dats) {}

WantsWholeSha1 ScanRules::wantsWholeSha1() const {
    // Without DATs the returned function is empty, which the header documents as computing the
    // SHA-1 always.
    if (m_dats == nullptr)
        return {};
    return
        [dats = m_dats](qint64 size, quint32 crc32) { return dats->listsCrcAndSize(crc32, size); };
}

bool ScanRules::lacksWantedHash(const RomScan& scan) const {
    const HashedBytes& whole = scan.hashes.whole;
    // Only a hashed, headered scan without a whole SHA-1 counts. Without DATs every such scan
    // counts, because the rules then want that SHA-1 always.
    return scan.outcome == Outcome::Hashed && scan.hashes.withoutHeader && whole.sha1.isEmpty() &&
           (m_dats == nullptr || m_dats->listsCrcAndSize(whole.crc32, whole.size));
}

bool ScanRules::isArchive(QStringView fileName) const {
    return namesArchive(fileName);
}

bool ScanRules::isRomInArchive(QStringView entryName) const {
    return m_romPattern.matches(entryFileName(entryName));
}

RomScan ScanRom(host::FileSystem& files, const QString& path, const ScanRules& rules) {
    RomScan scan;
    const bool archive = rules.isArchive(path);
    // An archive is read whole, up to the general read limit, because the ROM inside may be far
    // smaller than the archive.
    const qint64 limit = archive ? host::MaxReadFileSize : MaxHashedRomSize;
    try {
        // A file known to be over the limit is not read at all.
        const std::optional<host::FileFacts> facts = files.fileFacts(path);
        // Missing facts do not stop the scan; the read below still reports its own facts.
        if (facts && facts->size > limit) {
            scan.outcome = Outcome::TooLarge;
            scan.facts = *facts;
            scan.inArchive = archive;
            if (!archive)
                scan.romSize = facts->size;
            return scan;
        }
        // One byte past the limit is asked for, so a file that grew beyond it shows up as more
        // than limit bytes.
        const host::FileHead file = files.readFileHead(path, limit + 1);
        scan.facts = file.facts;
        if (file.facts.size > limit || file.bytes.size() > limit) {
            // It grew over the limit since its facts were looked at.
            scan.outcome = Outcome::Changed;
            return scan;
        }
        // Fewer bytes than the facts promised means the file shrank or was replaced during the
        // read.
        if (file.bytes.size() != file.facts.size) {
            scan.outcome = Outcome::Changed;
            return scan;
        }
        if (archive) {
            hashArchive(file.bytes, rules, scan);
        } else {
            scan.outcome = Outcome::Hashed;
            scan.hashes = HashRom(file.bytes, rules.wantsWholeSha1());
            scan.romSize = file.bytes.size();
        }
    } catch (const RuntimeError& error) {
        // The scan is reset so that fields filled before the error do not reach the caller.
        scan = {};
        scan.outcome = Outcome::Unreadable;
        scan.detail = error.description();
        return scan;
    }
    // A second look catches a write that finished after the read. The facts are copied before the
    // reset so the Changed scan keeps them.
    if (files.fileFacts(path) != scan.facts) {
        const host::FileFacts facts = scan.facts;
        scan = {};
        scan.outcome = Outcome::Changed;
        scan.facts = facts;
    }
    return scan;
}

QString RomScanText(const RomScan& scan) {
    switch (scan.outcome) {
    case Outcome::Hashed:
        // A plain ROM that was hashed has nothing to add to its tooltip.
        return scan.inArchive
                   ? QStringLiteral("ROM inside: ") + host::DisplayFileName(scan.innerName)
                   : QString();
    case Outcome::TooLarge:
        return scan.inArchive ? QStringLiteral("Larger than %1: not read")
                                    .arg(sizeLimitText(host::MaxReadFileSize))
                              : QStringLiteral("Larger than %1: not hashed")
                                    .arg(sizeLimitText(MaxHashedRomSize));
    case Outcome::Unreadable:
        return QStringLiteral("Cannot be read: ") + scan.detail;
    case Outcome::Changed:
        return QStringLiteral("Changed while it was read: not hashed yet");
    case Outcome::ArchiveProblem:
        return archiveProblemText(scan);
    }
    return {};
}

} // namespace vantro
