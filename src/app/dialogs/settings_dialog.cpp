#include "app/dialogs/settings_dialog.h"

#include "app/base/twips.h"
#include "app/dialogs/dialog_frame.h"
#include "common/text.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionFrame>

namespace vantro {

namespace {

/// The title of the folder browser that the three "..." buttons open.
const QString FolderBrowserTitle = QStringLiteral("Please select a folder:");

/// A label at (left, top) in twips; FitDialogFont gives it the size of its text.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(ToPixels(left), ToPixels(top));
    return label;
}

/// Gives `control` a tooltip, which screen readers read as its description.
void setTip(QWidget* control, const QString& tip) {
    control->setToolTip(tip);
    control->setAccessibleDescription(tip);
}

/// A text box drawn as the desktop draws one that cannot be typed into: on the window's colour
/// rather than on the white (base colour) of a box that takes typing. Its text can still be
/// selected and copied, and it still takes the focus, so that the keyboard and screen readers
/// reach the whole path; it shows no text cursor.
class ReadOnlyBox final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void initStyleOption(QStyleOptionFrame* option) const override {
        QLineEdit::initStyleOption(option);
        option->palette.setBrush(QPalette::Base, option->palette.brush(QPalette::Window));
    }
};

/// A text box at the given place and size in twips, tied to its label: the label's mnemonic
/// moves to it, and screen readers read the label's text as its name (a text box shows a value,
/// not what it is).
template <typename Box = QLineEdit>
Box* makeTextBox(QWidget* parent, const QString& name, QLabel* label, QRect twips) {
    auto* box = new Box(parent);
    box->setObjectName(name);
    box->setGeometry(PixelRect(twips.x(), twips.y(), twips.width(), twips.height()));
    label->setBuddy(box);
    return box;
}

/// A read-only folder box whose tooltip always shows its whole text, which is often longer than
/// the box.
QLineEdit* makeFolderBox(QWidget* parent, const QString& name, QLabel* label, int top) {
    QLineEdit* box = makeTextBox<ReadOnlyBox>(parent, name, label, {1560, top, 2175, 285});
    box->setReadOnly(true);
    QObject::connect(box, &QLineEdit::textChanged, box,
                     [box](const QString& text) { setTip(box, text); });
    return box;
}

/// Puts `text` into `box` showing its start, as a long path would otherwise show only its end.
void showText(QLineEdit* box, const QString& text) {
    box->setText(text);
    box->setCursorPosition(0);
}

template <typename Button>
Button* makeButton(QWidget* parent, const QString& name, const QString& text, QRect twips) {
    auto* button = new Button(text, parent);
    button->setObjectName(name);
    button->setGeometry(PixelRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return button;
}

} // namespace

frmSettings::frmSettings(AppSettings& settings, const QString& startFolder, host::Host& host,
                         QWidget* parent)
    : QDialog(parent), m_settings(settings), m_startFolder(startFolder), m_host(host) {
    setObjectName(QStringLiteral("frmSettings"));
    MakeFixedDialog(*this, QStringLiteral("Settings"), 4380, 5250);

    // The controls are made top to bottom, so the Tab key also goes top to bottom. Each label's
    // Alt letter takes the focus to its box.
    Label1 = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("&Launch Using:"), 240, 240);
    txtEmuExe = makeTextBox(this, QStringLiteral("txtEmuExe"), Label1, {1320, 240, 2775, 285});
    Label2 = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("&Parameters:"), 240, 600);
    txtEmuParams =
        makeTextBox(this, QStringLiteral("txtEmuParams"), Label2, {1320, 600, 2775, 285});
    Label5 = makeLabel(this, QStringLiteral("Label5"), QStringLiteral("File Pa&ttern:"), 240, 960);
    txtFilePattern =
        makeTextBox(this, QStringLiteral("txtFilePattern"), Label5, {1320, 960, 2775, 285});
    setTip(
        txtFilePattern,
        QStringLiteral("Do Not modify this unless your ROMs do not use the standard extensions!"));

    optFilenamePlace[0] = makeButton<QRadioButton>(
        this, QStringLiteral("optFilenamePlace0"),
        QStringLiteral("Place filename before parameters."), {240, 1560, 3495, 255});
    optFilenamePlace[1] = makeButton<QRadioButton>(
        this, QStringLiteral("optFilenamePlace1"),
        QStringLiteral("Place filename after parameters."), {240, 1920, 3495, 255});
    optFilenamePlace[0]->setChecked(true); // as designed; the set-up may choose the other

    // The three folder rows, 360 twips apart: label, read-only box and "..." button. The
    // button's text does not say what it does, so screen readers get "Choose" and its row's
    // label; its tooltip names the folder (`what`).
    const auto addFolderRow = [this](int index, QLabel*& label, const QString& labelName,
                                     const QString& caption, QLineEdit*& box,
                                     const QString& boxName, const QString& what) {
        const int top = 2520 + 360 * index;
        label = makeLabel(this, labelName, caption, 240, top);
        box = makeFolderBox(this, boxName, label, top);
        QPushButton* choose =
            makeButton<QPushButton>(this, QStringLiteral("cmdChooseFolder%1").arg(index),
                                    QStringLiteral("..."), {3840, top, 285, 285});
        QString rowName = caption;
        rowName.remove(u'&').chop(1); // without the mnemonic and the colon
        choose->setAccessibleName(QStringLiteral("Choose ") + rowName);
        setTip(choose, QStringLiteral("Choose the %1").arg(what));
        connect(choose, &QPushButton::clicked, this,
                [this, index] { cmdChooseFolder_Click(index); });
        cmdChooseFolder[static_cast<std::size_t>(index)] = choose;
    };
    addFolderRow(0, Label3, QStringLiteral("Label3"), QStringLiteral("&File Folder:"), txtRomFolder,
                 QStringLiteral("txtRomFolder"), QStringLiteral("ROM folder"));
    addFolderRow(1, Label4, QStringLiteral("Label4"), QStringLiteral("S&napshot Folder:"),
                 txtSnapshotFolder, QStringLiteral("txtSnapshotFolder"),
                 QStringLiteral("snapshot folder"));
    addFolderRow(2, Label6, QStringLiteral("Label6"), QStringLiteral("Start&up Folder:"),
                 txtStartupFolder, QStringLiteral("txtStartupFolder"),
                 QStringLiteral("startup folder"));

    chkSaveToFile = makeButton<QCheckBox>(this, QStringLiteral("chkSaveToFile"),
                                          QStringLiteral("Save settings to a file (vantro.ini)"),
                                          {240, 3840, 3015, 255});
    setTip(chkSaveToFile,
           QStringLiteral("Check this only if you will be using Vantro for multiple emulators."));
    UseCustomListBox =
        makeButton<QCheckBox>(this, QStringLiteral("UseCustomListBox"),
                              QStringLiteral("Use Custom ListBox"), {240, 4200, 3015, 255});
    setTip(UseCustomListBox,
           QStringLiteral("Check this if the emulator doesn't have internal ZIP support."));

    cmdCancel = makeButton<QPushButton>(this, QStringLiteral("cmdCancel"),
                                        QStringLiteral("&Cancel"), {1680, 4680, 1095, 375});
    cmdSave = makeButton<QPushButton>(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"),
                                      {3000, 4680, 1095, 375});
    cmdSave->setDefault(true); // Enter in any box saves; Escape rejects through QDialog
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdSave, &QPushButton::clicked, this, &frmSettings::cmdSave_Click);

    FitDialogFont(*this);

    // Set-up: the record's values into the controls.
    showText(txtEmuExe, settings.EmuExe);
    showText(txtEmuParams, settings.EmuParams);
    showText(txtFilePattern, settings.FilePattern);
    showText(txtRomFolder, settings.RomFolder);
    showText(txtSnapshotFolder, settings.SnapshotFolder);
    showText(txtStartupFolder, settings.StartupFolder);
    chkSaveToFile->setChecked(settings.SaveToFile);
    UseCustomListBox->setChecked(settings.UseCustomListBox);
    if (settings.RomFilenamePos == 0 || settings.RomFilenamePos == 1)
        optFilenamePlace[static_cast<std::size_t>(settings.RomFilenamePos)]->setChecked(true);
}

void frmSettings::cmdChooseFolder_Click(int index) {
    QLineEdit* const boxes[] = {txtRomFolder, txtSnapshotFolder, txtStartupFolder};
    // The browser opens at the folder in the box, else at the start folder.
    const QString inBox = boxes[index]->text();
    const std::optional<QString> chosen = m_host.dialogs.browseForFolder(
        FolderBrowserTitle, inBox.trimmed().isEmpty() ? m_startFolder : inBox);
    if (!chosen)
        return;
    const QString path = StripNull(*chosen);
    if (path.isEmpty())
        return; // the choice has no file-system path
    // Always one separator appended: the root "/" gives "//", as the program always did.
    showText(boxes[index], path + PathSeparator);
}

void frmSettings::cmdSave_Click() {
    m_settings.EmuExe = TrimSpaces(txtEmuExe->text());
    m_settings.EmuParams = TrimSpaces(txtEmuParams->text());
    m_settings.FilePattern = TrimSpaces(txtFilePattern->text());
    m_settings.RomFolder = txtRomFolder->text();
    m_settings.SnapshotFolder = txtSnapshotFolder->text();
    m_settings.StartupFolder = txtStartupFolder->text();
    m_settings.SaveToFile = chkSaveToFile->isChecked();
    m_settings.UseCustomListBox = UseCustomListBox->isChecked();
    m_settings.RomFilenamePos = optFilenamePlace[0]->isChecked() ? 0 : 1;
    SaveSettings(m_settings, m_startFolder, m_host);
    accept();
}

} // namespace vantro
