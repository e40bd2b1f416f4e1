/*
 * Tests NativeProcesses, which starts programs detached with an exact argument list and working
 * folder, and endAtOnce, which ends the process at once. Each fixture copies a fake emulator
 * script into a temporary bin folder and names a log for it through VANTRO_FAKE_EMU_LOG. The test
 * waits for that log and compares it with record(). After each start, waitpid confirms that no
 * child of the test process is left.
 */
#include "host/native_processes.h"

#include "byte_paths.h"
#include "host/file_names.h"
#include "support/files.h"
#include "support/posix_host_only.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include <sys/stat.h>
#include <sys/wait.h>

namespace vantro::host {
namespace {

using namespace Qt::StringLiterals;

// The log's content once the fake emulator has written it; waits at most ten seconds, since the
// program runs detached.
std::optional<QByteArray> waitForLog(const QByteArray& log) {
    // Polls every 10 ms until the deadline runs out, and takes the log's appearing as the sign
    // that the program ran.
    const QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired()) {
        QFile file(QString::fromUtf8(log));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
        QThread::msleep(10);
    }
    return std::nullopt;
}

// The working folder and arguments as the fake emulator records them.
QByteArray record(const QByteArray& folder, const QStringList& arguments) {
    // The layout is the folder bytes and a NUL, then each argument turned back into file-name
    // bytes with a NUL after it. For example, folder "/t" with the arguments "a" and "" gives
    // "/t\0a\0\0", so an empty argument still shows as its own terminator.
    QByteArray expected = folder + '\0';
    for (const QString& argument : arguments)
        expected += EncodeFileName(argument) + '\0';
    return expected;
}

// Paths are kept as byte arrays so that folder names which are not text can be built.
class NativeProcessesTest : public ::testing::Test {
protected:
    testing::ByteTempDir dir;
    QByteArray root = dir.path();
    QByteArray log = root + "/emulator.log";
    QByteArray emulator = root + "/bin/vantro-fake-emulator";
    NativeProcesses processes;

    void SetUp() override {
        // The bin folder holds only the fake emulator, so FindsABareNameOnPath can put it first on
        // PATH.
        ASSERT_EQ(::mkdir(root + "/bin", 0755), 0);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTRO_FIXTURES "/fake_emulator.sh"),
                                QString::fromUtf8(emulator)));
        ASSERT_EQ(::chmod(emulator.constData(), 0755), 0);
        // Overwrite is 1 so this fixture's own log path replaces any value set by an earlier test.
        ASSERT_EQ(::setenv("VANTRO_FAKE_EMU_LOG", log.constData(), 1), 0);
    }

    /// Starts the fake emulator in the new folder `folder` and checks that it got exactly that
    /// folder and `arguments`, and that no child of ours is left.
    void startAndCheck(const QByteArray& folder, const QStringList& arguments) {
        // mkdir fails on an existing folder, so every call needs a folder name not used before.
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        // nullopt means the program started; a string would be the reason it did not.
        EXPECT_EQ(
            processes.startDetached(DecodeFileName(emulator), arguments, DecodeFileName(folder)),
            std::nullopt);
        const std::optional<QByteArray> written = waitForLog(log);
        ASSERT_TRUE(written.has_value()) << "the program did not run";
        EXPECT_EQ(*written, record(folder, arguments));
        // The intermediate child was waited for and the program is not our child: none are left.
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }
};

TEST_F(NativeProcessesTest, ArgumentsAndWorkingFolderArriveExactly) {
    const QByteArray folder = root + "/work \xC3\xA9t\xC3\xA9 'dir'";
    // A shell would split, quote-strip, expand or run each of these, and would drop the empty
    // argument. The record must show every one unchanged.
    const QStringList arguments = {
        u"with space"_s,
        u"\"double\" 'single'"_s,
        u"$(touch x)"_s,
        u"`touch y`"_s,
        u"a;b"_s,
        u"*"_s,
        u"line\nbreak"_s,
        u""_s,
        u"C:\\back\\slash"_s,
        u"日本 été"_s,
    };
    startAndCheck(folder, arguments);
    // A shell reading "$(touch x)" or "`touch y`" would create x or y in the working folder, so
    // the folder must stay empty.
    EXPECT_EQ(testing::namesIn(folder), QByteArrayList()) << "no shell ran the arguments";
}

TEST_F(NativeProcessesTest, ArgumentsAndWorkingFolderThatAreNotTextArriveByTheirBytes) {
    VANTRO_NEEDS_POSIX_HOST(ArgumentBytes);
    // The test relies on EncodeFileName returning the same bytes that DecodeFileName was given, so
    // the record compares raw bytes.
    startAndCheck(root + "/work \xE9t\xE9", {DecodeFileName("\xE9t\xE9.nes"), u"plain"_s});
}

TEST_F(NativeProcessesTest, FindsABareNameOnPath) {
    const QByteArray oldPath = qgetenv("PATH");
    // The call searches the new PATH, and PATH is put back before any assertion can end the test
    // early.
    ASSERT_EQ(::setenv("PATH", root + "/bin:" + oldPath, 1), 0);
    const auto reason =
        processes.startDetached(u"vantro-fake-emulator"_s, {u"one"_s}, DecodeFileName(root));
    ::setenv("PATH", oldPath.constData(), 1);
    EXPECT_EQ(reason, std::nullopt);
    const std::optional<QByteArray> written = waitForLog(log);
    ASSERT_TRUE(written.has_value()) << "the program did not run";
    EXPECT_EQ(*written, record(root, {u"one"_s}));
}

TEST_F(NativeProcessesTest, ReportsWhyAProgramCouldNotStart) {
    // The file has a script header but no execute permission.
    testing::WriteFile(root + "/not-executable", "#!/bin/sh\n");
    const struct {
        const char* name;
        QByteArray program;
        QByteArray folder;
        // The reason must name the path that failed and give the system's text for the error.
        QStringList expectedParts; // all in the reason
    } cases[] = {
        {"missing program",
         root + "/missing",
         root,
         {DecodeFileName(root + "/missing"), u"No such file or directory"_s}},
        {"bare name not on PATH",
         "vantro-no-such-program",
         root,
         {u"vantro-no-such-program"_s, u"No such file or directory"_s}},
        {"not executable",
         root + "/not-executable",
         root,
         {DecodeFileName(root + "/not-executable"), u"Permission denied"_s}},
        {"a folder", root + "/bin", root, {DecodeFileName(root + "/bin"), u"Permission denied"_s}},
        {"missing working folder",
         emulator,
         root + "/missing",
         {DecodeFileName(root + "/missing"), u"No such file or directory"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reason =
            processes.startDetached(DecodeFileName(c.program), {u"x"_s}, DecodeFileName(c.folder));
        ASSERT_TRUE(reason.has_value());
        for (const QString& part : c.expectedParts)
            EXPECT_TRUE(reason->contains(part)) << reason->toStdString();
    }
    // The log never appears because no case reached the fake emulator.
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(log))) << "nothing ran";
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "no child left behind";
}

TEST(NativeProcesses, EndAtOnceSkipsEveryShutdownStep) {
    // The threadsafe style runs the death test in a freshly started copy of the test program, not
    // in a plain fork of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit handlers would turn the exit code into 3; ending at once runs none of them.
    EXPECT_EXIT(
        {
            std::atexit([] { std::_Exit(3); });
            NativeProcesses().endAtOnce();
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace
} // namespace vantro::host
