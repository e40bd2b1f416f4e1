// Starting programs with the POSIX calls: fork() and exec() on the exact bytes of every
// argument (see file_names.h). Chosen in src/host/CMakeLists.txt.

#include "host/native_processes.h"

#include "host/file_names.h"
#include "host/posix_support.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantro::host {

namespace {

// What the starting child sends back when it fails; nothing at all means the program started.
struct ChildReport {
    enum Stage : int { Fork = 1, ChangeFolder = 2, Exec = 3 } stage;
    int error;
};

// `path` made absolute against the current folder, so that the working folder does not change
// what a relative program path names.
QByteArray absolutePath(const QByteArray& path) {
    if (path.startsWith('/'))
        return path;
    const QByteArray current = posix::CurrentFolderBytes();
    if (current.isEmpty())
        return path;
    return current.endsWith('/') ? current + path : current + '/' + path;
}

// The program to execute: a name holding a "/" is used as it is, a bare name is looked up on
// PATH as a shell would. Gives the path, or an empty array and the error in `error`.
QByteArray resolveProgram(const QByteArray& program, int& error) {
    error = ENOENT;
    if (program.isEmpty())
        return {};
    if (program.contains('/'))
        return absolutePath(program);
    const char* pathVariable = std::getenv("PATH");
    const QByteArray searchPath =
        pathVariable ? QByteArray(pathVariable) : QByteArrayLiteral("/usr/local/bin:/usr/bin:/bin");
    for (const QByteArray& entry : searchPath.split(':')) {
        const QByteArray candidate =
            (entry.isEmpty() ? QByteArrayLiteral(".") : entry) + '/' + program;
        struct stat info {};
        if (::stat(candidate.constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (::access(candidate.constData(), X_OK) == 0)
            return absolutePath(candidate);
        error = EACCES; // found, but not executable: keep looking, then report it
    }
    return {};
}

// Sends the report over the pipe; only async-signal-safe calls.
void sendReport(int fd, ChildReport::Stage stage, int error) {
    const ChildReport report{stage, error};
    [[maybe_unused]] const ssize_t written = ::write(fd, &report, sizeof report);
}

} // namespace

std::optional<QString> NativeProcesses::startDetached(const QString& program,
                                                      const QStringList& arguments,
                                                      const QString& workingFolder) {
    // Everything the child needs is prepared here: after fork() only async-signal-safe calls.
    int resolveError = 0;
    const QByteArray path = resolveProgram(EncodeFileName(program), resolveError);
    if (path.isEmpty())
        return posix::WithReason(DisplayFileName(program), resolveError);

    std::vector<QByteArray> argumentBytes;
    argumentBytes.reserve(arguments.size() + 1);
    argumentBytes.push_back(EncodeFileName(program));
    for (const QString& argument : arguments)
        argumentBytes.push_back(EncodeFileName(argument));
    std::vector<char*> argv;
    argv.reserve(argumentBytes.size() + 1);
    for (QByteArray& bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    const QByteArray folder = EncodeFileName(workingFolder);
    const char* folderPath = folder.isEmpty() ? nullptr : folder.constData();
    sigset_t noSignals;
    sigemptyset(&noSignals);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return posix::WithReason(QStringLiteral("pipe"), errno);
    const int readEnd = pipeFds[0];
    const int writeEnd = pipeFds[1];

    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(readEnd);
        ::close(writeEnd);
        return posix::WithReason(QStringLiteral("fork"), error);
    }
    if (child == 0) {
        // The intermediate child: a new session, then a grandchild that init adopts, so the
        // program is detached from this one and never left as a zombie.
        ::close(readEnd);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            sendReport(writeEnd, ChildReport::Fork, errno);
            ::_exit(1);
        }
        if (grandchild > 0)
            ::_exit(0);
        // The program starts with no blocked signals and SIGPIPE at its default.
        ::sigprocmask(SIG_SETMASK, &noSignals, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        if (folderPath != nullptr && ::chdir(folderPath) != 0) {
            sendReport(writeEnd, ChildReport::ChangeFolder, errno);
            ::_exit(127);
        }
#ifdef CLOSE_RANGE_CLOEXEC
        // Descriptors this program left inheritable are not the started program's business.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
        ::execv(path.constData(), argv.data());
        sendReport(writeEnd, ChildReport::Exec, errno);
        ::_exit(127);
    }

    ::close(writeEnd);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    ChildReport report{};
    ssize_t count;
    do {
        count = ::read(readEnd, &report, sizeof report);
    } while (count < 0 && errno == EINTR);
    ::close(readEnd);
    if (count != sizeof report)
        return std::nullopt; // end of file: execv() closed the pipe, the program runs
    switch (report.stage) {
    case ChildReport::Fork:
        return posix::WithReason(QStringLiteral("fork"), report.error);
    case ChildReport::ChangeFolder:
        return posix::WithReason(QStringLiteral("working folder ") + DisplayFileName(workingFolder),
                                 report.error);
    case ChildReport::Exec:
        break;
    }
    return posix::WithReason(DisplayFileName(DecodeFileName(path)), report.error);
}

void NativeProcesses::endAtOnce() {
    std::_Exit(1);
}

} // namespace vantro::host
