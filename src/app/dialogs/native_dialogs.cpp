#include "app/dialogs/native_dialogs.h"

#include "app/base/session_end_mark.h"

#include "common/app_identity.h"
#include "host/file_names.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#ifdef Q_OS_WIN
#include <QFileDialog>
#else
#include "app/dialogs/folder_browser.h"
#endif

namespace vantro {

namespace {

/// The objectName of the program's main window.
const QString MainWindowName = QStringLiteral("frmVantro");

/// The window a box belongs to, so that it opens centred on it: the open dialog, else the main
/// window. Right after another box has closed the active window is still none (the main window
/// is activated again a little later), and a box owned by none opens in the middle of the screen.
QWidget* owner() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == MainWindowName && window->isVisible())
            return window;
    return QApplication::activeWindow();
}

/// Message texts use CR LF between lines; the toolkit wants LF.
QString displayText(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

NativeDialogs::NativeDialogs() : m_files(m_ownFiles) {}

NativeDialogs::NativeDialogs(host::FileSystem& files) : m_files(files) {}

int NativeDialogs::messageBox(const QString& prompt, int style, const QString& title) {
    const OpenBox open(*this);
    QMessageBox box(owner());
    box.setWindowTitle(title.isEmpty() ? AppTitle : title);
    box.setText(displayText(prompt));
    box.setTextFormat(Qt::PlainText);
    switch (style) {
    case host::BoxStyle::AbortRetryIgnore:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
        box.setDefaultButton(QMessageBox::Abort);
        // Without this Qt would make Abort the escape button, so that Escape or the close box
        // would end the program; both count as the safe choice instead.
        box.setEscapeButton(QMessageBox::Ignore);
        break;
    case host::BoxStyle::RetryCancel:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Retry);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case host::BoxStyle::OkCancelQuestion:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel); // Enter alone changes nothing
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case host::BoxStyle::OkWarning:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case host::BoxStyle::OkInformation:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    const int pressed = box.exec();
    // The end of the session closes a box as its close box does, but never quits at once for
    // the user: the normal shutdown follows and saves.
    if (ClosedBySessionEnd(box) &&
        (pressed == QMessageBox::Abort || pressed == QMessageBox::Cancel))
        return host::BoxResult::NoAnswer;
    switch (pressed) {
    case QMessageBox::Abort:
        return host::BoxResult::Abort;
    case QMessageBox::Retry:
        return host::BoxResult::Retry;
    case QMessageBox::Ignore:
        return host::BoxResult::Ignore;
    case QMessageBox::Cancel:
        return host::BoxResult::Cancel;
    default:
        // Ok, which is also what Escape and the close box give on the one-button boxes. (On the
        // others they press the escape button set above.)
        return host::BoxResult::Ok;
    }
}

QString NativeDialogs::inputBox(const QString& prompt, const QString& title,
                                const QString& defaultText) {
    const OpenBox open(*this);
    bool ok = false;
    const QString text =
        QInputDialog::getText(owner(), title.isEmpty() ? AppTitle : title, displayText(prompt),
                              QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

std::optional<QString> NativeDialogs::browseForFolder(const QString& title,
                                                      const QString& startFolder) {
    const OpenBox open(*this);
#ifdef Q_OS_WIN
    // File names there are UTF-16, which a QString keeps exactly.
    const QString folder = QFileDialog::getExistingDirectory(
        owner(), title, startFolder.isEmpty() ? m_lastFolder : startFolder,
        QFileDialog::ShowDirsOnly);
#else
    const QString folder =
        BrowseFolders(m_files, title, startFolder, m_lastFolder, m_showHidden, owner());
#endif
    if (folder.isEmpty())
        return std::nullopt;
    m_lastFolder = folder;
    return folder;
}

} // namespace vantro
