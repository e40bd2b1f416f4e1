#pragma once

// The built program started as a user starts it, in a process of its own. For test programs
// that define VANTRO_PROGRAM, the path of the built program.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace vantro::testing {

/// This test's environment with the configuration ("config") and the home folder ("home") in
/// `root`; the data (the play history among them) in the home folder's ".local/share".
inline QProcessEnvironment ProgramEnvironment(const QTemporaryDir& root) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       root.filePath(QStringLiteral("home/.local/share")));
    return environment;
}

/// Starts the program on `arguments` in `workingFolder` with `environment`, with the session-end
/// signals (SIGTERM, SIGHUP, SIGINT) at their defaults and none blocked, whatever this test was
/// started with (a background job starts with SIGINT ignored).
inline void StartProgram(QProcess& program, const QProcessEnvironment& environment,
                         const QString& workingFolder, const QStringList& arguments = {}) {
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(workingFolder);
    program.setChildProcessModifier([] {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT})
            ::signal(signalNumber, SIG_DFL);
    });
    program.start(QStringLiteral(VANTRO_PROGRAM), arguments);
    ASSERT_TRUE(program.waitForStarted(10'000)) << program.errorString().toStdString();
}

} // namespace vantro::testing
