/*
 * Keeps each ROM file's scan in a hash keyed by its path, and turns the hash into file bytes and
 * back. serialize sorts the entries by path, writes them with Writer after a 16-byte header, then
 * writes the body's CRC-32 into that header. Deserialize checks the magic, version and checksum,
 * then reads with CacheReader, whose first bad length or value fails every later read; the result
 * is taken only when the paths rise strictly and every byte is used. store, keepOnly and
 * forgetMissing set the changed flag only when the hash really changes.
 */
#include "identify/hash_cache.h"

#include "identify/rom_hashes.h"
#include "roms/ines_header.h"

#include <QtEndian>

#include <algorithm>
#include <vector>

namespace vantro {

namespace {

using Outcome = RomScan::Outcome;
using Problem = ArchiveRom::Problem;

constexpr QByteArrayView Magic("VNTRHASH");
constexpr quint32 Version = 1;
// 8 bytes of magic, the u32 version at offset 8 and the u32 body checksum at offset 12; the body
// starts right after.
constexpr qsizetype HeaderSize = 16;
constexpr qsizetype Sha1Size = 20;

// The file stores these enums by number (see the layout in the header).
static_assert(int(Outcome::ArchiveProblem) == 4 && int(Problem::SeveralRoms) == 5 &&
                  int(Problem::TooCostly) == 6,
              "the cache file stores these numbers: a change needs a new version");

// Also used by CacheReader: an outcome that store would never keep marks the bytes as no cache it
// wrote.
bool isKept(Outcome outcome) {
    return outcome == Outcome::Hashed || outcome == Outcome::TooLarge ||
           outcome == Outcome::ArchiveProblem;
}

class Writer {
public:
    QByteArray bytes;

    // Writes exactly sizeof(T) bytes, least significant first, whatever the host's byte order, so
    // that CacheReader::number reads the same value back.
    template <typename T> void number(T value) {
        char little[sizeof(T)];
        qToLittleEndian(value, little);
        bytes.append(little, sizeof(T));
    }
    void flag(bool value) { number<quint8>(value ? 1 : 0); }
    void raw(QByteArrayView data) {
        number<quint32>(quint32(data.size()));
        bytes.append(data);
    }
    // The unit count, then 2 bytes per UTF-16 unit, converted in place after the resize: "ab"
    // takes 4 + 4 = 8 bytes.
    void text(const QString& value) {
        number<quint32>(quint32(value.size()));
        const qsizetype at = bytes.size();
        bytes.resize(at + value.size() * 2);
        qToLittleEndian<char16_t>(value.utf16(), value.size(), bytes.data() + at);
    }
    void hashed(const HashedBytes& value) {
        number<qint64>(value.size);
        number<quint32>(value.crc32);
        raw(value.sha1);
    }
    // The fields go in exactly the order that CacheReader::scan reads them; moving one breaks
    // every file already written.
    void scan(const RomScan& value) {
        number<qint64>(value.facts.size);
        number<qint64>(value.facts.modified);
        flag(value.facts.regular);
        number<quint8>(quint8(value.outcome));
        hashed(value.hashes.whole);
        flag(value.hashes.withoutHeader.has_value());
        if (value.hashes.withoutHeader)
            hashed(*value.hashes.withoutHeader);
        raw(value.head);
        number<qint64>(value.romSize);
        flag(value.inArchive);
        text(value.innerName);
        number<quint32>(quint32(value.innerRoms.size()));
        for (const QString& name : value.innerRoms)
            text(name);
        number<quint8>(quint8(value.archiveProblem));
        text(value.detail);
    }
};

// Reads what Writer wrote. Every read checks the length left first; the first failure sets
// `failed`, after which every read gives nothing.
class CacheReader {
public:
    explicit CacheReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool failed() const { return m_failed; }
    bool atEnd() const { return m_at == m_bytes.size(); }

    // On failure it gives T's zero and does not move the position.
    template <typename T> T number() {
        if (!take(sizeof(T)))
            return T{};
        return qFromLittleEndian<T>(m_bytes.data() + m_at - qsizetype(sizeof(T)));
    }
    bool flag() {
        const quint8 value = number<quint8>();
        check(value <= 1);
        return value == 1;
    }
    // A number of `unitSize`-byte units that must all still be there.
    qsizetype count(qsizetype unitSize) {
        const quint32 value = number<quint32>();
        // The bytes left are divided by the unit size rather than the count multiplied by it, so a
        // huge count cannot overflow: with 10 bytes left and 4-byte units, a count above 2 fails.
        check(qsizetype(value) <= (m_bytes.size() - m_at) / unitSize);
        return m_failed ? 0 : qsizetype(value);
    }
    // `maxSize` bounds a field of known length: 20 for a SHA-1 and InesHeaderSize for the head.
    QByteArray raw(qsizetype maxSize) {
        const qsizetype size = count(1);
        check(size <= maxSize);
        if (!take(size))
            return {};
        return m_bytes.sliced(m_at - size, size).toByteArray();
    }
    QString text() {
        const qsizetype size = count(2);
        // size * 2 cannot overflow or overrun here, because count(2) has already checked that many
        // units are left.
        if (!take(size * 2))
            return {};
        QString value(size, Qt::Uninitialized);
        qFromLittleEndian<char16_t>(m_bytes.data() + m_at - size * 2, size, value.data());
        return value;
    }
    HashedBytes hashed() {
        HashedBytes value;
        value.size = number<qint64>();
        value.crc32 = number<quint32>();
        value.sha1 = raw(Sha1Size);
        // A SHA-1 is either absent (not computed) or a full 20 bytes; any other length fails.
        check(value.sha1.isEmpty() || value.sha1.size() == Sha1Size);
        return value;
    }
    RomScan scan() {
        RomScan value;
        value.facts.size = number<qint64>();
        value.facts.modified = number<qint64>();
        value.facts.regular = flag();
        const quint8 outcome = number<quint8>();
        check(outcome <= quint8(Outcome::ArchiveProblem) && isKept(Outcome(outcome)));
        value.outcome = Outcome(outcome);
        value.hashes.whole = hashed();
        if (flag())
            value.hashes.withoutHeader = hashed();
        value.head = raw(InesHeaderSize);
        value.romSize = number<qint64>();
        value.inArchive = flag();
        value.innerName = text();
        // Every text costs at least its 4-byte length, which bounds how many names can really
        // follow.
        const qsizetype roms = count(4); // each name takes 4 bytes at least
        // The loop stops at the first failure, so a damaged count does not run on through reads
        // that all fail.
        for (qsizetype i = 0; i < roms && !m_failed; ++i)
            value.innerRoms.append(text());
        const quint8 problem = number<quint8>();
        check(problem <= quint8(Problem::TooCostly));
        value.archiveProblem = Problem(problem);
        value.detail = text();
        return value;
    }

private:
    // The failure is sticky: once set, no later check clears it.
    void check(bool condition) { m_failed = m_failed || !condition; }
    bool take(qsizetype size) {
        // A negative size fails too, and the comparison with the bytes left cannot overflow.
        check(size >= 0 && size <= m_bytes.size() - m_at);
        if (m_failed)
            return false;
        m_at += size;
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_failed = false;
};

} // namespace

// Facts that differ mean the file changed after its scan, so nothing is found and the file is
// scanned again.
std::optional<RomScan> HashCache::find(const QString& path, const host::FileFacts& facts) const {
    const auto found = m_scans.constFind(path);
    if (found == m_scans.cend() || found->facts != facts)
        return std::nullopt;
    return *found;
}

void HashCache::store(const QString& path, const RomScan& scan) {
    if (!isKept(scan.outcome))
        return;
    const auto found = m_scans.find(path);
    // A scan equal to the stored one leaves `m_changed` alone, so unchanged files cause no
    // rewrite.
    if (found != m_scans.end() && *found == scan)
        return;
    m_scans.insert(path, scan);
    m_changed = true;
}

void HashCache::keepOnly(const QSet<QString>& paths) {
    const qsizetype removed =
        m_scans.removeIf([&](const auto& entry) { return !paths.contains(entry.key()); });
    m_changed = m_changed || removed > 0;
}

void HashCache::forgetMissing(const QString& folderPrefix, const host::NameList& names) {
    const qsizetype removed = m_scans.removeIf([&](const auto& entry) {
        const QString& path = entry.key();
        if (!path.startsWith(folderPrefix))
            return false;
        // Only files right in the folder are judged: "/roms/sub/b.nes" under "/roms/" holds a '/'
        // and stays, while "/roms/a.nes" goes unless "a.nes" is in `names`.
        const QStringView name = QStringView(path).mid(folderPrefix.size());
        return !name.contains(u'/') && !names.contains(name);
    });
    m_changed = m_changed || removed > 0;
}

QByteArray HashCache::serialize() const {
    // QHash's order is not fixed, so the entries are sorted by path; the same cache then always
    // gives the same bytes.
    std::vector<QHash<QString, RomScan>::const_iterator> entries;
    entries.reserve(size_t(m_scans.size()));
    for (auto entry = m_scans.cbegin(); entry != m_scans.cend(); ++entry)
        entries.push_back(entry);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.key() < b.key(); });

    // The header's room first, filled in once the body's checksum is known: the body is not
    // copied again.
    Writer file;
    // A first guess of 256 bytes per entry saves most regrowing; the buffer still grows as needed.
    file.bytes.reserve(HeaderSize + 4 + m_scans.size() * 256);
    file.bytes.append(Magic);
    file.number<quint32>(Version);
    // A placeholder for the checksum, overwritten at offset 12 once the body is written.
    file.number<quint32>(0);
    file.number<quint32>(quint32(entries.size()));
    for (const auto& entry : entries) {
        file.text(entry.key());
        file.scan(entry.value());
    }
    // The CRC covers everything after the header, the entry count included.
    qToLittleEndian<quint32>(Crc32Of(QByteArrayView(file.bytes).sliced(HeaderSize)),
                             file.bytes.data() + 12);
    return file.bytes;
}

HashCache HashCache::Deserialize(QByteArrayView bytes) {
    HashCache cache;
    // No bytes means no file yet: an empty cache with nothing worth writing.
    if (bytes.isEmpty())
        return cache;
    cache.m_changed = true; // unless the bytes hold a whole cache
    if (bytes.size() < HeaderSize || !bytes.startsWith(Magic))
        return cache;
    const quint32 version = qFromLittleEndian<quint32>(bytes.data() + 8);
    const quint32 checksum = qFromLittleEndian<quint32>(bytes.data() + 12);
    const QByteArrayView body = bytes.sliced(HeaderSize);
    if (version != Version || checksum != Crc32Of(body))
        return cache;

    // Entries in the order serialize writes them, each path after the one before: a file of the
    // same cache has the same bytes, and two entries for one path are no cache it wrote.
    CacheReader reader(body);
    // Each entry needs more than 8 bytes, so a count larger than the body could hold fails at
    // once.
    const qsizetype entries = reader.count(8); // a path and facts take more than 8 bytes
    QHash<QString, RomScan> scans;
    scans.reserve(entries);
    QString previous;
    for (qsizetype i = 0; i < entries && !reader.failed(); ++i) {
        const QString path = reader.text();
        const RomScan scan = reader.scan(); // after the path: the order of the file
        // Paths must rise strictly, which also rejects a repeated path; any out-of-order entry
        // yields an empty cache marked changed.
        if (i > 0 && !(previous < path))
            return cache;
        scans.insert(path, scan);
        previous = path;
    }
    // Bytes left after the last entry also reject the whole file.
    if (reader.failed() || !reader.atEnd())
        return cache;
    cache.m_scans = std::move(scans);
    cache.m_changed = false;
    return cache;
}

} // namespace vantro
