#pragma once

#include "host/processes.h"

#include <QByteArray>
#include <QDateTime>

#include <functional>

namespace vantro::host {

/// The descriptor on which the program that waits for a game learns whether the emulator
/// started: end of file when it runs, a byte when it could not be started.
inline constexpr int GameStartReportFd = 3;

/// Where and how the sessions of games are recorded.
struct PlayRecording {
    /// The program that waits for a game and records its session (vantro-play-session);
    /// empty: none, and games are started as any program is.
    QString waiter;
    QString database; ///< the play history's file
    /// The user's pattern of ROM names at the moment of the start, for the ROM in an archive.
    std::function<QString()> filePattern;
    /// The headerless SHA-1 of the ROM at a full path when it is known already, else empty.
    std::function<QByteArray(const QString& romPath)> knownSha1;
    /// Where no waiter can outlive the program (the toolkit-only form): told on the window's
    /// thread when a game started by this program ends, with its start and length.
    std::function<void(const QString& romPath, const QDateTime& started, qint64 seconds)>
        sessionEnded;
};

/// Starts programs through the operating system, detached and without a shell; on Linux the
/// arguments reach the program as the exact bytes of their names (in the toolkit-only form,
/// VANTRO_QT_ONLY_HOST, as UTF-8 text).
class NativeProcesses final : public Processes {
public:
    std::optional<QString> startDetached(const QString& program, const QStringList& arguments,
                                         const QString& workingFolder) override;
    std::optional<QString> startGame(const QString& program, const QStringList& arguments,
                                     const QString& workingFolder, const QString& romPath) override;
    void endAtOnce() override;

    /// Sessions of games are recorded from now on, as `recording` says.
    void setPlayRecording(PlayRecording recording);

private:
    PlayRecording m_recording;
};

} // namespace vantro::host
