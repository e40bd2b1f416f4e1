#pragma once

#include "host/dialogs.h"

namespace vantro {

/// The boxes of the window toolkit, owned by the open dialog, else by the main window.
class NativeDialogs final : public host::Dialogs {
public:
    int messageBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    /// Opens at `startFolder` (relative to the current folder; a missing one at its nearest
    /// existing parent), else at the folder chosen last, else at the current folder, and offers
    /// the home folder and `startFolder` as places. The path it gives carries names that are not
    /// valid UTF-8 losslessly (see host/file_names.h).
    std::optional<QString> browseForFolder(const QString& title,
                                           const QString& startFolder) override;

private:
    QString m_lastFolder;      ///< the folder chosen last, empty before the first choice
    bool m_showHidden = false; ///< whether the browser shows hidden folders, kept for the run
};

} // namespace vantro
