#include "app/run/start_up.h"

#include "app/history/play_history_menus.h"
#include "app/run/start_up_speed_ups.h"
#include "app/window/main_window.h"
#include "common/runtime_error.h"
#include "common/text.h"
#include "host/file_names.h"

#include <QDir>
#include <QTimer>

namespace vantro {

namespace {

/// The user's home folder as the system names it, or nothing when it does not say.
QString systemHomeFolder() {
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(QDir::homePath());
#else
    return host::DecodeFileName(qgetenv("HOME")); // its exact bytes, whatever they are
#endif
}

/// The current folder. A program started from a folder that has since been removed has none:
/// then the home folder, else the root, is made current and is the one.
QString startingFolder(host::FileSystem& files) {
    try {
        return files.currentFolder();
    } catch (const RuntimeError&) {
    }
    QString root = QDir::toNativeSeparators(QDir::rootPath());
    for (const QString& folder : {systemHomeFolder(), root}) {
        if (folder.isEmpty())
            continue;
        try {
            files.changeDrive(folder);
            files.changeFolder(folder);
            return files.currentFolder();
        } catch (const RuntimeError&) {
        }
    }
    return root;
}

} // namespace

QString StartFolderFrom(const QString& currentFolder) {
    return currentFolder + PathSeparator;
}

std::unique_ptr<frmVantro> Main(ProgramState& state, host::Host& host,
                                std::unique_ptr<host::FolderWatch> folderWatch,
                                std::unique_ptr<host::FolderWatch> datFolderWatch) {
    state.startFolder = StartFolderFrom(startingFolder(host.files));
    LoadSettings(state.settings, state.startFolder, host);
    // Which game each ROM is and the play history: the program's, shared by the window's parts.
    MakeGameServices(state, host);
    // The folder watch comes before the set-up's listing, so that no change after it is missed.
    auto window = std::make_unique<frmVantro>(state, host, std::move(folderWatch));
    window->watchSnapshots(MakeRealFolderWatch());
    StartUpSpeedUps::showWithIconSentOnce(*window);
    if (datFolderWatch)
        window->romList->watchDatFolder(std::move(datFolderWatch));
    // Which game each ROM is: the DATs and the ROMs are read on worker threads, once the window
    // has been drawn.
    QTimer::singleShot(IdentifyAfterShowMs, window.get(),
                       [shown = window.get()] { shown->romList->startIdentifying(); });
    QTimer::singleShot(IdentifyAfterShowMs, window.get(),
                       [shown = window.get()] { shown->playHistory->openHistory(); });
    return window;
}

} // namespace vantro
