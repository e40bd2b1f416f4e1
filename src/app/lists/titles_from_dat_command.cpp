#include "app/lists/titles_from_dat_command.h"

#include "app/base/program_state.h"
#include "app/lists/file_list_box.h"
#include "app/lists/rom_list_pane.h"
#include "common/app_identity.h"
#include "identify/rom_identities.h"
#include "titles/titles_from_dat.h"

#include <QProgressDialog>

namespace vantro {

namespace {

/// Shows the check's progress until it is over; false when the user cancelled.
bool WaitForTheCheck(RomIdentities& identities, QWidget& parent) {
    QProgressDialog progress(QStringLiteral("Checking the ROMs against the DATs\u2026"),
                             QStringLiteral("Cancel"), 0, 0, &parent);
    progress.setObjectName(QStringLiteral("dlgCheckingRoms"));
    progress.setWindowTitle(AppTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    const auto show = [&] {
        progress.setMaximum(identities.toKnowCount());
        progress.setValue(std::min(identities.knownCount(), identities.toKnowCount()));
    };
    QObject::connect(&identities, &RomIdentities::progressed, &progress, show);
    // A new listing restarts the check: the dialog waits for the check of the list shown.
    QObject::connect(&identities, &RomIdentities::finished, &progress, [&] {
        if (!identities.isChecking())
            progress.accept();
    });
    // The dialog's first value takes the events waiting: the check may end there.
    show();
    if (!identities.isChecking())
        return true;
    return progress.exec() == QDialog::Accepted && !progress.wasCanceled();
}

} // namespace

void NameTitlesFromDatCommand(RomListPane& pane, ProgramState& state, host::Host& host,
                              QWidget& parent) {
    RomIdentities& identities = pane.identities();
    // The names come from the check of the folder shown, started now if none was.
    const QString folder = pane.flbRomFiles->folder();
    if (!identities.isChecking() && identities.folder() != folder)
        pane.startIdentifying();
    if (identities.isChecking() && !WaitForTheCheck(identities, parent))
        return;
    if (!identities.hasDats()) {
        host.dialogs.messageBox(QStringLiteral("No DAT was found. Put DAT files in ") +
                                    state.identityPlaces.datFolder +
                                    QStringLiteral(" or in the ROM folder."),
                                host::BoxStyle::OkInformation, AppTitle);
        return;
    }
    const int named = NameTitlesFromDat(
        state.captions,
        [&](const QString& fileName) -> std::optional<QString> {
            const std::optional<RomIdentity> identity = identities.find(folder, fileName);
            if (!identity || !identity->identification ||
                identity->identification->verdict != Identification::Verdict::Verified)
                return std::nullopt;
            return identity->identification->game;
        },
        host);
    if (named > 0)
        pane.FillTitleList();
    host.dialogs.messageBox(TitlesNamedText(named), host::BoxStyle::OkInformation, AppTitle);
}

} // namespace vantro
