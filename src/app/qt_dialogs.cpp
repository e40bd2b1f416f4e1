#include "app/qt_dialogs.h"

#include "host/app_identity.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace vantro {

namespace {

QWidget* owner() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

/// Message texts use CR LF between lines; the toolkit wants LF.
QString displayText(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

int QtDialogs::messageBox(const QString& prompt, int style, const QString& title) {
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
    switch (box.exec()) {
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

QString QtDialogs::inputBox(const QString& prompt, const QString& title,
                            const QString& defaultText) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(owner(), title.isEmpty() ? AppTitle : title, displayText(prompt),
                              QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

std::optional<QString> QtDialogs::browseForFolder(const QString& title) {
    const QString folder =
        QFileDialog::getExistingDirectory(owner(), title, QString(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

} // namespace vantro
