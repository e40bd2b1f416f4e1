// The signals that end a desktop session reach the event loop instead of ending the process.
#include "host/session_end_signals.h"

#include "support/posix_host_only.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantro::host {
namespace {

constexpr int SessionEnds[] = {SIGTERM, SIGHUP, SIGINT};

std::string nameOf(const ::testing::TestParamInfo<int>& info) {
    switch (info.param) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "SIGINT";
    }
}

void* handlerOf(int signalNumber) {
    struct sigaction current {};
    EXPECT_EQ(::sigaction(signalNumber, nullptr, &current), 0);
    return reinterpret_cast<void*>(current.sa_handler);
}

class SessionEndSignalsTest : public ::testing::Test {
protected:
    std::vector<int> received;

    /// A reader that notes what it reports.
    std::unique_ptr<SessionEndSignals> reader() {
        auto caught = std::make_unique<SessionEndSignals>();
        QObject::connect(caught.get(), &SessionEndSignals::received,
                         [this](int signalNumber) { received.push_back(signalNumber); });
        return caught;
    }

    void SetUp() override { VANTRO_NEEDS_POSIX_HOST(Signals); }

    void TearDown() override {
        // Ctrl+C ends the test program again.
        for (const int signalNumber : SessionEnds)
            ::signal(signalNumber, SIG_DFL);
    }
};

// The toolkit-only form catches none: the signals end the program as they would without it (the
// README's "Portability").
TEST(SessionEndSignalsInstall, CatchesTheSignalsOnlyWithThePosixHost) {
    for (const int signalNumber : SessionEnds)
        ::signal(signalNumber, SIG_DFL);
    EXPECT_EQ(SessionEndSignals::install(), !testing::QtOnlyHost);
    for (const int signalNumber : SessionEnds) {
        const bool caught = handlerOf(signalNumber) != reinterpret_cast<void*>(SIG_DFL);
        EXPECT_EQ(caught, !testing::QtOnlyHost) << signalNumber;
        ::signal(signalNumber, SIG_DFL); // Ctrl+C ends the test program again
    }
}

class EachSignal : public SessionEndSignalsTest, public ::testing::WithParamInterface<int> {};

TEST_P(EachSignal, IsReportedOnTheEventLoopAlsoWhenCaughtBeforeTheReaderExisted) {
    const int signalNumber = GetParam();
    ASSERT_TRUE(SessionEndSignals::install());
    ASSERT_EQ(::kill(::getpid(), signalNumber), 0); // the process lives on
    const auto caught = reader();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !received.empty(); }));
    // (Two sent before the first is taken would make one: the kernel keeps one of each pending.)
    ASSERT_EQ(::kill(::getpid(), signalNumber), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return received.size() >= 2; }));
    EXPECT_EQ(received, std::vector<int>(2, signalNumber));
}

INSTANTIATE_TEST_SUITE_P(SessionEnd, EachSignal, ::testing::ValuesIn(SessionEnds), nameOf);

class StartedIgnored : public SessionEndSignalsTest, public ::testing::WithParamInterface<int> {};

// `nohup` starts a program with SIGHUP ignored, a shell's background job with SIGINT ignored:
// the user asked for the program to outlive the terminal or Ctrl+C.
TEST_P(StartedIgnored, StaysIgnoredWhileTheOthersAreCaught) {
    const int ignored = GetParam();
    ASSERT_NE(::signal(ignored, SIG_IGN), SIG_ERR);
    ASSERT_TRUE(SessionEndSignals::install());
    for (const int signalNumber : SessionEnds) {
        if (signalNumber == ignored)
            EXPECT_EQ(handlerOf(signalNumber), reinterpret_cast<void*>(SIG_IGN));
        else
            EXPECT_TRUE(handlerOf(signalNumber) != reinterpret_cast<void*>(SIG_DFL) &&
                        handlerOf(signalNumber) != reinterpret_cast<void*>(SIG_IGN))
                << signalNumber;
    }
}

INSTANTIATE_TEST_SUITE_P(SessionEnd, StartedIgnored, ::testing::Values(SIGHUP, SIGINT), nameOf);

// The descriptors of this process that are pipes, with their inode.
std::vector<std::pair<int, ino_t>> pipes() {
    std::vector<std::pair<int, ino_t>> found;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files)) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        struct stat info {};
        if (ok && ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode))
            found.emplace_back(fd, info.st_ino);
    }
    return found;
}

TEST_F(SessionEndSignalsTest, ThePipeIsNotInheritedByStartedProgramsAndNeverBlocks) {
    ASSERT_TRUE(SessionEndSignals::install());
    // With no reader, a caught signal stays in the pipe: its read end is the one pipe holding
    // a byte, its write end the other descriptor of the same pipe.
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    const auto all = pipes();
    std::optional<ino_t> ours;
    const auto findOurs = [&] {
        for (const auto& [fd, inode] : all) {
            int waiting = 0;
            if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 1)
                ours = inode;
        }
        return ours.has_value();
    };
    // The signal's thread takes it a moment later.
    ASSERT_TRUE(QTest::qWaitFor(findOurs));
    int ends = 0;
    for (const auto& [fd, inode] : all) {
        if (inode != *ours)
            continue;
        ++ends;
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << fd;
        EXPECT_NE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "descriptor " << fd;
    }
    EXPECT_EQ(ends, 2);
    const auto caught = reader();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<int>{SIGTERM});
}

// Only the signals' own thread takes them: a thread of the program waiting in a system call
// (the Wayland client's poll(), say) is never interrupted.
TEST_F(SessionEndSignalsTest, ThreadsStartedAfterwardsHaveTheSignalsBlocked) {
    ASSERT_TRUE(SessionEndSignals::install());
    sigset_t mask;
    sigemptyset(&mask);
    std::thread([&mask] { ::pthread_sigmask(SIG_BLOCK, nullptr, &mask); }).join();
    for (const int signalNumber : SessionEnds)
        EXPECT_EQ(sigismember(&mask, signalNumber), 1) << signalNumber;
    // Still taken in and reported.
    const auto caught = reader();
    ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<int>{SIGINT});
}

// A child forked to start a program has the handler until it executes the program: a signal
// sent to it then is its own, and ends it as it would without the handler.
TEST_F(SessionEndSignalsTest, AForkedChildIsEndedByItsSignalAndReportsNothing) {
    ASSERT_TRUE(SessionEndSignals::install());
    const auto caught = reader();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As a child that starts a program does before it executes it.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (;;)
            ::pause();
    }
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int status = 0;
    const QDeadlineTimer deadline(10'000);
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && !deadline.hasExpired())
        QTest::qWait(5);
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the child outlived its SIGTERM";
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    // The pipe keeps the order of the bytes: a report from the child would come first.
    ASSERT_EQ(::kill(::getpid(), SIGHUP), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<int>{SIGHUP});
}

} // namespace
} // namespace vantro::host
