// Starting programs with the POSIX calls: fork() and exec() on the exact bytes of every
// argument (see file_names.h). A game is started under the program that waits for it and
// records its session. Chosen in src/host/CMakeLists.txt.

#include "host/native_processes.h"

#include "host/file_names.h"
#include "host/posix_support.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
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

// The bytes of `arguments` and the argument vector pointing into them, made before fork().
struct ArgumentVector {
    explicit ArgumentVector(const QStringList& arguments) {
        bytes.reserve(arguments.size());
        for (const QString& argument : arguments)
            bytes.push_back(EncodeFileName(argument));
        pointers.reserve(bytes.size() + 1);
        for (QByteArray& each : bytes)
            pointers.push_back(each.data());
        pointers.push_back(nullptr);
    }
    std::vector<QByteArray> bytes;
    std::vector<char*> pointers;
};

// What the process that starts the program needs, all of it made before fork().
struct StartPlan {
    QByteArray path;
    char* const* argv = nullptr;
    const char* folderPath = nullptr;
    sigset_t noSignals{};
    const char* waiterPath = nullptr; ///< the program that waits for a game, or none
    char* const* waiterArgv = nullptr;
};

// The program itself: a clean signal mask, SIGPIPE at its default, the working folder, exec.
// On failure the stage and error go to `reportFd`, and a byte to `alsoFd` when it is not -1.
[[noreturn]] void execProgram(const StartPlan& plan, int reportFd, int alsoFd) {
    ::sigprocmask(SIG_SETMASK, &plan.noSignals, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ChildReport::Stage stage = ChildReport::ChangeFolder;
    if (plan.folderPath == nullptr || ::chdir(plan.folderPath) == 0) {
#ifdef CLOSE_RANGE_CLOEXEC
        // Descriptors this program left inheritable are not the started program's business.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
        ::execv(plan.path.constData(), plan.argv);
        stage = ChildReport::Exec;
    }
    const int error = errno;
    sendReport(reportFd, stage, error);
    if (alsoFd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(alsoFd, "x", 1);
    }
    ::_exit(127);
}

// The waiter: a child subreaper, so that whatever the game starts and leaves comes back to it,
// starts the game as its child, then becomes the waiting program, which learns on
// GameStartReportFd whether the game started. Only async-signal-safe calls.
[[noreturn]] void runWaiter(const StartPlan& plan, int reportFd) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    int startFds[2];
    if (::pipe2(startFds, O_CLOEXEC) != 0) {
        sendReport(reportFd, ChildReport::Fork, errno);
        ::_exit(1);
    }
    const pid_t game = ::fork();
    if (game < 0) {
        sendReport(reportFd, ChildReport::Fork, errno);
        ::_exit(1);
    }
    if (game == 0) {
        ::close(startFds[0]);
        execProgram(plan, reportFd, startFds[1]);
    }
    ::close(reportFd);
    ::close(startFds[1]);
    if (startFds[0] == GameStartReportFd)
        ::fcntl(GameStartReportFd, F_SETFD, 0);
    else {
        ::dup2(startFds[0], GameStartReportFd); // without close-on-exec
        ::close(startFds[0]);
    }
    ::sigprocmask(SIG_SETMASK, &plan.noSignals, nullptr);
    ::execv(plan.waiterPath, plan.waiterArgv);
    // No waiter: the game still runs, unrecorded; this process stays its parent until it ends.
    static const char message[] = "vantro: the play session cannot be recorded: the program that "
                                  "records it did not start\n";
    [[maybe_unused]] const ssize_t written = ::write(2, message, sizeof message - 1);
    while (::waitpid(-1, nullptr, 0) >= 0 || errno == EINTR) {
    }
    ::_exit(0);
}

std::optional<QString> startProgram(const QString& program, const QStringList& arguments,
                                    const QString& workingFolder, const QString& waiter,
                                    const QStringList& waiterArguments) {
    // Everything the child needs is prepared here: after fork() only async-signal-safe calls.
    int resolveError = 0;
    const QByteArray path = resolveProgram(EncodeFileName(program), resolveError);
    if (path.isEmpty())
        return posix::WithReason(DisplayFileName(program), resolveError);

    const ArgumentVector argv(QStringList{program} + arguments);
    const QByteArray folder = EncodeFileName(workingFolder);
    const QByteArray waiterPath = EncodeFileName(waiter);
    const ArgumentVector waiterArgv(QStringList{waiter} + waiterArguments);
    StartPlan plan;
    plan.path = path;
    plan.argv = argv.pointers.data();
    plan.folderPath = folder.isEmpty() ? nullptr : folder.constData();
    sigemptyset(&plan.noSignals);
    if (!waiter.isEmpty()) {
        plan.waiterPath = waiterPath.constData();
        plan.waiterArgv = waiterArgv.pointers.data();
    }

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
        if (plan.waiterPath != nullptr)
            runWaiter(plan, writeEnd);
        execProgram(plan, writeEnd, -1);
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

} // namespace

std::optional<QString> NativeProcesses::startDetached(const QString& program,
                                                      const QStringList& arguments,
                                                      const QString& workingFolder) {
    return startProgram(program, arguments, workingFolder, {}, {});
}

std::optional<QString> NativeProcesses::startGame(const QString& program,
                                                  const QStringList& arguments,
                                                  const QString& workingFolder,
                                                  const QString& romPath) {
    if (m_recording.waiter.isEmpty() || romPath.isEmpty())
        return startDetached(program, arguments, workingFolder);
    QStringList orders{QStringLiteral("--database"),
                       m_recording.database,
                       QStringLiteral("--rom"),
                       romPath,
                       QStringLiteral("--pattern"),
                       m_recording.filePattern ? m_recording.filePattern() : QString()};
    const QByteArray sha1 = m_recording.knownSha1 ? m_recording.knownSha1(romPath) : QByteArray();
    if (!sha1.isEmpty())
        orders << QStringLiteral("--sha1") << QString::fromLatin1(sha1.toHex());
    return startProgram(program, arguments, workingFolder, m_recording.waiter, orders);
}

void NativeProcesses::setPlayRecording(PlayRecording recording) {
    m_recording = std::move(recording);
}

void NativeProcesses::endAtOnce() {
    std::_Exit(1);
}

} // namespace vantro::host
