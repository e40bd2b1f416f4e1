#pragma once

#include "identify/dat_file.h"
#include "identify/rom_hashes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace vantro {

/// What the DATs say of one ROM file.
struct Identification {
    enum class Verdict {
        Verified,       ///< its bytes match an entry: `game` and `status` are the entry's
        DiffersFromDat, ///< no entry matches, but one has its file name: `game` is that entry's
        NotInDat,       ///< neither
    };
    Verdict verdict = Verdict::NotInDat;
    QString game;
    QString status; ///< the entry's status as written
    QString system; ///< the header name of the entry's DAT (its system); empty when none

    friend bool operator==(const Identification&, const Identification&) = default;
};

/// The ROMs of every DAT read, found by their hashes and by their names in constant time.
/// Const calls are safe from any thread while no thread calls add.
class DatIndex {
public:
    /// Adds the ROMs of a DAT that was read (nothing for one with a problem); the ROMs of
    /// earlier calls count as read first.
    void add(const DatContents& contents);

    bool empty() const { return m_roms.empty(); }
    /// The header names (systems) of the DATs added, each once, in the order read.
    const QStringList& systems() const { return m_systems; }
    qsizetype romCount() const { return qsizetype(m_roms.size()); }

    /// Identifies a ROM by its hashes in both forms: the whole bytes match headered entries,
    /// the bytes without the header headerless ones. An entry with a SHA-1 matches by SHA-1
    /// alone; one without, by CRC32 and size (a size not given matches any). Of several
    /// matches the first read whose status is neither baddump nor nodump wins, else the first
    /// read. With no match, an entry named `fileName` (exactly, else ignoring letter case)
    /// makes the ROM differ from the DAT.
    Identification identify(const RomHashes& hashes, QStringView fileName) const;

private:
    struct CrcKey {
        quint32 crc32 = 0;
        qint64 size = -1;
        friend bool operator==(const CrcKey&, const CrcKey&) = default;
        friend size_t qHash(const CrcKey& key, size_t seed) {
            return qHashMulti(seed, key.crc32, key.size);
        }
    };

    /// Adds to `best` the matches of one form of a ROM's bytes.
    void findMatches(const HashedBytes& bytes, qsizetype& best) const;
    /// True when `candidate` is a better match than `best` (-1: none yet).
    bool betterMatch(qsizetype candidate, qsizetype best) const;

    std::vector<DatRom> m_roms;
    QMultiHash<QByteArray, qsizetype> m_bySha1;   ///< entries with a SHA-1
    QMultiHash<CrcKey, qsizetype> m_byCrcAndSize; ///< entries with a CRC32 and no SHA-1
    QHash<QString, qsizetype> m_byName;           ///< the first entry of each name
    QHash<QString, qsizetype> m_byFoldedName;     ///< the same, names case-folded
    QStringList m_systems;
};

/// The verdict as the user reads it: "Verified: <game>" (with the status when it is not empty
/// or "verified", e.g. "Verified: <game> (bad dump)"), "Differs from the DAT: <game>" or
/// "Not in the DAT".
QString IdentificationText(const Identification& identification);

} // namespace vantro
