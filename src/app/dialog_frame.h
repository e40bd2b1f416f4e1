#pragma once

#include "app/twips.h"

#include <QDialog>
#include <QString>

namespace vantro {

/// Gives a dialog its caption, a fixed single border with only a close box (no minimize,
/// maximize or context help button) and a fixed size. The size given in twips is used for the
/// client area: the window manager's frame comes on top, so no control placed inside the given
/// size can be clipped by the title bar or the borders.
inline void MakeFixedDialog(QDialog& dialog, const QString& caption, int widthTwips,
                            int heightTwips) {
    dialog.setWindowTitle(caption);
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    dialog.setFixedSize(ToPixels(widthTwips), ToPixels(heightTwips));
}

} // namespace vantro
