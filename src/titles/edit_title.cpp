#include "titles/edit_title.h"

#include "common/app_identity.h"
#include "common/runtime_error.h"
#include "common/text.h"
#include "host/file_names.h"

namespace vantro {

std::optional<QString> EditTitle(CustomCaptions& captions,
                                 const std::optional<QString>& chosenTitle, host::Host& host) {
    if (!chosenTitle) {
        host.dialogs.messageBox(QStringLiteral("Please click a file and try again!"),
                                host::BoxStyle::Ok, AppTitle);
        return std::nullopt;
    }

    const int index = CustomCaptions_SearchIndex(captions, u"title", *chosenTitle);
    if (index < 0)
        return std::nullopt;
    // The chosen ROM by its exact name: the box runs an event loop, and the table may follow the
    // folder meanwhile, so the entry is found again by this name once the box has closed.
    const QString fileName = captions[static_cast<std::size_t>(index)].FileName;

    const QString newTitle = TrimSpaces(host.dialogs.inputBox(
        QStringLiteral("Enter new title for: ") + host::DisplayFileName(fileName),
        QStringLiteral("Edit Title"), captions[static_cast<std::size_t>(index)].Caption));
    if (newTitle.isEmpty() || newTitle == *chosenTitle)
        return std::nullopt;

    // The ROM left the table while the box was open: nothing is written for another ROM.
    const int now = IndexOfFileName(captions, fileName);
    if (now < 0)
        return std::nullopt;
    CaptionEntry& entry = captions[static_cast<std::size_t>(now)];

    // The title check includes the entry itself, so a change of letter case only is refused.
    if (CaptionExists(captions, newTitle)) {
        host.dialogs.messageBox(QStringLiteral("Cannot rename, the caption already exists!"),
                                host::BoxStyle::Ok, AppTitle);
        return std::nullopt;
    }

    entry.Caption = newTitle;
    // Written at once, so that a reload of the table before the shutdown keeps the user's work.
    try {
        host.store.write(CustomCaptionsSection, entry.FileName, entry.Caption);
        host.store.commit();
    } catch (const RuntimeError& error) {
        WarnTitlesNotSaved(host, error);
    }
    return newTitle;
}

} // namespace vantro
