// libFuzzer target for the ClrMamePro DAT reader (ReadClrMameProDat).
//
// Besides crashes, hangs, leaks and undefined behaviour, which the sanitizers report, each input
// is checked against these properties:
//
// 1. A DAT with a problem gives no ROMs, and the problem's line lies in the input; every ROM's
//    size is -1 or more and its SHA-1 empty or 20 bytes; a game's parent is never itself nor a
//    game with a parent, and the games of one name have one parent.
// 2. What was read survives writing and reading again: every value can be written as a token
//    (bare, or quoted when it is empty or holds white space), and the ROMs written as game
//    blocks under a header of the same name, each with its parent as `cloneof`, read back as the
//    same ROMs, with no problem, and link clones as they did. A token cut short or run on, a
//    quote misread, a hash misread or a link not followed to its top breaks it.
//
// Any broken property aborts, which libFuzzer reports as a crash with the input.

#include "dat_fuzz_checks.h"

#include <cstdint>

namespace {

using vantro::DatContents;
using vantro::DatRom;
using vantro::fuzz::Check;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

/// `value` as one token: bare when it can stand alone, else in double quotes.
QByteArray Token(const QString& value) {
    const QByteArray bytes = value.toUtf8();
    bool bare = !bytes.isEmpty() && !bytes.startsWith('"') && bytes != "(" && bytes != ")";
    for (const char c : bytes)
        bare = bare && !isSpace(c);
    if (bare)
        return bytes;
    Check(!bytes.contains('"'), "a value that needs quotes holds none");
    return '"' + bytes + '"';
}

QByteArray WrittenAsClrMamePro(const QList<DatRom>& roms) {
    // Every ROM of a DAT carries the header's name as its system.
    const QString system = roms.isEmpty() ? QString() : roms.front().system;
    QByteArray text = "clrmamepro ( name " + Token(system) + " )\n";
    for (const DatRom& rom : roms) {
        text += "game ( name " + Token(rom.game);
        if (!rom.parent.isEmpty())
            text += " cloneof " + Token(rom.parent);
        text += "\n\trom ( name " + Token(rom.name);
        if (rom.size >= 0)
            text += " size " + QByteArray::number(rom.size);
        if (rom.crc32)
            text += " crc " + QByteArray::number(*rom.crc32, 16);
        if (!rom.sha1.isEmpty())
            text += " sha1 " + rom.sha1.toHex();
        if (!rom.status.isEmpty())
            text += " status " + Token(rom.status);
        text += " )\n)\n";
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const DatContents contents = vantro::ReadClrMameProDat(bytes);

    // 1.
    vantro::fuzz::CheckContents(contents, bytes.count('\n') + 1);

    // 2.
    if (!contents.problem) {
        const DatContents reread = vantro::ReadClrMameProDat(WrittenAsClrMamePro(contents.roms));
        Check(!reread.problem, "the ROMs read, written as text, can be read");
        Check(reread.skipped.isEmpty(), "the ROMs read, written again, leave none out");
        vantro::fuzz::CheckReadBack(contents, reread);
    }
    return 0;
}
