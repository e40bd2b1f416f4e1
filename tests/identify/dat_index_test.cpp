// Identifying ROMs against the index of DAT entries, and the verdict's text.

#include "identify/dat_index.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vantro {

// Declared in the vantro namespace so googletest finds it through argument-dependent lookup and
// prints a failing Identification as its text plus the raw status.
void PrintTo(const Identification& id, std::ostream* out) {
    *out << '"' << IdentificationText(id).toStdString() << "\" status \"" << id.status.toStdString()
         << '"';
}

namespace {

using namespace Qt::StringLiterals;
using Verdict = Identification::Verdict;

// The raw 20-byte digest, not hex: DatRom and HashedBytes hold SHA-1s as bytes.
QByteArray Sha1(char fill) {
    return QByteArray(20, fill);
}

// A size of -1 stands for a DAT entry without a size, and an empty sha1 for one without a SHA-1,
// as the No Size and No Sha1 cases rely on.
DatRom Entry(const QString& game, const QString& name, qint64 size, std::optional<quint32> crc,
             const QByteArray& sha1, const QString& status = {}) {
    return {game, name, size, crc, sha1, status};
}

HashedBytes Bytes(qint64 size, quint32 crc, char sha1Fill) {
    return {size, crc, Sha1(sha1Fill)};
}

// A ROM with an iNES header: its whole bytes, and its bytes after the header.
RomHashes Headered(HashedBytes whole, HashedBytes withoutHeader) {
    return {whole, withoutHeader};
}

// A ROM without an iNES header.
RomHashes NoHeader(HashedBytes whole) {
    return {whole, std::nullopt};
}

class DatIndexTest : public ::testing::Test {
protected:
    // The headered entries are 1040 bytes, the 1024 of the headerless ones plus a 16-byte iNES
    // header. Bad First comes before Good Second with the same hashes, so status, not order, must
    // decide between them.
    void SetUp() override {
        // A headered DAT (whole files) and a headerless one, read in this order.
        index.add(
            {{
                 Entry(u"Headered Game"_s, u"Headered.nes"_s, 1040, 0x11111111, Sha1('H')),
                 Entry(u"Bad First"_s, u"Bad.nes"_s, 1040, 0x22222222, Sha1('B'), u"baddump"_s),
                 Entry(u"Good Second"_s, u"Good.nes"_s, 1040, 0x22222222, Sha1('B'), u"verified"_s),
                 Entry(u"Twin One"_s, u"Twin1.nes"_s, 1040, 0x33333333, Sha1('T')),
                 Entry(u"Only Bad"_s, u"OnlyBad.nes"_s, 1040, 0x44444444, Sha1('O'), u"baddump"_s),
             },
             std::nullopt});
        // Twin Two repeats Twin One's hashes in a later DAT. No Sha1, No Size and Never Dumped can
        // only be reached by CRC32, by CRC32 alone, or by name; Exact Case and Other Case share a
        // file name in different letters.
        index.add(
            {{
                 Entry(u"Headerless Game"_s, u"Headerless.nes"_s, 1024, 0x55555555, Sha1('L')),
                 Entry(u"Twin Two"_s, u"Twin2.nes"_s, 1040, 0x33333333, Sha1('T')),
                 Entry(u"No Sha1"_s, u"NoSha1.nes"_s, 1024, 0x66666666, {}),
                 Entry(u"No Size"_s, u"NoSize.nes"_s, -1, 0x77777777, {}),
                 Entry(u"Sha1 Only"_s, u"Sha1Only.nes"_s, 1024, 0x88888888, Sha1('S')),
                 Entry(u"Exact Case"_s, u"Case.nes"_s, 1, 0x99999999, Sha1('1')),
                 Entry(u"Other Case"_s, u"case.NES"_s, 1, 0x99999999, Sha1('2')),
                 Entry(u"Never Dumped"_s, u"Never.nes"_s, -1, std::nullopt, {}, u"nodump"_s),
             },
             std::nullopt});
    }

    // googletest builds a fresh fixture for each TEST_F, so every test starts from these two DATs.
    DatIndex index;
};

TEST_F(DatIndexTest, IdentifiesByEitherFormOfTheHashes) {
    // Hashes no entry holds, so the other form of the hashes or the file name decides each case.
    const HashedBytes unknown = Bytes(1040, 0xDEADBEEF, 'x');
    const HashedBytes unknownInner = Bytes(1024, 0xDEADBEEF, 'y');
    // Sha1 Only shows the rule for entries with a SHA-1: its size 1024 and CRC32 0x88888888 both
    // agree, yet the SHA-1 of 'z' bytes does not, so the answer is not in the DAT. The size check
    // is shown by No Sha1: CRC32 0x66666666 with 1025 bytes instead of 1024 fails.
    const struct {
        const char* what;
        RomHashes hashes;
        QString fileName;
        Identification expected;
    } cases[] = {
        {"headered entry, by the whole file's SHA-1",
         Headered(Bytes(1040, 0, 'H'), unknownInner),
         u"any.nes"_s,
         {Verdict::Verified, u"Headered Game"_s, {}}},
        {"headerless entry, by the SHA-1 after the header",
         Headered(unknown, Bytes(1024, 0, 'L')),
         u"any.nes"_s,
         {Verdict::Verified, u"Headerless Game"_s, {}}},
        {"a file without a header matches a headered entry by its whole bytes",
         NoHeader(Bytes(1040, 0, 'H')),
         u"any.nes"_s,
         {Verdict::Verified, u"Headered Game"_s, {}}},
        {"a good dump wins over a bad one read before it",
         NoHeader(Bytes(1040, 0, 'B')),
         u"any.nes"_s,
         {Verdict::Verified, u"Good Second"_s, u"verified"_s}},
        {"of two good dumps, the first read",
         NoHeader(Bytes(1040, 0, 'T')),
         u"any.nes"_s,
         {Verdict::Verified, u"Twin One"_s, {}}},
        {"a bad dump alone still identifies",
         NoHeader(Bytes(1040, 0, 'O')),
         u"x"_s,
         {Verdict::Verified, u"Only Bad"_s, u"baddump"_s}},
        {"an entry with a SHA-1 ignores an equal CRC32 and size",
         Headered(unknown, Bytes(1024, 0x88888888, 'z')),
         u"x.nes"_s,
         {}},
        {"an entry without a SHA-1: CRC32 and size",
         Headered(unknown, Bytes(1024, 0x66666666, 'z')),
         u"x.nes"_s,
         {Verdict::Verified, u"No Sha1"_s, {}}},
        {"an entry without a SHA-1: the size must agree",
         Headered(unknown, Bytes(1025, 0x66666666, 'z')),
         u"x.nes"_s,
         {}},
        {"an entry without a size: CRC32 alone",
         Headered(Bytes(5, 0x77777777, 'z'), unknownInner),
         u"x.nes"_s,
         {Verdict::Verified, u"No Size"_s, {}}},
        {"a hash match wins over a name",
         NoHeader(Bytes(1040, 0, 'H')),
         u"Headerless.nes"_s,
         {Verdict::Verified, u"Headered Game"_s, {}}},
        {"no match, the exact name",
         Headered(unknown, unknownInner),
         u"Headerless.nes"_s,
         {Verdict::DiffersFromDat, u"Headerless Game"_s, {}}},
        {"no match, the name in other letters",
         Headered(unknown, unknownInner),
         u"HEADERLESS.nes"_s,
         {Verdict::DiffersFromDat, u"Headerless Game"_s, {}}},
        {"the exact name wins over the first in other letters",
         Headered(unknown, unknownInner),
         u"case.NES"_s,
         {Verdict::DiffersFromDat, u"Other Case"_s, {}}},
        {"of names in other letters, the first read",
         Headered(unknown, unknownInner),
         u"CASE.nes"_s,
         {Verdict::DiffersFromDat, u"Exact Case"_s, {}}},
        {"a name of an entry never dumped",
         NoHeader(unknown),
         u"Never.nes"_s,
         {Verdict::DiffersFromDat, u"Never Dumped"_s, u"nodump"_s}},
        {"neither hashes nor name", Headered(unknown, unknownInner), u"Else.nes"_s, {}},
        {"an empty name", NoHeader(unknown), u""_s, {}},
    };
    for (const auto& c : cases) {
        // These DATs link no clones and their names have no tags: each game is its own group.
        Identification expected = c.expected;
        // Group is the fifth field of Identification; none of these game names has a tag for
        // CutGameName to cut.
        expected.group = expected.game;
        EXPECT_EQ(index.identify(c.hashes, c.fileName), expected) << c.what;
    }
}

TEST(DatIndex, CountsWhatWasAddedAndSkipsADatWithAProblem) {
    DatIndex index;
    EXPECT_TRUE(index.empty());
    const DatRom rom = Entry(u"g"_s, u"r.nes"_s, 4, 0x12345678, Sha1('a'));
    index.add({{rom}, DatProblem{3, u"bad"_s}});
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.identify(NoHeader(Bytes(4, 0x12345678, 'a')), u"r.nes"_s), Identification{});
    index.add({{rom, rom}, std::nullopt});
    EXPECT_FALSE(index.empty());
    // romCount counts entries as added, so a ROM given twice counts 2.
    EXPECT_EQ(index.romCount(), 2);
}

// systems() lists each non-empty system once, in the order first seen: nes, fds, nes again and
// none give two names.
TEST(DatIndex, AMatchCarriesItsDatsSystemAndTheSystemsAreEachListedOnce) {
    DatIndex index;
    DatRom nes = Entry(u"Nes Game"_s, u"n.nes"_s, 4, 0x1, Sha1('n'));
    nes.system = u"Nintendo - Nintendo Entertainment System"_s;
    DatRom fds = Entry(u"Disk Game"_s, u"d.fds"_s, 4, 0x2, Sha1('d'));
    fds.system = u"Nintendo - Family Computer Disk System"_s;
    const DatRom none = Entry(u"Plain"_s, u"p.nes"_s, 4, 0x3, Sha1('p'));
    for (const DatRom& rom : {nes, fds, nes, none})
        index.add({{rom}, std::nullopt});
    EXPECT_EQ(index.systems(), (QStringList{nes.system, fds.system}));
    EXPECT_EQ(index.identify(NoHeader(Bytes(4, 0x2, 'd')), u"x"_s).system, fds.system);
    // Matched by its file name alone, the entry's system too.
    EXPECT_EQ(index.identify(NoHeader(Bytes(9, 0x9, 'z')), u"n.nes"_s).system, nes.system);
    // An entry whose DAT names no system gives an empty system.
    EXPECT_EQ(index.identify(NoHeader(Bytes(4, 0x3, 'p')), u"x"_s).system, QString());
}

// Cutting happens only at a parenthesis preceded by whitespace, as in Tight(J) (USA); the
// whitespace before it is dropped too. A name that would be left empty, as in " (Nothing Before)",
// or that starts with its tag is kept whole.
TEST(CutGameName, KeepsTheNameBeforeItsTags) {
    const struct {
        QString game;
        QString cut;
    } cases[] = {
        {u"Example Quest (USA) (Rev 1)"_s, u"Example Quest"_s},
        {u"Name Without Tags"_s, u"Name Without Tags"_s},
        {u"A (B) (C)"_s, u"A"_s},
        {u"Spaced Out  \t (Japan)"_s, u"Spaced Out"_s},
        {u"Sub - Title, The (Europe) (En,Fr)"_s, u"Sub - Title, The"_s},
        {u"Tight(J) (USA)"_s, u"Tight(J)"_s},
        {u"Tight(J)"_s, u"Tight(J)"_s},
        {u"(Tag) First"_s, u"(Tag) First"_s},
        {u" (Nothing Before)"_s, u" (Nothing Before)"_s},
        {u""_s, u""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutGameName(c.game), c.cut) << c.game.toStdString();
}

// No SHA-1, so these entries match on CRC32 and the size of 4; the file name is the game name plus
// .nes, for the cases matched by name alone.
DatRom Linked(const QString& game, const QString& parent, quint32 crc, const QString& system) {
    DatRom rom = Entry(game, game + u".nes"_s, 4, crc, {});
    rom.parent = parent;
    rom.system = system;
    return rom;
}

// A DAT that links clones groups a game's versions under the top of their links; one without
// links, under the name cut before its tags. Each DAT keeps its own system and way.
TEST(DatIndex, AMatchCarriesTheGroupOfItsGamesVersions) {
    const QString plain = u"Plain System"_s;
    const QString linked = u"Linked System"_s;
    DatIndex index;
    // Without linksClones each game groups under its cut name: "Example Quest (USA) (Rev 1)" under
    // "Example Quest".
    index.add(
        {{Linked(u"Example Quest (USA) (Rev 1)"_s, {}, 0x1, plain),
          Linked(u"Name Without Tags"_s, {}, 0x2, plain), Linked(u"A (B) (C)"_s, {}, 0x3, plain)},
         std::nullopt});
    // Europe names its parent; Other (Japan) names a parent the DAT does not hold, and its group
    // is still that parent's name; Alone names none, so it groups under its whole name, uncut.
    DatContents withLinks{
        {Linked(u"Example Quest (Europe)"_s, u"Example Quest (USA)"_s, 0x11, linked),
         Linked(u"Example Quest (USA)"_s, {}, 0x12, linked),
         Linked(u"Alone (USA) (Beta)"_s, {}, 0x13, linked),
         Linked(u"Other (Japan)"_s, u"Other (USA)"_s, 0x14, linked)},
        std::nullopt};
    // Only this flag switches the DAT from grouping by cut names to grouping by links.
    withLinks.linksClones = true;
    index.add(withLinks);
    // The same game in a DAT without links, read last.
    index.add({{Linked(u"Example Quest (USA)"_s, {}, 0x21, plain)}, std::nullopt});

    const struct {
        quint32 crc;
        Verdict verdict;
        QString fileName;
        QString system;
        QString group;
    } cases[] = {
        {0x1, Verdict::Verified, u"x"_s, plain, u"Example Quest"_s},
        {0x2, Verdict::Verified, u"x"_s, plain, u"Name Without Tags"_s},
        {0x3, Verdict::Verified, u"x"_s, plain, u"A"_s},
        {0x11, Verdict::Verified, u"x"_s, linked, u"Example Quest (USA)"_s},
        {0x12, Verdict::Verified, u"x"_s, linked, u"Example Quest (USA)"_s},
        {0x13, Verdict::Verified, u"x"_s, linked, u"Alone (USA) (Beta)"_s},
        {0x14, Verdict::Verified, u"x"_s, linked, u"Other (USA)"_s},
        {0x21, Verdict::Verified, u"x"_s, plain, u"Example Quest"_s},
        // Matched by its file name alone, the entry's group too.
        {0x99, Verdict::DiffersFromDat, u"Other (Japan).nes"_s, linked, u"Other (USA)"_s},
        {0x99, Verdict::DiffersFromDat, u"A (B) (C).nes"_s, plain, u"A"_s},
        {0x99, Verdict::NotInDat, u"x"_s, {}, {}},
    };
    // Each entry has a unique CRC32 and size 4, and the SHA-1 of 'z' bytes is ignored since the
    // entries hold none; 0x99 matches nothing, so only the file name can decide.
    for (const auto& c : cases) {
        const Identification id = index.identify(NoHeader(Bytes(4, c.crc, 'z')), c.fileName);
        EXPECT_EQ(id.verdict, c.verdict) << c.crc;
        EXPECT_EQ(id.system, c.system) << c.crc;
        EXPECT_EQ(id.group, c.group) << c.crc;
    }
}

// From the DAT's text to the group: the clone written before the parent it names by id.
TEST(DatIndex, GroupsTheGamesOfADatReadWithTheirLinks) {
    DatIndex index;
    // Europe names its parent by id before that game is read, so ids are resolved only after the
    // whole DAT, turning cloneofid 0001 into the name Quest (USA).
    index.add(ReadDat(R"d(<datafile>
        <game name="Quest (Europe)" id="0002" cloneofid="0001"><rom name="e" size="4" crc="2"/></game>
        <game name="Quest (USA)" id="0001"><rom name="u" size="4" crc="1"/></game>
        <game name="Quest (Japan)" id="0003" cloneofid="0404"><rom name="j" size="4" crc="3"/></game>
        </datafile>)d"));
    const auto group = [&](quint32 crc) {
        return index.identify(NoHeader(Bytes(4, crc, 'z')), u"x"_s).group;
    };
    EXPECT_EQ(group(2), u"Quest (USA)"_s);
    EXPECT_EQ(group(1), u"Quest (USA)"_s);
    // An id that names no game: the game stands for itself, since the DAT links clones.
    EXPECT_EQ(group(3), u"Quest (Japan)"_s);
}

// The status is compared in any letters: empty and verified add nothing, baddump and nodump become
// words, any other status is shown as written, and a DiffersFromDat verdict never shows it.
TEST(IdentificationText, SaysTheVerdictAndAnyDoubtfulStatus) {
    const struct {
        Identification id;
        QString text;
    } cases[] = {
        {{Verdict::Verified, u"Quest (USA)"_s, {}}, u"Verified: Quest (USA)"_s},
        {{Verdict::Verified, u"Quest (USA)"_s, u"verified"_s}, u"Verified: Quest (USA)"_s},
        {{Verdict::Verified, u"Quest"_s, u"baddump"_s}, u"Verified: Quest (bad dump)"_s},
        {{Verdict::Verified, u"Quest"_s, u"BadDump"_s}, u"Verified: Quest (bad dump)"_s},
        {{Verdict::Verified, u"Quest"_s, u"nodump"_s}, u"Verified: Quest (no dump)"_s},
        {{Verdict::Verified, u"Quest"_s, u"prototype"_s}, u"Verified: Quest (prototype)"_s},
        {{Verdict::DiffersFromDat, u"Quest (USA)"_s, u"baddump"_s},
         u"Differs from the DAT: Quest (USA)"_s},
        {{Verdict::NotInDat, {}, {}}, u"Not in the DAT"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IdentificationText(c.id), c.text) << c.text.toStdString();
}

} // namespace
} // namespace vantro
