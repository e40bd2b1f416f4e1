#include "app/startup.h"

#include "app/main_window.h"
#include "common/runtime_error.h"
#include "common/text.h"
#include "host/file_names.h"
#include "host/native_folder_watch.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>

namespace vantro {

namespace {

/// The user's home folder as the system names it, or nothing when it does not say.
QString homeFolder() {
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
    for (const QString& folder : {homeFolder(), root}) {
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

std::unique_ptr<frmVantro> Main(ProgramState& state, host::Host& host) {
    state.startFolder = StartFolderFrom(startingFolder(host.files));
    LoadSettings(state.settings, state.startFolder, host);
    // The folder watch comes before the set-up's listing, so that no change after it is missed.
    auto window =
        std::make_unique<frmVantro>(state, host, std::make_unique<host::NativeFolderWatch>());
    // A new window's icon goes to the window system twice when the application has one: once
    // as the application's, when the native window is made, then again as the window's own.
    // Made while the application has none, the main window sends its own icon (the same
    // pictures) once, before it is mapped.
    const QIcon programIcon = QGuiApplication::windowIcon();
    QGuiApplication::setWindowIcon(QIcon());
    window->show();
    QGuiApplication::setWindowIcon(programIcon);
    return window;
}

void Shutdown(ProgramState& state, host::Host& host, frmVantro& window) {
    try {
        host.files.changeDrive(state.startFolder);
        host.files.changeFolder(state.startFolder);
    } catch (const RuntimeError&) {
        // A start folder that went away must not keep the settings and titles from being saved.
    }
    AppSettings& s = state.settings;
    // A minimized or maximized window keeps the geometry the settings hold: its start-up one;
    // so does a window that the window manager has not yet put where it was asked to be.
    const WindowPlacement& placement = window.placement();
    if (!window.isMinimized() && !window.isMaximized() && !placement.isBeingPlaced()) {
        const QRect geometry = placement.outerGeometryTwips();
        // Where the platform does not say where the window is, its start-up place stays.
        if (WindowPlacement::platformReportsPosition()) {
            s.FormLeft = geometry.left();
            s.FormTop = geometry.top();
        }
        s.FormWidth = geometry.width();
        s.FormHeight = geometry.height();
    }
    // The titles go out with the settings in one commit: the store is written whole or not at
    // all, and a store that cannot be written gives one warning, not two.
    if (s.UseCustomListBox)
        WriteCustomCaptions(state.captions, host.store);
    SaveSettings(s, state.startFolder, host);
}

} // namespace vantro
