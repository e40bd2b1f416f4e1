// Describing ROM files from their first bytes, read once while the file stays the same.

#include "roms/rom_facts.h"

#include "support/files.h"
#include "support/scripted_host.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantro {
using namespace Qt::StringLiterals;
namespace {

class RomFactsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.path() + u'/' + name; }

    // Writes the file and sets its modification time to `seconds`.
    void write(const QString& name, const QByteArray& content, time_t seconds = 1'000'000) {
        testing::WriteFile(path(name), content);
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(name)).constData(), times, 0), 0);
    }

    QTemporaryDir dir;
    testing::CountingFileSystem files;
};

QByteArray Rom(char prgUnits, char chrUnits) {
    QByteArray bytes("NES\x1A");
    bytes.append(prgUnits).append(chrUnits).append(10, '\0');
    bytes.append(QByteArray(prgUnits * 16 * 1024 + chrUnits * 8 * 1024, '\xEA'));
    return bytes;
}

TEST_F(RomFactsTest, ReadsTheHeadAgainOnlyWhenSizeOrTimeChange) {
    write(u"game.nes"_s, Rom(2, 1));
    RomFacts facts(files);
    const QString first = facts.describe(path(u"game.nes"_s));
    EXPECT_TRUE(first.contains(u"PRG-ROM: 32 KiB"_s)) << first.toStdString();
    EXPECT_EQ(files.headReads, 1);

    // Same size and time: from the cache, even though the bytes changed behind its back.
    write(u"game.nes"_s, Rom(1, 3));
    EXPECT_EQ(facts.describe(path(u"game.nes"_s)), first);
    EXPECT_EQ(files.headReads, 1);

    // Same size, another time: read again.
    write(u"game.nes"_s, Rom(1, 3), 2'000'000);
    const QString second = facts.describe(path(u"game.nes"_s));
    EXPECT_TRUE(second.contains(u"PRG-ROM: 16 KiB"_s)) << second.toStdString();
    EXPECT_EQ(files.headReads, 2);

    // Same time, another size: read again.
    write(u"game.nes"_s, Rom(1, 3) + "x", 2'000'000);
    EXPECT_EQ(facts.describe(path(u"game.nes"_s)), second);
    EXPECT_EQ(files.headReads, 3);
    EXPECT_EQ(facts.describe(path(u"game.nes"_s)), second);
    EXPECT_EQ(files.headReads, 3);

    // Each file has its own entry.
    write(u"other.nes"_s, "plain text");
    EXPECT_EQ(facts.describe(path(u"other.nes"_s)), u"File size: 10 bytes\nNo iNES header"_s);
    EXPECT_EQ(facts.describe(path(u"game.nes"_s)), second);
    EXPECT_EQ(files.headReads, 4);
}

TEST_F(RomFactsTest, SaysWhatKeepsAFileFromBeingRead) {
    RomFacts facts(files);
    EXPECT_EQ(facts.describe(path(u"missing.nes"_s)), u"File not found"_s);

    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.nes"_s));
    EXPECT_EQ(facts.describe(path(u"folder.nes"_s)), u"Not a ROM file: not a regular file"_s);

    // A FIFO without a writer would block a read; it is never opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"pipe.nes"_s)).constData(), 0600), 0);
    EXPECT_EQ(facts.describe(path(u"pipe.nes"_s)), u"Not a ROM file: not a regular file"_s);
    EXPECT_EQ(files.headReads, 0);

    if (::geteuid() != 0) {
        write(u"locked.nes"_s, Rom(1, 0));
        ASSERT_TRUE(QFile::setPermissions(path(u"locked.nes"_s), QFile::WriteOwner));
        EXPECT_TRUE(facts.describe(path(u"locked.nes"_s)).startsWith(u"Cannot be read: "_s));
    }

    // A file that went away after it was described is not described from the cache.
    write(u"gone.nes"_s, Rom(1, 0));
    EXPECT_TRUE(facts.describe(path(u"gone.nes"_s)).contains(u"iNES header"_s));
    ASSERT_TRUE(QFile::remove(path(u"gone.nes"_s)));
    EXPECT_EQ(facts.describe(path(u"gone.nes"_s)), u"File not found"_s);
}

} // namespace
} // namespace vantro
