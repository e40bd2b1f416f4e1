#include "app/startup.h"

#include "app/main_window.h"
#include "common/runtime_error.h"
#include "common/text.h"

namespace vantro {

QString StartFolderFrom(const QString& currentFolder) {
    return currentFolder + PathSeparator;
}

std::unique_ptr<frmVantro> Main(ProgramState& state, host::Host& host) {
    state.startFolder = StartFolderFrom(host.files.currentFolder());
    LoadSettings(state.settings, state.startFolder, host);
    auto window = std::make_unique<frmVantro>(state, host);
    window->show();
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
    // A minimized or maximized window keeps the geometry the settings hold: its start-up one.
    if (!window.isMinimized() && !window.isMaximized()) {
        const QRect geometry = window.outerGeometryTwips();
        // Where the platform does not say where the window is, its start-up place stays.
        if (window.knowsItsPosition()) {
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
