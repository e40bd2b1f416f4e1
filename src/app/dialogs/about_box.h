#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace vantro {

/// The about box's description, exactly as the program states it: two paragraphs separated by
/// CR LF CR LF. Its label shows the same text with LF line ends, which is what Qt draws.
QString AboutDescription();

/// The about box's contact lines: an ownership notice, an empty line, the contact address and
/// the web address, separated by LF.
QString AboutContactInfo();

/// The about box: the program's icon, title, version, description and contact lines.
/// "&Close", Escape and the close box close it. Every control's objectName equals its member
/// name.
class frmAbout final : public QDialog {
    Q_OBJECT

public:
    /// Builds the box and fills its labels (the set-up).
    explicit frmAbout(QWidget* parent = nullptr);

private:
    QLabel* imgAppIcon;
    QLabel* lblAppTitle;
    QLabel* lblAppVersion;
    QLabel* lblAppDescription;
    QWidget* Line1;
    QWidget* Line2;
    QLabel* lblContactInfo;
    QPushButton* cmdClose;
};

} // namespace vantro
