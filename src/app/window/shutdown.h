#pragma once

#include "app/base/program_state.h"
#include "host/host.h"

namespace vantro {

class frmVantro;

/// The orderly way out, run when the main window closes: the start folder becomes current
/// again, the window's geometry (its start-up one when it is minimized or maximized) goes into
/// the settings, the settings are saved and, in the title view, so are the titles.
void Shutdown(ProgramState& state, host::Host& host, frmVantro& window);

} // namespace vantro
