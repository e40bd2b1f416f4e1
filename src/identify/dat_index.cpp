#include "identify/dat_index.h"

#include <algorithm>

namespace vantro {

namespace {

bool isBadDumpOrNoDump(const QString& status) {
    return status.compare(u"baddump", Qt::CaseInsensitive) == 0 ||
           status.compare(u"nodump", Qt::CaseInsensitive) == 0;
}

} // namespace

void DatIndex::add(const DatContents& contents) {
    if (contents.problem)
        return;
    m_roms.reserve(m_roms.size() + std::size_t(contents.roms.size()));
    if (!contents.roms.isEmpty() && !contents.roms.front().system.isEmpty() &&
        !m_systems.contains(contents.roms.front().system))
        m_systems.append(contents.roms.front().system);
    for (const DatRom& rom : contents.roms) {
        const auto index = qsizetype(m_roms.size());
        m_roms.push_back(rom);
        if (!rom.sha1.isEmpty())
            m_bySha1.insert(rom.sha1, index);
        else if (rom.crc32)
            m_byCrcAndSize.insert(CrcKey{*rom.crc32, rom.size}, index);
        if (!rom.name.isEmpty()) {
            if (!m_byName.contains(rom.name))
                m_byName.insert(rom.name, index);
            const QString folded = rom.name.toCaseFolded();
            if (!m_byFoldedName.contains(folded))
                m_byFoldedName.insert(folded, index);
        }
    }
}

bool DatIndex::betterMatch(qsizetype candidate, qsizetype best) const {
    if (best < 0)
        return true;
    const bool candidateBad = isBadDumpOrNoDump(m_roms[std::size_t(candidate)].status);
    const bool bestBad = isBadDumpOrNoDump(m_roms[std::size_t(best)].status);
    if (candidateBad != bestBad)
        return bestBad;
    return candidate < best;
}

void DatIndex::findMatches(const HashedBytes& bytes, qsizetype& best) const {
    const auto consider = [&](qsizetype candidate) {
        if (betterMatch(candidate, best))
            best = candidate;
    };
    if (!bytes.sha1.isEmpty()) {
        const auto [first, last] = m_bySha1.equal_range(bytes.sha1);
        std::for_each(first, last, consider);
    }
    for (const qint64 size : {bytes.size, qint64(-1)}) {
        const auto [first, last] = m_byCrcAndSize.equal_range(CrcKey{bytes.crc32, size});
        std::for_each(first, last, consider);
    }
}

Identification DatIndex::identify(const RomHashes& hashes, QStringView fileName) const {
    qsizetype best = -1;
    findMatches(hashes.whole, best);
    if (hashes.withoutHeader)
        findMatches(*hashes.withoutHeader, best);
    if (best >= 0) {
        const DatRom& rom = m_roms[std::size_t(best)];
        return {Identification::Verdict::Verified, rom.game, rom.status, rom.system};
    }
    const QString name = fileName.toString();
    qsizetype named = m_byName.value(name, -1);
    if (named < 0)
        named = m_byFoldedName.value(name.toCaseFolded(), -1);
    if (named >= 0) {
        const DatRom& rom = m_roms[std::size_t(named)];
        return {Identification::Verdict::DiffersFromDat, rom.game, rom.status, rom.system};
    }
    return {};
}

QString IdentificationText(const Identification& identification) {
    switch (identification.verdict) {
    case Identification::Verdict::Verified: {
        const QString& status = identification.status;
        QString text = QStringLiteral("Verified: ") + identification.game;
        if (status.compare(u"baddump", Qt::CaseInsensitive) == 0)
            text += QStringLiteral(" (bad dump)");
        else if (status.compare(u"nodump", Qt::CaseInsensitive) == 0)
            text += QStringLiteral(" (no dump)");
        else if (!status.isEmpty() && status.compare(u"verified", Qt::CaseInsensitive) != 0)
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
