/*
 * Indexes the ROMs of many DATs so that a file can be named from its hashes or, failing those, its
 * file name. `add` appends one Entry per ROM and packs its texts into fixed-size blocks. It pushes
 * keys onto three vectors ordered by SHA-1 prefix, by CRC-32 and by case-folded name hash, and
 * each vector is kept sorted after every DAT. `identify` searches by SHA-1, then by CRC-32 with
 * size, prefers good dumps and earlier entries, and only then falls back to the name. `squeeze`
 * belongs after the last `add`.
 */
#include "identify/dat_index.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>

namespace vantro {

namespace {

// The first 8 bytes of a SHA-1 as a number that sorts as they do.
quint64 prefixOf(const char* sha1) {
    quint64 prefix = 0;
    // The bytes are taken most significant first, so numeric order matches byte order: 01 02 … 08
    // gives 0x0102030405060708.
    for (int i = 0; i < 8; ++i)
        prefix = prefix << 8U | static_cast<unsigned char>(sha1[i]);
    return prefix;
}

// Sorts the keys from `from` on with `less`, then merges them into those before, which are
// sorted already: the keys of one DAT cost n log n, the merge is linear.
template <typename Key, typename Less>
void sortNew(std::vector<Key>& keys, std::size_t from, Less less) {
    // The keys before `from` must already be sorted. Each comparator also breaks ties on the entry
    // number, so equal hashes keep their entries in the order they were added.
    std::sort(keys.begin() + std::ptrdiff_t(from), keys.end(), less);
    std::inplace_merge(keys.begin(), keys.begin() + std::ptrdiff_t(from), keys.end(), less);
}

} // namespace

QString CutGameName(QStringView game) {
    // Only the first " (" counts: "Tetris (World) (Rev 1)" becomes "Tetris".
    const qsizetype tags = game.indexOf(u" (");
    if (tags < 0)
        return game.toString();
    QStringView cut = game.first(tags);
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    // A name that starts with its tags, such as " (Beta)", would cut to nothing, so it is kept
    // whole.
    return cut.isEmpty() ? game.toString() : cut.toString();
}

DumpStatus DumpStatusOf(QStringView status) {
    // Any status other than these two counts as good, including an empty one and "verified".
    if (status.compare(u"baddump", Qt::CaseInsensitive) == 0)
        return DumpStatus::BadDump;
    if (status.compare(u"nodump", Qt::CaseInsensitive) == 0)
        return DumpStatus::NoDump;
    return DumpStatus::Good;
}

DatIndex::TextRef DatIndex::addText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // A text this long goes to its own list, and the LongText bit on its reference tells `textAt`
    // where to look.
    if (utf8.size() >= TextBlockSize) {
        m_longTexts.push_back(text);
        return LongText | TextRef(m_longTexts.size() - 1);
    }
    // A block is made with its whole room and never grows past it, so it is never moved.
    if (m_textBlocks.empty() ||
        m_textBlocks.back().size() + std::size_t(utf8.size()) + 1 > std::size_t(TextBlockSize)) {
        m_textBlocks.emplace_back();
        m_textBlocks.back().reserve(std::size_t(TextBlockSize));
    }
    std::vector<char>& block = m_textBlocks.back();
    const auto ref = TextRef((m_textBlocks.size() - 1) << 16U | block.size());
    block.insert(block.end(), utf8.cbegin(), utf8.cend());
    block.push_back('\0');
    return ref;
}

QString DatIndex::textAt(TextRef ref) const {
    if ((ref & LongText) != 0)
        return m_longTexts[ref & ~LongText];
    // The high bits choose the block and the low 16 bits give the offset. Reading stops at the
    // zero byte written after the text.
    return QString::fromUtf8(m_textBlocks[ref >> 16U].data() + (ref & 0xFFFFU));
}

quint16 DatIndex::statusIndex(const QString& status) {
    // A pack holds a handful of statuses; past the room of the field, the rest count as none.
    const qsizetype index = m_statuses.indexOf(status);
    if (index >= 0)
        return quint16(index);
    if (m_statuses.size() > 0xFFFF)
        return 0;
    m_statuses.append(status);
    return quint16(m_statuses.size() - 1);
}

QString DatIndex::groupOf(const Entry& entry) const {
    // A flag set by `add` chooses the group. With neither flag set, the DAT had no links and the
    // name is cut.
    if ((entry.flags & GroupIsParent) != 0)
        return textAt(entry.parent);
    const QString game = textAt(entry.game);
    return (entry.flags & GroupIsGame) != 0 ? game : CutGameName(game);
}

QString DatIndex::systemOf(quint32 number) const {
    const auto after = std::upper_bound(
        m_systemStarts.cbegin(), m_systemStarts.cend(), number,
        [](quint32 entry, const SystemStart& start) { return entry < start.entry; });
    // Of several starts at one entry number, which happens when a DAT has no ROMs, the search
    // lands on the last one added. That is the DAT whose entries really begin there. Stored system
    // 0 means the DAT's header had no name.
    if (after == m_systemStarts.cbegin() || std::prev(after)->system == 0)
        return {};
    return m_systems[qsizetype(std::prev(after)->system - 1)];
}

void DatIndex::add(const DatContents& contents) {
    if (contents.problem)
        return;
    // These are the key counts before this DAT, so `sortNew` sorts only the keys added now.
    const std::size_t firstSha1 = m_bySha1.size();
    const std::size_t firstCrc = m_byCrc.size();
    const std::size_t firstName = m_byName.size();
    // The ROMs of one game follow each other: their game's name is kept once. Where games link
    // to parents, a parent is often a game of the same DAT read before or after it, or the
    // parent of several clones: each name is then kept once for the whole DAT.
    const QString* lastGame = nullptr;
    quint32 lastGameOffset = 0;
    // This table is used only for DATs with links. There it stores each game or parent name once
    // for the whole DAT, while elsewhere a name is shared only with the ROM just before it.
    QHash<QString, TextRef> linkedTexts;
    if (contents.linksClones)
        linkedTexts.reserve(contents.roms.size());
    const auto linkedText = [&](const QString& text) {
        const auto found = linkedTexts.constFind(text);
        return found != linkedTexts.cend() ? *found : *linkedTexts.insert(text, addText(text));
    };
    // Each DAT's entries follow each other: its system is noted once, where they begin.
    const QString system = contents.roms.isEmpty() ? QString() : contents.roms.front().system;
    if (!system.isEmpty() && !m_systems.contains(system))
        m_systems.append(system);
    // The system index is stored plus one, so an empty name, which is never appended, gives -1 + 1
    // = 0.
    m_systemStarts.push_back({quint32(m_entries.size()), quint32(m_systems.indexOf(system) + 1)});
    for (const DatRom& rom : contents.roms) {
        const auto number = quint32(m_entries.size());
        Entry entry;
        entry.size = rom.size;
        // Only a SHA-1 of exactly the entry's length is kept and indexed. One of any other length
        // is treated as absent.
        if (rom.sha1.size() == qsizetype(entry.sha1.size())) {
            std::memcpy(entry.sha1.data(), rom.sha1.constData(), entry.sha1.size());
            entry.flags |= HasSha1;
            m_bySha1.push_back({prefixOf(entry.sha1.data()), number});
        }
        if (rom.crc32) {
            entry.crc32 = *rom.crc32;
            entry.flags |= HasCrc;
            m_byCrc.push_back({entry.crc32, number});
        }
        // `lastGame` points into `contents.roms`, which stays alive for the whole loop.
        if (lastGame == nullptr || *lastGame != rom.game)
            lastGameOffset = contents.linksClones ? linkedText(rom.game) : addText(rom.game);
        lastGame = &rom.game;
        entry.game = lastGameOffset;
        // Without links, the group is cut from the game's name when it is asked for.
        if (contents.linksClones && !rom.parent.isEmpty() && rom.parent != rom.game) {
            entry.parent = linkedText(rom.parent);
            entry.flags |= GroupIsParent;
        } else if (contents.linksClones) {
            entry.flags |= GroupIsGame;
        }
        entry.name = addText(rom.name);
        entry.status = statusIndex(rom.status);
        if (DumpStatusOf(rom.status) != DumpStatus::Good)
            entry.flags |= Bad;
        // A ROM without a name cannot be found by name. The hash is cut to 32 bits, so
        // `entryNamed` compares the texts to tell colliding names apart.
        if (!rom.name.isEmpty())
            m_byName.push_back({quint32(qHash(rom.name.toCaseFolded())), number});
        m_entries.push_back(entry);
    }
    sortNew(m_bySha1, firstSha1, [](const Sha1Key& a, const Sha1Key& b) {
        return std::tie(a.prefix, a.entry) < std::tie(b.prefix, b.entry);
    });
    sortNew(m_byCrc, firstCrc, [](const CrcKey& a, const CrcKey& b) {
        return std::tie(a.crc32, a.entry) < std::tie(b.crc32, b.entry);
    });
    sortNew(m_byName, firstName, [](const NameKey& a, const NameKey& b) {
        return std::tie(a.hash, a.entry) < std::tie(b.hash, b.entry);
    });
}

void DatIndex::squeeze() {
    m_entries.shrink_to_fit();
    m_bySha1.shrink_to_fit();
    m_byCrc.shrink_to_fit();
    m_byName.shrink_to_fit();
}

bool DatIndex::betterMatch(quint32 candidate, qint64 best) const {
    // A negative `best` means nothing has matched yet. After that, a good dump beats a bad one,
    // and between equals the lower entry number wins, which means the DAT read first and the ROM
    // listed first.
    if (best < 0)
        return true;
    const bool candidateBad = (m_entries[candidate].flags & Bad) != 0;
    const bool bestBad = (m_entries[std::size_t(best)].flags & Bad) != 0;
    if (candidateBad != bestBad)
        return bestBad;
    return candidate < best;
}

void DatIndex::findMatches(const HashedBytes& bytes, qint64& best) const {
    const auto consider = [&](quint32 candidate) {
        if (betterMatch(candidate, best))
            best = candidate;
    };
    // The prefix search finds only the run of keys with the same first 8 bytes. The full
    // comparison below settles the match.
    if (bytes.sha1.size() == qsizetype(Entry{}.sha1.size())) {
        const quint64 prefix = prefixOf(bytes.sha1.constData());
        const auto first =
            std::partition_point(m_bySha1.cbegin(), m_bySha1.cend(),
                                 [&](const Sha1Key& key) { return key.prefix < prefix; });
        for (auto it = first; it != m_bySha1.cend() && it->prefix == prefix; ++it)
            if (std::memcmp(m_entries[it->entry].sha1.data(), bytes.sha1.constData(),
                            Entry{}.sha1.size()) == 0)
                consider(it->entry);
    }
    // Entries with a SHA-1 match by it alone.
    forEachWithCrc(bytes.crc32, bytes.size, [&](const Entry& entry, quint32 number) {
        // A CRC-32 match is taken only for entries that have no SHA-1.
        if ((entry.flags & HasSha1) == 0)
            consider(number);
    });
}

bool DatIndex::listsCrcAndSize(quint32 crc32, qint64 size) const {
    bool listed = false;
    forEachWithCrc(crc32, size, [&](const Entry&, quint32) { listed = true; });
    return listed;
}

template <typename Visit>
void DatIndex::forEachWithCrc(quint32 crc32, qint64 size, const Visit& visit) const {
    const auto first = std::partition_point(m_byCrc.cbegin(), m_byCrc.cend(),
                                            [&](const CrcKey& key) { return key.crc32 < crc32; });
    for (auto it = first; it != m_byCrc.cend() && it->crc32 == crc32; ++it) {
        const Entry& entry = m_entries[it->entry];
        // A size of -1 means the DAT gave none, so that entry matches a file of any size.
        if (entry.size == size || entry.size == -1)
            visit(entry, it->entry);
    }
}

qint64 DatIndex::entryNamed(QStringView fileName) const {
    const QString folded = fileName.toString().toCaseFolded();
    const auto hash = quint32(qHash(folded));
    const auto first = std::partition_point(m_byName.cbegin(), m_byName.cend(),
                                            [&](const NameKey& key) { return key.hash < hash; });
    auto last = first;
    while (last != m_byName.cend() && last->hash == hash)
        ++last;
    // The first entry of exactly this name, else the first of the same name in another case.
    for (auto it = first; it != last; ++it)
        if (textAt(m_entries[it->entry].name) == fileName)
            return it->entry;
    for (auto it = first; it != last; ++it)
        if (textAt(m_entries[it->entry].name).toCaseFolded() == folded)
            return it->entry;
    return -1;
}

Identification DatIndex::identify(const RomHashes& hashes, QStringView fileName) const {
    qint64 best = -1;
    findMatches(hashes.whole, best);
    if (hashes.withoutHeader)
        findMatches(*hashes.withoutHeader, best);
    // The verdict is fixed before the name lookup, so an entry found only by name reports
    // DiffersFromDat.
    const auto verdict =
        best >= 0 ? Identification::Verdict::Verified : Identification::Verdict::DiffersFromDat;
    if (best < 0)
        best = entryNamed(fileName);
    // When nothing matches by hash or by name, the default Identification is returned.
    if (best < 0)
        return {};
    const Entry& entry = m_entries[std::size_t(best)];
    return {verdict, textAt(entry.game), m_statuses[entry.status], systemOf(quint32(best)),
            groupOf(entry)};
}

QString IdentificationText(const Identification& identification) {
    switch (identification.verdict) {
    case Identification::Verdict::Verified: {
        const QString& status = identification.status;
        QString text = QStringLiteral("Verified: ") + identification.game;
        // Bad and missing dumps are named in words. Any other status except "verified" is shown as
        // written, so "Alt" gives "Verified: X (Alt)".
        switch (DumpStatusOf(status)) {
        case DumpStatus::BadDump:
            return text + QStringLiteral(" (bad dump)");
        case DumpStatus::NoDump:
            return text + QStringLiteral(" (no dump)");
        case DumpStatus::Good:
            break;
        }
        if (!status.isEmpty() && status.compare(u"verified", Qt::CaseInsensitive) != 0)
            text += QStringLiteral(" (") + status + u')';
        return text;
    }
    case Identification::Verdict::DiffersFromDat:
        return QStringLiteral("Differs from the DAT: ") + identification.game;
    case Identification::Verdict::NotInDat:
        break;
    }
    return QStringLiteral("Not in the DAT");
}

} // namespace vantro
