// Starting programs through the toolkit only (QProcess), for systems without the POSIX calls.
// Chosen in src/host/CMakeLists.txt.

#include "host/native_processes.h"

#include "host/file_names.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cstdlib>

namespace vantro::host {

namespace {

// `program` as the process is to start it: a path with a folder part made absolute against the
// current folder, which the working folder must not change; a bare name as it is, for the
// toolkit to look up on PATH.
QString programToStart(const QString& program) {
    if (!program.contains(u'/') && !program.contains(QDir::separator()))
        return program;
    return QFileInfo(program).absoluteFilePath();
}

// The toolkit's reason without the name of the call that failed ("execv: ", "chdir: " on Unix),
// which tells the user nothing.
QString withoutCallName(QString reason) {
    static const QRegularExpression callName(QStringLiteral("^[a-z_0-9]+: "));
    return reason.remove(callName);
}

// Why `process` could not start `program`: what could not be started is named, as the POSIX
// form names it.
QString notStarted(const QString& program, const QString& workingFolder, const QProcess& process) {
    const bool folderMissing = !workingFolder.isEmpty() && !QFileInfo(workingFolder).isDir();
    const QString subject = folderMissing
                                ? QStringLiteral("working folder ") +
                                      DisplayFileName(QDir::toNativeSeparators(workingFolder))
                                : DisplayFileName(QDir::toNativeSeparators(program));
    return subject + QStringLiteral(": ") + withoutCallName(process.errorString());
}

} // namespace

std::optional<QString> NativeProcesses::startDetached(const QString& program,
                                                      const QStringList& arguments,
                                                      const QString& workingFolder) {
    QProcess process;
    process.setProgram(programToStart(program));
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    qint64 pid = 0;
    if (process.startDetached(&pid))
        return std::nullopt;
    return notStarted(program, workingFolder, process);
}

std::optional<QString> NativeProcesses::startGame(const QString& program,
                                                  const QStringList& arguments,
                                                  const QString& workingFolder,
                                                  const QString& romPath) {
    if (!m_recording.sessionEnded || romPath.isEmpty())
        return startDetached(program, arguments, workingFolder);
    // The toolkit can wait only for the program it started, and only while this one runs: the
    // game is this program's child, left running (the object is never destroyed before the
    // game ends) when this one ends first.
    auto* process = new QProcess;
    process->setProgram(programToStart(program));
    process->setArguments(arguments);
    process->setWorkingDirectory(workingFolder);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    const QDateTime started = QDateTime::currentDateTimeUtc();
    QObject::connect(process, &QProcess::finished, process,
                     [process, started, romPath, ended = m_recording.sessionEnded] {
                         ended(romPath, started, started.secsTo(QDateTime::currentDateTimeUtc()));
                         process->deleteLater();
                     });
    process->start();
    if (process->waitForStarted())
        return std::nullopt;
    const QString reason = notStarted(program, workingFolder, *process);
    delete process;
    return reason;
}

void NativeProcesses::setPlayRecording(PlayRecording recording) {
    m_recording = std::move(recording);
}

void NativeProcesses::endAtOnce() {
    std::_Exit(1);
}

} // namespace vantro::host
