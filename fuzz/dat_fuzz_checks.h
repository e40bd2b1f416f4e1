#pragma once

// The properties that every DAT reader's result keeps, checked by both DAT fuzzers.

#include "identify/dat_file.h"

#include <QHash>

#include <cstdio>
#include <cstdlib>

namespace vantro::fuzz {

[[noreturn]] inline void Fail(const char* property) {
    std::fprintf(stderr, "DAT reader property broken: %s\n", property);
    std::abort();
}

inline void Check(bool holds, const char* property) {
    if (!holds)
        Fail(property);
}

/// A DAT with a problem gives no ROMs and no ROMs left out, and the problem's line, like the line
/// of each ROM left out, lies in the input (`lines` is the most lines the input can have); every
/// ROM's fields are in their ranges; parents are tops, one for each game name.
inline void CheckContents(const DatContents& contents, qsizetype lines) {
    for (const DatProblem& skipped : contents.skipped) {
        Check(skipped.line >= 1 && skipped.line <= lines,
              "a ROM left out has its line in the input");
        Check(!skipped.message.isEmpty(), "a ROM left out says why");
    }
    if (contents.problem) {
        Check(contents.roms.isEmpty(), "a DAT with a problem gives no ROMs");
        Check(contents.skipped.isEmpty(), "a DAT with a problem leaves out no ROMs of its own");
        Check(contents.problem->line >= 1 && contents.problem->line <= lines,
              "the problem's line lies in the input");
        Check(!contents.problem->message.isEmpty(), "the problem says what it is");
    }
    for (const DatRom& rom : contents.roms) {
        Check(rom.size >= -1, "a size is -1 or a number of bytes");
        Check(rom.sha1.isEmpty() || rom.sha1.size() == 20, "a SHA-1 is empty or 20 bytes");
        Check(rom.parent.isEmpty() || rom.parent != rom.game, "a game is never its own parent");
        Check(rom.parent.isEmpty() || contents.linksClones, "a DAT with a parent links clones");
    }
    // Links are followed to their top, and the games of one name count as one game.
    QHash<QString, QString> parentOf;
    for (const DatRom& rom : contents.roms) {
        const auto known = parentOf.constFind(rom.game);
        if (known == parentOf.cend())
            parentOf.insert(rom.game, rom.parent);
        else
            Check(*known == rom.parent, "the games of one name have one parent");
    }
    for (const DatRom& rom : contents.roms)
        Check(rom.parent.isEmpty() || parentOf.value(rom.parent).isEmpty(),
              "a parent is never a game with a parent");
}

/// Checks that the ROMs read again from the ROMs of `contents` written back, each game with its
/// parent as `cloneof`, are the same ROMs, and that the DAT links clones as it did.
inline void CheckReadBack(const DatContents& contents, const DatContents& reread) {
    Check(reread.roms == contents.roms, "the ROMs read survive writing and reading again");
    bool anyParent = false;
    for (const DatRom& rom : contents.roms)
        anyParent = anyParent || !rom.parent.isEmpty();
    Check(reread.linksClones == anyParent, "written again, a DAT links clones as it did");
}

} // namespace vantro::fuzz
