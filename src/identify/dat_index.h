#pragma once

#include "identify/dat_file.h"
#include "identify/rom_hashes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <deque>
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
    QString status;      ///< the entry's status as written
    QString system = {}; ///< the header name of the entry's DAT (its system); empty when none
    /// The versions of one game share this name, within one system: the game at the head of the
    /// entry's parent/clone links where its DAT has such links, else the game's name cut before
    /// its first " (" (CutGameName). Empty with NotInDat.
    QString group = {};

    friend bool operator==(const Identification&, const Identification&) = default;
};

/// A game's name cut before its first " (" (a space and an opening parenthesis), without the
/// spaces that end it: "Example Quest (USA) (Rev 1)" gives "Example Quest". The whole name when
/// it has no " (", or when nothing would be left before it.
QString CutGameName(QStringView game);

/// What a DAT entry's status says of its dump.
enum class DumpStatus { Good, BadDump, NoDump };

/// The status as written ("baddump", "nodump", in any letter case), told apart from the rest.
DumpStatus DumpStatusOf(QStringView status);

/// The ROMs of every DAT read, found by their hashes and by their names in logarithmic time.
/// Compact: each entry is a fixed record, its texts are kept once as UTF-8 in blocks, and the
/// lookups are sorted arrays of small keys (about 150 bytes an entry all told).
/// Const calls are safe from any thread while no thread calls add or squeeze.
class DatIndex {
public:
    /// Adds the ROMs of a DAT that was read (nothing for one with a problem); the ROMs of
    /// earlier calls count as read first. Time linear in the entries so far plus n log n in the
    /// new ones: adding many DATs one by one costs no more than adding them at once, give or take
    /// the merges.
    void add(const DatContents& contents);
    /// Gives back the room kept for further adds; call it once every DAT is added.
    void squeeze();

    bool empty() const { return m_entries.empty(); }
    /// The header names (systems) of the DATs added, each once, in the order read.
    const QStringList& systems() const { return m_systems; }
    qsizetype romCount() const { return qsizetype(m_entries.size()); }

    /// Identifies a ROM by its hashes in both forms: the whole bytes match headered entries,
    /// the bytes without the header headerless ones. An entry with a SHA-1 matches by SHA-1
    /// alone (a form hashed without its SHA-1 matches none of those); one without, by CRC32 and
    /// size (a size not given matches any). Of several matches the first read whose status is
    /// neither baddump nor nodump wins, else the first read. With no match, an entry named
    /// `fileName` (exactly, else ignoring letter case) makes the ROM differ from the DAT.
    Identification identify(const RomHashes& hashes, QStringView fileName) const;

    /// True when an entry has this CRC32 and this size (or no size): only then can the SHA-1 of
    /// those bytes match an entry, so only then is it worth computing.
    bool listsCrcAndSize(quint32 crc32, qint64 size) const;

private:
    /// The flags of an entry. Its group (Identification::group) is its `parent` text with
    /// GroupIsParent, its game with GroupIsGame, else its game's CutGameName.
    enum Flag : quint8 { HasCrc = 1, HasSha1 = 2, Bad = 4, GroupIsGame = 8, GroupIsParent = 16 };
    /// Where a text is kept: TextBlockSize-byte block and position, or with LongText set, its
    /// index in m_longTexts.
    using TextRef = quint32;
    static constexpr TextRef LongText = 0x8000'0000U;
    static constexpr qsizetype TextBlockSize = qsizetype(64) * 1024;
    struct Entry {
        std::array<char, 20> sha1{};
        quint32 crc32 = 0; ///< in the room the size's alignment leaves after the SHA-1
        qint64 size = -1;
        TextRef game = 0;
        TextRef name = 0;
        TextRef parent = 0; ///< with GroupIsParent only: the game at the head of its links
        quint16 status = 0; ///< index in m_statuses
        quint8 flags = 0;
    };
    static_assert(sizeof(Entry) == 48, "an entry stays as small as it was before parents");
    struct Sha1Key {
        quint64 prefix = 0; ///< the SHA-1's first 8 bytes, in their order
        quint32 entry = 0;
    };
    struct CrcKey {
        quint32 crc32 = 0;
        quint32 entry = 0;
    };
    struct NameKey {
        quint32 hash = 0; ///< of the case-folded name
        quint32 entry = 0;
    };

    TextRef addText(const QString& text);
    QString textAt(TextRef ref) const;
    quint16 statusIndex(const QString& status);
    /// The group of an entry (Identification::group).
    QString groupOf(const Entry& entry) const;
    /// Adds to `best` the matches of one form of a ROM's bytes.
    void findMatches(const HashedBytes& bytes, qint64& best) const;
    /// True when `candidate` is a better match than `best` (-1: none yet).
    bool betterMatch(quint32 candidate, qint64 best) const;
    qint64 entryNamed(QStringView fileName) const;
    /// The system of the DAT that holds entry `number`.
    QString systemOf(quint32 number) const;
    /// Calls `visit(entry, number)` for each entry with this CRC32 and this size or none.
    template <typename Visit>
    void forEachWithCrc(quint32 crc32, qint64 size, const Visit& visit) const;

    // Entries and texts grow by blocks, so that adding never copies what is there: no peak of
    // twice the room while a DAT is added.
    std::deque<Entry> m_entries;
    std::vector<std::vector<char>> m_textBlocks; ///< UTF-8 texts, each ended by a zero byte
    std::vector<QString> m_longTexts;            ///< texts longer than a block
    QStringList m_statuses{QString()};
    std::vector<Sha1Key> m_bySha1; ///< entries with a SHA-1, by prefix then number
    std::vector<CrcKey> m_byCrc;   ///< entries with a CRC32, by CRC32 then number
    std::vector<NameKey> m_byName; ///< entries with a name, by folded hash then number
    QStringList m_systems;         ///< the DATs' systems, each once
    struct SystemStart {
        quint32 entry = 0;  ///< the first entry of a DAT
        quint32 system = 0; ///< its system: 1 + its index in m_systems, 0 for none
    };
    std::vector<SystemStart> m_systemStarts; ///< one for each DAT added, by entry
};

/// The verdict as the user reads it: "Verified: <game>" (with the status when it is not empty
/// or "verified", e.g. "Verified: <game> (bad dump)"), "Differs from the DAT: <game>" or
/// "Not in the DAT".
QString IdentificationText(const Identification& identification);

} // namespace vantro
