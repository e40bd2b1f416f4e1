#pragma once

// Runs a piece of a test in a child process (fork): to bound a call that could block or eat all
// memory, or to run it as the user nobody, whom file permissions apply to (root passes them all).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>

#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// AddressSanitizer reserves more address space than any limit would allow.
#if defined(__SANITIZE_ADDRESS__)
#define VANTRO_CHILD_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTRO_CHILD_UNDER_ASAN 1
#endif
#endif
#ifndef VANTRO_CHILD_UNDER_ASAN
#define VANTRO_CHILD_UNDER_ASAN 0
#endif

namespace vantro::testing {

/// The user and group "nobody".
inline constexpr uid_t Nobody = 65534;

/// How a child runs.
struct ChildLimits {
    bool asNobody = false;  ///< become the user nobody first when running as root
    int seconds = 60;       ///< a child still running after this is killed and counts as hung
    qint64 memoryBytes = 0; ///< when set, allocations of more than this fail (not under ASan)
};

/// What a child found.
struct ChildReport {
    bool skipped = false;
    QString text; ///< what went wrong, or why it was skipped; empty when all was well
};

/// Runs `body` in a child process. `body` gives the problems it found; a child that crashes, is
/// killed by its time limit or reports nothing at all is a problem too. A child that cannot become
/// nobody reports itself skipped.
inline ChildReport RunInChild(const std::function<QStringList()>& body, ChildLimits limits = {}) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {false, QStringLiteral("pipe failed")};
    const pid_t child = ::fork();
    if (child < 0)
        return {false, QStringLiteral("fork failed")};
    if (child == 0) {
        ::close(fds[0]);
        ::alarm(static_cast<unsigned>(limits.seconds)); // SIGALRM ends a child that hangs
#if !VANTRO_CHILD_UNDER_ASAN
        // The limit counts from what the child holds already (libraries, stacks, the heap).
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        if (limits.memoryBytes > 0 && pages > 0) {
            const auto bytes =
                rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + rlim_t(limits.memoryBytes);
            const rlimit memory{bytes, bytes};
            ::setrlimit(RLIMIT_AS, &memory);
        }
#endif
        QByteArray report;
        if (limits.asNobody && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            report = "skip: cannot become the user nobody: " + QByteArray(std::strerror(errno));
        else {
            // Nothing may escape into the test framework, which would go on in the child.
            try {
                report = "done\n" + body().join(u'\n').toUtf8();
            } catch (const std::exception& error) {
                report = "done\nthe child threw " + QByteArray(error.what());
            } catch (...) {
                report = "done\nthe child threw";
            }
        }
        [[maybe_unused]] const auto written = ::write(fds[1], report.constData(), report.size());
        ::_exit(0); // no destructors or exit handlers of the test process in the child
    }
    ::close(fds[1]);
    QByteArray report;
    pollfd reading{fds[0], POLLIN, 0};
    // The child's alarm comes first; this only guards against a child that ignores it.
    while (::poll(&reading, 1, (limits.seconds + 30) * 1000) > 0) {
        char buffer[4096];
        const ssize_t count = ::read(fds[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        report.append(buffer, count);
    }
    ::close(fds[0]);
    ::kill(child, SIGKILL); // harmless when it has ended already
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return {false,
                QStringLiteral("the child hung: still running after %1 s").arg(limits.seconds)};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {false, QStringLiteral("the child crashed (status %1)").arg(status)};
    if (report.startsWith("skip: "))
        return {true, QString::fromUtf8(report.mid(6))};
    if (!report.startsWith("done\n"))
        return {false, QStringLiteral("the child reported nothing")};
    return {false, QString::fromUtf8(report.mid(5))};
}

} // namespace vantro::testing
