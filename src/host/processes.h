#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vantro::host {

/// Starting programs and ending this one.
class Processes {
public:
    virtual ~Processes() = default;

    /// Starts `program` detached, without any shell, with `arguments` passed exactly as they
    /// are and `workingFolder` as its current folder. A program named without a folder is
    /// looked up on PATH. Gives the reason when it could not be started.
    virtual std::optional<QString> startDetached(const QString& program,
                                                 const QStringList& arguments,
                                                 const QString& workingFolder) = 0;

    /// Starts the game `romPath`: `program` exactly as startDetached does; where the host
    /// counts play sessions (NativeProcesses::setPlayRecording), the time it is played is
    /// recorded too. Here, the same as startDetached.
    virtual std::optional<QString> startGame(const QString& program, const QStringList& arguments,
                                             const QString& workingFolder,
                                             [[maybe_unused]] const QString& romPath) {
        return startDetached(program, arguments, workingFolder);
    }

    /// Ends the program at once: no close event, no shutdown, nothing saved. Does not return.
    virtual void endAtOnce() = 0;
};

} // namespace vantro::host
