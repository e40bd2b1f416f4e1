#pragma once

#include <QObject>

class QSocketNotifier;

namespace vantro::host {

/// The signals by which the end of a desktop session ends the program: SIGTERM (logging out,
/// `systemctl --user stop`), SIGHUP (the terminal that started it closed) and SIGINT (Ctrl+C).
/// Their handler only writes the signal's number to a pipe; this object reads the pipe on the
/// event loop, so that the program can close there as its close box does.
class SessionEndSignals final : public QObject {
    Q_OBJECT
public:
    /// Catches the three signals from now on; call it first thing in main(), before any other
    /// thread starts. The handler runs on a thread of its own: the calling thread, and every
    /// thread it starts later, has the signals blocked, so that they interrupt no system call
    /// there. A signal that the program was started with ignored (as `nohup` ignores SIGHUP)
    /// stays ignored. The child of every fork() from then on, whichever thread or library forks,
    /// clears its blocked signals and puts back the default action of every signal the program
    /// ignores but was not started with ignored, so that the programs it starts (the emulator,
    /// the desktop's opener) get neither. The pipe is made once and lives as long as the process,
    /// so that a signal coming after every reader is gone is taken in and dropped instead of ending
    /// the process. Calling it again sets the handlers again. False when the pipe cannot be made;
    /// the signals then end the program as they would without this. The toolkit-only form
    /// (VANTRO_QT_ONLY_HOST) catches none and always gives false.
    static bool install();

    /// Reports on this thread's event loop every signal caught since install(), those caught
    /// before this object existed included.
    explicit SessionEndSignals(QObject* parent = nullptr);

signals:
    /// One signal was caught.
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace vantro::host
