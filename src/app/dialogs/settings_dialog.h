#pragma once

#include "host/host.h"
#include "settings/app_settings.h"

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vantro {

/// The settings dialog: edits every field of the settings record but the window geometry and
/// ShowStatusBar. Save stores the fields and saves them (store, and the configuration file when
/// ticked), then accepts; Cancel, Escape and the close box reject and change nothing.
/// Every control's objectName equals its member name (the arrays as "optFilenamePlace0",
/// "cmdChooseFolder2" and so on), so tests and tools find them with findChild.
class frmSettings final : public QDialog {
    Q_OBJECT

public:
    /// Builds the dialog and fills it from `settings` (the set-up). `settings` is written only by
    /// Save; `startFolder` is where the configuration file goes; `host` gives the folder browser,
    /// the store and the warning boxes.
    frmSettings(AppSettings& settings, const QString& startFolder, host::Host& host,
                QWidget* parent = nullptr);

private:
    void cmdChooseFolder_Click(int index);
    void cmdSave_Click();

    AppSettings& m_settings;
    QString m_startFolder;
    host::Host& m_host;

    QLabel* Label1;
    QLineEdit* txtEmuExe;
    QLabel* Label2;
    QLineEdit* txtEmuParams;
    QLabel* Label5;
    QLineEdit* txtFilePattern;
    std::array<QRadioButton*, 2> optFilenamePlace;
    QLabel* Label3;
    QLineEdit* txtRomFolder;
    QLabel* Label4;
    QLineEdit* txtSnapshotFolder;
    QLabel* Label6;
    QLineEdit* txtStartupFolder;
    std::array<QPushButton*, 3> cmdChooseFolder;
    QCheckBox* chkSaveToFile;
    QCheckBox* UseCustomListBox;
    QPushButton* cmdCancel;
    QPushButton* cmdSave;
};

} // namespace vantro
