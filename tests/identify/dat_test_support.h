#pragma once

// What the DAT readers' tests share: how a ROM prints, a ROM made in one line, a problem as text,
// and the check of a DAT that cannot be read.

#include "identify/dat_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace vantro {

inline void PrintTo(const DatRom& rom, std::ostream* out) {
    *out << '{' << rom.game.toStdString() << " / " << rom.name.toStdString() << ", size "
         << rom.size << ", crc "
         << (rom.crc32 ? QByteArray::number(*rom.crc32, 16).toStdString() : "none") << ", sha1 "
         << (rom.sha1.isEmpty() ? "none" : rom.sha1.toHex().toStdString()) << ", status \""
         << rom.status.toStdString() << "\", system \"" << rom.system.toStdString()
         << "\", parent \"" << rom.parent.toStdString() << "\"}";
}

namespace testing {

using namespace Qt::StringLiterals;

inline const char* const Sha1Hex = "0123456789abcdef0123456789ABCDEF01234567";

inline DatRom Rom(const QString& game, const QString& name, qint64 size, std::optional<quint32> crc,
                  const char* sha1Hex = "", const QString& status = {}) {
    return {game, name, size, crc, QByteArray::fromHex(sha1Hex), status};
}

inline QString Text(const std::optional<DatProblem>& problem) {
    return problem ? u"line %1: %2"_s.arg(problem->line).arg(problem->message) : u"none"_s;
}

struct ProblemCase {
    const char* what;
    QByteArray text;
    int line;
    const char* message; // the start of the message
};

inline void ExpectProblem(const ProblemCase& c) {
    const DatContents contents = ReadDat(c.text);
    ASSERT_TRUE(contents.problem) << c.what;
    EXPECT_EQ(contents.problem->line, c.line)
        << c.what << ": " << Text(contents.problem).toStdString();
    EXPECT_TRUE(contents.problem->message.startsWith(QString::fromUtf8(c.message)))
        << c.what << ": " << contents.problem->message.toStdString();
    EXPECT_TRUE(contents.roms.isEmpty()) << c.what << ": a DAT with a problem gives no ROMs";
}

} // namespace testing
} // namespace vantro
