#include "app/window/shutdown.h"

#include "app/window/main_window.h"
#include "common/runtime_error.h"

namespace vantro {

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
