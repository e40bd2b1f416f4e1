// Starting programs through the toolkit only (QProcess), for systems without the POSIX calls.
// Chosen in src/host/CMakeLists.txt.

#include "host/native_processes.h"

#include "host/file_names.h"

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
    // What could not be started is named, as the POSIX form names it.
    const bool folderMissing = !workingFolder.isEmpty() && !QFileInfo(workingFolder).isDir();
    const QString subject = folderMissing
                                ? QStringLiteral("working folder ") +
                                      DisplayFileName(QDir::toNativeSeparators(workingFolder))
                                : DisplayFileName(QDir::toNativeSeparators(program));
    return subject + QStringLiteral(": ") + withoutCallName(process.errorString());
}

void NativeProcesses::setPlayRecording(PlayRecording recording) {
    m_recording = std::move(recording);
}

void NativeProcesses::endAtOnce() {
    std::_Exit(1);
}

} // namespace vantro::host
