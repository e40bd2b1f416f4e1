#pragma once

#include "host/dialogs.h"

namespace vantro {

/// The boxes of the window toolkit, owned by the active window.
class QtDialogs final : public host::Dialogs {
public:
    int messageBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    std::optional<QString> browseForFolder(const QString& title) override;
};

} // namespace vantro
