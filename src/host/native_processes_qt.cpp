// Starting programs through the toolkit only (QProcess), for systems without the POSIX calls.
// Chosen in src/host/CMakeLists.txt.

#include "host/native_processes.h"

#include <QProcess>

#include <cstdlib>

namespace vantro::host {

std::optional<QString> NativeProcesses::startDetached(const QString& program,
                                                      const QStringList& arguments,
                                                      const QString& workingFolder) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    qint64 pid = 0;
    if (process.startDetached(&pid))
        return std::nullopt;
    return process.errorString();
}

void NativeProcesses::endAtOnce() {
    std::_Exit(1);
}

} // namespace vantro::host
