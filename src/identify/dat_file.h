#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace vantro {

/// One ROM as a DAT lists it.
struct DatRom {
    QString game;                 ///< the name of the game it belongs to
    QString name;                 ///< the ROM's file name
    qint64 size = -1;             ///< in bytes; -1 when not given
    std::optional<quint32> crc32; ///< nothing when not given
    QByteArray sha1;              ///< 20 raw bytes; empty when not given
    QString status;               ///< as written: "", "verified", "baddump", "nodump", ...
    QString system = {};          ///< the name in its DAT's header; empty when it has none
    /// The game at the head of its game's parent/clone links (`cloneof`, or `cloneofid` naming
    /// another game's `id`, followed to the top); empty when the game names no parent.
    QString parent = {};

    friend bool operator==(const DatRom&, const DatRom&) = default;
};

/// Why a DAT cannot be read, and where.
struct DatProblem {
    int line = 0; ///< 1-based
    QString message;

    friend bool operator==(const DatProblem&, const DatProblem&) = default;
};

/// What a DAT holds: its ROMs in the order written, or, when it cannot be read, the first
/// problem and no ROMs at all. A ROM with a field that cannot be read (a crc "0x1A2B3C4D", a
/// size "12k") or a group that cannot be told apart ("rom (name" with no space) is left out
/// and noted in `skipped`: the DAT's other ROMs count.
struct DatContents {
    QList<DatRom> roms; ///< each with the header's name as its `system`
    std::optional<DatProblem> problem;
    QList<DatProblem> skipped = {}; ///< each ROM left out: its line and why; none with a problem
    bool linksClones = false;       ///< some game of the DAT names a parent (see DatRom::parent)
};

/// Reads a DAT in either form, told from its first bytes other than white space (and a UTF-8
/// byte order mark): "<" is the XML form, anything else the ClrMamePro form. Text with a UTF-16
/// byte order mark (either byte order) is read as the same text in UTF-8; an XML declaration's
/// encoding then counts as UTF-8. Empty or blank bytes are a problem. Pure; time and memory
/// linear in the input.
DatContents ReadDat(QByteArrayView bytes);

/// Reads the XML (Logiqx datafile) form: the `rom` elements of each `game` under the root
/// `datafile`, and the game's links to its parent (its `cloneof`, `id` and `cloneofid`
/// attributes, see DatRom::parent); other elements and attributes are ignored, and names count
/// whole ("x:rom" is not "rom"). No external DTD or entity is ever read. Text must be in UTF-8 or
/// an encoding that keeps ASCII as it is (ISO-8859-n, windows-125n, as its declaration says); a
/// zero byte or another declared encoding is a problem. Markup that DATs never hold and that would
/// cost more than linear time is a problem: a declaration in the DTD (an entity, an attribute list,
/// ...), and an element with more than 32 to 64 attributes (values that end in "=" count twice). So
/// nothing is expanded beyond the predefined entities and character references.
DatContents ReadXmlDat(QByteArrayView bytes);

/// Reads the ClrMamePro text form: the `rom ( ... )` groups of each `game ( ... )` block, and the
/// game's `cloneof`, `id` and `cloneofid` keys as in the XML form; other blocks (the `clrmamepro`
/// header, `resource`, ...) and other keys (with their groups) are skipped. Tokens are separated by
/// white space; "(" and ")" standing alone open and close groups; a token that starts with a double
/// quote runs to the next one, spaces and parentheses included. Text is UTF-8.
DatContents ReadClrMameProDat(QByteArrayView bytes);

} // namespace vantro
