#pragma once

#include "common/runtime_error.h"
#include "common/steps.h"
#include "host/dialogs.h"

#include <QString>

namespace vantro::host {

/// The prompt of the unexpected-error box for `errorNumber`; it names the contact address.
QString UnexpectedErrorPrompt(int errorNumber);

/// The prompt of the Abort/Retry/Ignore box for a ROM folder that exists but cannot be read.
/// `error` is the listing's error, whose description names the folder and the system's reason.
QString RomFolderUnreadablePrompt(const RuntimeError& error);

/// Shows the unexpected-error box for `error` (Retry and Cancel, error icon, title "Error!")
/// and gives the button pressed: BoxResult::Retry or BoxResult::Cancel.
int ShowUnexpectedError(Dialogs& dialogs, const RuntimeError& error);

/// Shows the unexpected-error box for `error` and gives what the routine does next: Retry
/// performs the step again, Cancel ends the program at once, and a box closed by the end of the
/// session, with no answer, leaves the routine so that the normal shutdown follows.
Recovery UnexpectedErrorRecovery(Dialogs& dialogs, const RuntimeError& error);

} // namespace vantro::host
