#pragma once

#include "host/dialogs.h"

namespace vantro {

/// The boxes of the window toolkit, owned by the active window.
class QtDialogs final : public host::Dialogs {
public:
    int messageBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    /// Opens at the folder chosen last, else at the current folder. The path it gives carries
    /// names that are not valid UTF-8 losslessly (see host/file_names.h).
    std::optional<QString> browseForFolder(const QString& title) override;

private:
    QString m_lastFolder; ///< the folder chosen last, empty before the first choice
};

} // namespace vantro
