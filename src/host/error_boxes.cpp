/*
 * Builds the prompts of the unexpected-error and unreadable-ROM-folder boxes, and turns the
 * unexpected-error box's answer into a Recovery for the routine that met the error.
 */
#include "host/error_boxes.h"

#include "common/app_identity.h"

namespace vantro::host {

QString UnexpectedErrorPrompt(int errorNumber) {
    // The wording (its spelling included) is what users of the program have always seen.
    return QStringLiteral("An unexpected error (#") + QString::number(errorNumber) +
           QStringLiteral(") has accured! It is recommended that you quit Vantro and contact the "
                          "author: ") +
           ContactAddress + QStringLiteral("\r\n\r\n") +
           QStringLiteral(
               "Press Retry to attempt to continue as normal or Cancel to quit Vantro now.");
}

QString RomFolderUnreadablePrompt(const RuntimeError& error) {
    // The error's description goes in parentheses inside the sentence.
    return QStringLiteral("The ROM folder can not be read (") + error.description() +
           QStringLiteral(")! Make it readable, or insert the media that holds it, and press "
                          "Retry. Ignore goes on without it.");
}

int ShowUnexpectedError(Dialogs& dialogs, const RuntimeError& error) {
    return dialogs.messageBox(UnexpectedErrorPrompt(error.number()), BoxStyle::RetryCancel,
                              QStringLiteral("Error!"));
}

// Retry retries and Cancel ends; every other answer, NoAnswer from a box closed with the session
// included, leaves the routine.
Recovery UnexpectedErrorRecovery(Dialogs& dialogs, const RuntimeError& error) {
    switch (ShowUnexpectedError(dialogs, error)) {
    case BoxResult::Retry:
        return Recovery::Retry;
    case BoxResult::Cancel:
        return Recovery::End;
    default:
        return Recovery::Leave;
    }
}

} // namespace vantro::host
