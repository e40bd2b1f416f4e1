#pragma once

#include "host/host.h"
#include "settings/app_settings.h"
#include "titles/custom_captions.h"

#include <QString>

#include <memory>

namespace vantro {

class frmVantro;

/// What lives for the whole run and every part of the program reads.
struct ProgramState {
    AppSettings settings;
    CustomCaptions captions;
    QString startFolder; ///< the current folder at start-up followed by one separator
};

/// The start folder for a current folder: always one separator appended, so the root "/"
/// gives "//".
QString StartFolderFrom(const QString& currentFolder);

/// The program's start: records the start folder, loads the settings, creates the main window
/// (its set-up runs before it is shown) and shows it. The event loop runs the rest.
std::unique_ptr<frmVantro> Main(ProgramState& state, host::Host& host);

/// The orderly way out, run when the main window closes: the start folder becomes current
/// again, the window's geometry (its start-up one when it is minimized or maximized) goes into
/// the settings, the settings are saved and, in the title view, so are the titles.
void Shutdown(ProgramState& state, host::Host& host, frmVantro& window);

} // namespace vantro
