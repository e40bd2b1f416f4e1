// The settings dialog and the about box: set-up, Save and Cancel, the folder buttons, the about
// box's texts and icon, the window frame and the layout of both.
#include "app/base/app_icon.h"
#include "app/dialogs/about_box.h"
#include "app/dialogs/dialog_frame.h"
#include "app/dialogs/settings_dialog.h"
#include "common/app_identity.h"
#include "host/file_names.h"
#include "support/sample_settings.h"
#include "support/scripted_host.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

// Putting this printer in Qt's namespace lets googletest find it by argument-dependent lookup, so
// a failed comparison of two QString values prints each as quoted text instead of as raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace vantro {
// Found the same way for AppSettings, so a failed EXPECT_EQ on two records prints every field.
// Each chained arg() fills the lowest markers still left: the first call takes %1 to %3, the int
// takes %4, the next three strings take %5 to %7, and the last three values take %8 to %10.
void PrintTo(const AppSettings& s, std::ostream* out) {
    *out << QStringLiteral("{%1 | %2 | %3 | pos %4 | %5 | %6 | %7 | file %8 | bar %9 | titles %10}")
                .arg(s.EmuExe, s.EmuParams, s.FilePattern)
                .arg(s.RomFilenamePos)
                .arg(s.RomFolder, s.SnapshotFolder, s.StartupFolder)
                .arg(s.SaveToFile)
                .arg(s.ShowStatusBar)
                .arg(s.UseCustomListBox)
                .toStdString()
         << " geometry " << s.FormLeft << ',' << s.FormTop << ',' << s.FormWidth << ','
         << s.FormHeight;
}
} // namespace vantro

using namespace vantro;
using vantro::testing::BoxCall;
using vantro::testing::DiskHost;
using vantro::testing::SampleSettings;

namespace {

/// The control `name` of `parent`; a missing one fails the test (gtest reports the exception).
template <typename T> T* child(const QWidget& parent, const char* name) {
    // findChild searches every descendant by object name and type, so a control that has the right
    // name but another type counts as missing too.
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no control named ") + name);
    return found;
}

/// What a screen reader gets for `widget`: its accessible name, description and so on.
QString accessibleText(QWidget* widget, QAccessible::Text which) {
    // Some widgets have no accessibility interface. Throwing here turns that case into a reported
    // test failure instead of a null dereference.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (face == nullptr)
        throw std::runtime_error("no accessible interface for " +
                                 widget->objectName().toStdString());
    return face->text(which);
}

// The text of the QLineEdit named `name`. A missing box throws through child().
QString boxText(const QWidget& parent, const char* name) {
    return child<QLineEdit>(parent, name)->text();
}

/// A record in which every field the dialog shows differs from the defaults.
AppSettings sample() {
    // The fields set here are read back by value in the tests below. FormLeft is a geometry field
    // that the dialog never shows; changing it means a Save that overwrote geometry would make the
    // record differ from sample().
    return SampleSettings([](AppSettings& s) {
        s.EmuExe = QStringLiteral("/opt/My Emus/nes emu");
        s.EmuParams = QStringLiteral("-f --scale 2");
        s.FilePattern = QStringLiteral("*.nes;*.unf");
        s.StartupFolder = QStringLiteral("/tmp/emu/");
        s.FormLeft = 77;
    });
}

/// A settings dialog over a fake host, with a fresh temporary start folder.
class SettingsDialog : public ::testing::Test {
protected:
    // Records the store's writes and commits, and the boxes the dialog asks for, each answered
    // from a script the test sets up beforehand.
    DiskHost fake;
    // Each fixture gets its own folder, so a settings file that one test writes is never seen by
    // another.
    QTemporaryDir startDir;
    // The dialog edits this record in place, but only when it is saved. The tests read it back
    // after closing the dialog.
    AppSettings settings = sample();
    // Held here so that open() can replace it. Each call to open() destroys the previous dialog
    // before the new one is shown.
    std::unique_ptr<frmSettings> dialog;

    // The trailing '/' matters: the folder browser is expected to open at exactly this text when a
    // folder box is empty.
    QString startFolder() const { return startDir.path() + u'/'; }
    // The place where a Save with "Save settings to a file" ticked is expected to write the file.
    QString configFile() const { return startFolder() + QStringLiteral("Vantro.ini"); }

    frmSettings& open() {
        dialog = std::make_unique<frmSettings>(settings, startFolder(), fake.host);
        dialog->show(); // Enter, Escape and the close box act on a shown dialog only
        return *dialog;
    }
};

} // namespace

// Each box starts out holding its field's text. The three folder boxes cannot be typed into, and
// their tooltip equals their text.
TEST_F(SettingsDialog, SetUpFillsEveryControlFromTheSettings) {
    const frmSettings& d = open();
    EXPECT_EQ(boxText(d, "txtEmuExe"), settings.EmuExe);
    EXPECT_EQ(boxText(d, "txtEmuParams"), settings.EmuParams);
    EXPECT_EQ(boxText(d, "txtFilePattern"), settings.FilePattern);
    EXPECT_EQ(boxText(d, "txtRomFolder"), settings.RomFolder);
    EXPECT_EQ(boxText(d, "txtSnapshotFolder"), settings.SnapshotFolder);
    EXPECT_EQ(boxText(d, "txtStartupFolder"), settings.StartupFolder);
    for (const char* folderBox : {"txtRomFolder", "txtSnapshotFolder", "txtStartupFolder"}) {
        EXPECT_TRUE(child<QLineEdit>(d, folderBox)->isReadOnly()) << folderBox;
        EXPECT_EQ(child<QLineEdit>(d, folderBox)->toolTip(), boxText(d, folderBox)) << folderBox;
    }
}

// RomFilenamePos 1 checks the second option. Any other value (0, 2 or -1) leaves the first option
// checked, and Save then stores 0. For example, {2, false, false, 0} shows option 0 and stores 0.
TEST_F(SettingsDialog, SetUpChoosesOptionAndTicksAndSaveStoresThem) {
    const struct {
        std::int16_t position;
        bool saveToFile;
        bool useCustomListBox;
        int shownOption; // and the position that Save stores
    } rows[] = {
        {0, false, true, 0},
        {1, true, false, 1},
        {2, false, false, 0}, // any other value leaves the option as designed
        {-1, true, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.position);
        settings.RomFilenamePos = row.position;
        settings.SaveToFile = row.saveToFile;
        settings.UseCustomListBox = row.useCustomListBox;
        frmSettings& d = open();
        EXPECT_EQ(child<QRadioButton>(d, "optFilenamePlace0")->isChecked(), row.shownOption == 0);
        EXPECT_EQ(child<QRadioButton>(d, "optFilenamePlace1")->isChecked(), row.shownOption == 1);
        EXPECT_EQ(child<QCheckBox>(d, "chkSaveToFile")->isChecked(), row.saveToFile);
        EXPECT_EQ(child<QCheckBox>(d, "UseCustomListBox")->isChecked(), row.useCustomListBox);

        // Save copies the checked option and both ticks back into `settings`.
        child<QPushButton>(d, "cmdSave")->click();
        EXPECT_EQ(settings.RomFilenamePos, row.shownOption);
        EXPECT_EQ(settings.SaveToFile, row.saveToFile);
        EXPECT_EQ(settings.UseCustomListBox, row.useCustomListBox);
    }
}

// Runs once with the file option off and once with it on. Both runs must trim the same way and
// commit the store exactly once.
TEST_F(SettingsDialog, SaveTrimsTheTextsKeepsTheFoldersAndSavesEverywhere) {
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile);
        settings = sample();
        // Removes the file left by the previous run, so that the check for its existence reflects
        // this Save only.
        QFile::remove(configFile());
        // A fresh store resets both the commit count and the stored values.
        fake.store = {};
        frmSettings& d = open();
        child<QLineEdit>(d, "txtEmuExe")->setText(QStringLiteral("  /usr/games/my emu  "));
        child<QLineEdit>(d, "txtEmuParams")->setText(QStringLiteral(" -s\t"));
        child<QLineEdit>(d, "txtFilePattern")->setText(QStringLiteral("  *.nes;*.fds "));
        // The folder box keeps its spaces through Save. Only the three typed boxes are trimmed.
        child<QLineEdit>(d, "txtRomFolder")->setText(QStringLiteral(" /roms "));
        child<QLineEdit>(d, "txtSnapshotFolder")->setText(QString());
        child<QRadioButton>(d, "optFilenamePlace0")->click();
        child<QCheckBox>(d, "chkSaveToFile")->setChecked(toFile);
        child<QCheckBox>(d, "UseCustomListBox")->setChecked(false);

        child<QPushButton>(d, "cmdSave")->click();

        AppSettings expected = sample();
        expected.EmuExe = QStringLiteral("/usr/games/my emu");
        expected.EmuParams = QStringLiteral("-s\t"); // only spaces are trimmed
        expected.FilePattern = QStringLiteral("*.nes;*.fds");
        expected.RomFolder = QStringLiteral(" /roms ");
        expected.SnapshotFolder = QString();
        expected.RomFilenamePos = 0;
        expected.SaveToFile = toFile;
        expected.UseCustomListBox = false;
        EXPECT_EQ(settings, expected); // geometry and ShowStatusBar untouched
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.isVisible());

        EXPECT_EQ(fake.store.commits, 1);
        EXPECT_EQ(fake.store.value(SettingsSection, QStringLiteral("EmuExe")),
                  QStringLiteral("/usr/games/my emu"));
        EXPECT_EQ(fake.store.value(SettingsSection, QStringLiteral("RomFolder")),
                  QStringLiteral(" /roms "));
        // Booleans are stored as the words "True" and "False".
        EXPECT_EQ(fake.store.value(SettingsSection, QStringLiteral("SaveToFile")),
                  toFile ? QStringLiteral("True") : QStringLiteral("False"));

        QFile file(configFile());
        ASSERT_EQ(file.exists(), toFile);
        if (toFile) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Each entry in the file is a line holding a dash, the key, padding spaces and the
            // value, ended by CR LF.
            EXPECT_TRUE(file.readAll().contains("\r\n-EmuExe           /usr/games/my emu\r\n"));
        }
        EXPECT_TRUE(fake.dialogs.calls.empty()); // no warning box
    }
}

// Enter saves because cmdSave is the default button. Escape, Cancel and the close box all reject
// the dialog and leave the record as it was.
TEST_F(SettingsDialog, EachWayOfClosingSavesOrDiscards) {
    const struct {
        const char* way;
        std::function<void(frmSettings&)> close;
        bool saves;
    } rows[] = {
        {"Save button", [](frmSettings& d) { child<QPushButton>(d, "cmdSave")->click(); }, true},
        {"Enter in a box",
         [](frmSettings& d) {
             QTest::keyClick(child<QLineEdit>(d, "txtEmuParams"), Qt::Key_Return);
         },
         true},
        {"Cancel button", [](frmSettings& d) { child<QPushButton>(d, "cmdCancel")->click(); },
         false},
        {"Escape",
         [](frmSettings& d) { QTest::keyClick(child<QLineEdit>(d, "txtEmuExe"), Qt::Key_Escape); },
         false},
        {"close box", [](frmSettings& d) { d.close(); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.way);
        settings = sample();
        // With the file option on, the file's existence afterwards shows whether Save ran at all.
        settings.SaveToFile = true;
        const AppSettings before = settings;
        fake.store = {};
        QFile::remove(configFile());
        frmSettings& d = open();
        child<QLineEdit>(d, "txtEmuParams")->setText(QStringLiteral("--edited"));
        child<QCheckBox>(d, "UseCustomListBox")->setChecked(false);

        row.close(d);

        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), row.saves ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(settings.EmuParams, row.saves ? QStringLiteral("--edited") : before.EmuParams);
        // Holds only while sample() has "Use Custom ListBox" ticked: a saved dialog unticks it,
        // and a discarded one leaves it ticked.
        EXPECT_EQ(settings.UseCustomListBox, !row.saves);
        if (!row.saves) {
            EXPECT_EQ(settings, before);
        }
        EXPECT_EQ(fake.store.commits, row.saves ? 1 : 0);
        // The file appears exactly when the dialog was saved.
        EXPECT_EQ(QFile::exists(configFile()), row.saves);
    }
}

// The chosen folder always gets '/' appended, even when it already ends in one, so "/" becomes
// "//". A name holding a NUL is cut at that NUL: the 13 characters of the third row keep only the
// 8 before it, giving "/srv/emu/".
TEST_F(SettingsDialog, ChosenFolderGoesIntoItsBoxWithASeparator) {
    const char* const boxes[] = {"txtRomFolder", "txtSnapshotFolder", "txtStartupFolder"};
    const struct {
        int index;
        QString chosen;
        QString shown;
    } rows[] = {
        {0, QStringLiteral("/home/ann/NES ROMs"), QStringLiteral("/home/ann/NES ROMs/")},
        {1, QStringLiteral("/"), QStringLiteral("//")},
        {2, QString::fromUtf16(u"/srv/emu\0junk", 13),
         QStringLiteral("/srv/emu/")}, // cut at the NUL
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        // The fake's call log survives between runs, so it is cleared to make calls[0] this
        // click's browser.
        fake.dialogs.calls.clear();
        const frmSettings& d = open();
        fake.dialogs.answerFolder(row.chosen);
        // The button's name is built from the row's index: cmdChooseFolder0, 1 or 2.
        child<QPushButton>(d, QStringLiteral("cmdChooseFolder%1").arg(row.index).toLatin1())
            ->click();

        ASSERT_EQ(fake.dialogs.calls.size(), 1u);
        EXPECT_EQ(fake.dialogs.calls[0].kind, BoxCall::Kind::Folder);
        EXPECT_EQ(fake.dialogs.calls[0].title, QStringLiteral("Please select a folder:"));
        // Taken from the record, which the click must not change, so it still holds each box's
        // text from before the choice.
        const QString before[] = {settings.RomFolder, settings.SnapshotFolder,
                                  settings.StartupFolder};
        EXPECT_EQ(fake.dialogs.calls[0].defaultText, before[row.index]); // opens at its folder
        for (int box = 0; box < 3; ++box) {
            const QLineEdit* edit = child<QLineEdit>(d, boxes[box]);
            EXPECT_EQ(edit->text(), box == row.index ? row.shown : before[box]) << boxes[box];
            EXPECT_EQ(edit->toolTip(), edit->text()) << boxes[box];
        }
        EXPECT_EQ(settings, sample()); // only Save writes the record
    }
}

// A box that is empty or holds only spaces opens the browser at the start folder instead. The
// answer is a cancel, so the box keeps its text.
TEST_F(SettingsDialog, BrowserForAnEmptyBoxOpensAtTheStartFolder) {
    for (const QString& inBox : {QString(), QStringLiteral("  ")}) {
        fake.dialogs.calls.clear();
        const frmSettings& d = open();
        child<QLineEdit>(d, "txtSnapshotFolder")->setText(inBox);
        fake.dialogs.answerFolder(std::nullopt);
        child<QPushButton>(d, "cmdChooseFolder1")->click();
        ASSERT_EQ(fake.dialogs.calls.size(), 1u);
        EXPECT_EQ(fake.dialogs.calls[0].defaultText, startFolder());
    }
}

// These bytes are not valid text. Decoding them for the browser and encoding the saved folder
// again must give back the same bytes, with '/' added, which the hex comparison checks byte by
// byte.
TEST_F(SettingsDialog, ChosenFolderWhoseNameIsNotTextReachesTheSettingsExactly) {
    const QByteArray bytes = "/home/ann/caf\xE9 \xFF/ROMs";
    const QString chosen = host::DecodeFileName(bytes);
    frmSettings& d = open();
    fake.dialogs.answerFolder(chosen);
    child<QPushButton>(d, "cmdChooseFolder0")->click();
    child<QPushButton>(d, "cmdSave")->click();
    EXPECT_EQ(host::EncodeFileName(settings.RomFolder).toHex(' '), (bytes + '/').toHex(' '));
    EXPECT_EQ(fake.store.value(SettingsSection, QStringLiteral("RomFolder")), chosen + u'/');
}

// Three answers are tried: a cancel, an empty name, and a name whose first character is a NUL,
// which becomes empty once cut at that NUL. None of them may change any box.
TEST_F(SettingsDialog, CancelledOrEmptyFolderChoiceChangesNothing) {
    const frmSettings& d = open();
    const std::optional<QString> answers[] = {std::nullopt, QString(),
                                              QString::fromUtf16(u"\0/x", 3)};
    for (const auto& answer : answers) {
        for (int index = 0; index < 3; ++index) {
            fake.dialogs.answerFolder(answer);
            child<QPushButton>(d, QStringLiteral("cmdChooseFolder%1").arg(index).toLatin1())
                ->click();
        }
    }
    // Three answers on each of three buttons make nine clicks. Every one of them must have opened
    // a browser and used its answer.
    EXPECT_TRUE(fake.dialogs.allAnswersUsed());
    EXPECT_EQ(boxText(d, "txtRomFolder"), settings.RomFolder);
    EXPECT_EQ(boxText(d, "txtSnapshotFolder"), settings.SnapshotFolder);
    EXPECT_EQ(boxText(d, "txtStartupFolder"), settings.StartupFolder);
}

// Each label's Alt letter takes the focus to its box, as the underlined letter shows.
TEST_F(SettingsDialog, AltLettersOfTheLabelsGoToTheirBoxes) {
    // A local record and a dialog on the stack, independent of the fixture's, with "/tmp/" as its
    // start folder.
    AppSettings settings = sample();
    frmSettings d(settings, QStringLiteral("/tmp/"), fake.host);
    d.show();
    d.activateWindow();
    // Alt shortcuts reach only the active window, so the test waits until the dialog is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    const struct {
        Qt::Key key;
        const char* box;
    } letters[] = {{Qt::Key_L, "txtEmuExe"},         {Qt::Key_P, "txtEmuParams"},
                   {Qt::Key_T, "txtFilePattern"},    {Qt::Key_F, "txtRomFolder"},
                   {Qt::Key_N, "txtSnapshotFolder"}, {Qt::Key_U, "txtStartupFolder"}};
    for (const auto& letter : letters) {
        QTest::keyClick(&d, letter.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(d, letter.box)) << letter.box;
    }
}

TEST_F(SettingsDialog, ControlsHaveTheirCaptionsTooltipsAndNames) {
    const frmSettings& d = open();
    const struct {
        const char* name;
        const char* text;
    } captions[] = {
        {"Label1", "&Launch Using:"},
        {"Label2", "&Parameters:"},
        {"Label5", "File Pa&ttern:"},
        {"Label3", "&File Folder:"},
        {"Label4", "S&napshot Folder:"},
        {"Label6", "Start&up Folder:"},
        {"optFilenamePlace0", "Place filename before parameters."},
        {"optFilenamePlace1", "Place filename after parameters."},
        {"cmdChooseFolder0", "..."},
        {"cmdChooseFolder1", "..."},
        {"cmdChooseFolder2", "..."},
        {"chkSaveToFile", "Save settings to a file (vantro.ini)"},
        {"UseCustomListBox", "Use Custom ListBox"},
        {"cmdCancel", "&Cancel"},
        {"cmdSave", "&Save"},
    };
    for (const auto& c : captions) {
        const QWidget* w = child<QWidget>(d, c.name);
        const auto* label = qobject_cast<const QLabel*>(w);
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        // Every name in the table is either a QLabel or a button, and its caption keeps the '&'
        // that marks the Alt letter.
        EXPECT_EQ(label ? label->text() : button->text(), QString::fromUtf8(c.text)) << c.name;
    }
    EXPECT_EQ(
        child<QLineEdit>(d, "txtFilePattern")->toolTip(),
        QStringLiteral("Do Not modify this unless your ROMs do not use the standard extensions!"));
    EXPECT_EQ(
        child<QCheckBox>(d, "chkSaveToFile")->toolTip(),
        QStringLiteral("Check this only if you will be using Vantro for multiple emulators."));
    EXPECT_EQ(child<QCheckBox>(d, "UseCustomListBox")->toolTip(),
              QStringLiteral("Check this if the emulator doesn't have internal ZIP support."));
    // As the default button, cmdSave is what Enter in any box presses.
    EXPECT_TRUE(child<QPushButton>(d, "cmdSave")->isDefault());

    // Text boxes and the "..." buttons do not say what they are: screen readers still get a
    // name for each, and the three buttons name three different folders.
    QStringList chooserNames;
    for (QWidget* w : d.findChildren<QWidget*>()) {
        const auto* button = qobject_cast<const QPushButton*>(w);
        // A box or a "..." button with no name of its own must still have a nonempty accessible
        // name.
        if (qobject_cast<const QLineEdit*>(w) || (button && button->text() == u"...")) {
            EXPECT_FALSE(accessibleText(w, QAccessible::Name).isEmpty())
                << w->objectName().toStdString();
        }
        if (button && button->text() == u"...")
            chooserNames << accessibleText(w, QAccessible::Name);
    }
    // After duplicates are removed, three names must remain, one for each folder the buttons
    // choose.
    chooserNames.removeDuplicates();
    EXPECT_EQ(chooserNames.size(), 3);
}

// The folder boxes cannot be typed into, and look so: drawn on the window's colour, as the
// desktop draws a read-only box, where the boxes that take typing are drawn on the base colour.
// Their text can still be selected, and their tooltip still shows the whole path.
TEST_F(SettingsDialog, FolderBoxesLookReadOnlyAndShowTheWholePathAsTheirTooltip) {
    // Short texts leave the right side of each box free, so the pixel sampled there shows the
    // background and not the text.
    settings.RomFolder = QStringLiteral("/r/");
    settings.SnapshotFolder = QStringLiteral("/s/");
    settings.StartupFolder = QStringLiteral("/u/");
    settings.EmuExe = QStringLiteral("/e");
    frmSettings& d = open();
    // A point inside the box's frame, right of its short text.
    const auto background = [](QLineEdit* box) {
        // The sampled pixel is 6 pixels in from the right edge, at half the box's height.
        return box->grab().toImage().pixelColor(box->width() - 6, box->height() / 2);
    };
    const QColor window = d.palette().color(QPalette::Window);
    const QColor base = d.palette().color(QPalette::Base);
    // If the palette drew both kinds of box in one colour, the two background checks below would
    // prove nothing.
    ASSERT_NE(window, base);
    EXPECT_EQ(background(child<QLineEdit>(d, "txtEmuExe")), base);
    for (const char* name : {"txtRomFolder", "txtSnapshotFolder", "txtStartupFolder"}) {
        SCOPED_TRACE(name);
        QLineEdit* box = child<QLineEdit>(d, name);
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(background(box), window);
        box->selectAll();
        EXPECT_EQ(box->selectedText(), box->text());
        // The tooltip and the accessible description follow the text set later, not just the text
        // the box started with.
        box->setText(QStringLiteral("/a/long/path/") + QString(200, u'x') + u'/');
        EXPECT_EQ(box->toolTip(), box->text());
        EXPECT_EQ(accessibleText(box, QAccessible::Description), box->text());
    }
}

TEST_F(SettingsDialog, TabGoesThroughEveryControlTopToBottom) {
    const frmSettings& d = open();
    QWidget* const first = child<QWidget>(d, "txtEmuExe");
    QList<QWidget*> chain;
    // Walks the focus chain from txtEmuExe until it wraps back to it. Only direct children of the
    // dialog that take Tab focus are counted. The isEmpty() test lets the walk start at `first`
    // without stopping at once.
    for (QWidget* w = first; chain.isEmpty() || w != first; w = w->nextInFocusChain())
        if (w->parentWidget() == &d && (w->focusPolicy() & Qt::TabFocus))
            chain << w;
    EXPECT_EQ(chain.size(), 15); // 6 boxes, 2 options, 3 "...", 2 check boxes, 2 buttons
    for (qsizetype i = 1; i < chain.size(); ++i) {
        const QPoint a = chain[i - 1]->pos();
        const QPoint b = chain[i]->pos();
        // Tab order must go row by row: a later control is lower, or on the same row and further
        // right.
        EXPECT_TRUE(a.y() < b.y() || (a.y() == b.y() && a.x() < b.x()))
            << chain[i - 1]->objectName().toStdString() << " before "
            << chain[i]->objectName().toStdString();
    }
}

namespace {

/// One control's place and size in twips; a width of 0 means "sizes to its text".
struct Placement {
    // Sizes are divided by 15 to get pixels, that is, 1440 twips an inch at 96 pixels an inch. For
    // example, txtEmuExe at 1320, 240, 2775, 285 becomes 88, 16, 185, 19.
    const char* name;
    int left, top, width, height;
};

// Holds all 21 controls of the settings dialog. The layout test also requires the dialog to have
// exactly this many direct children, so a control added to the dialog needs a row here too.
const Placement SettingsPlacements[] = {
    {"Label1", 240, 240, 0, 0},
    {"txtEmuExe", 1320, 240, 2775, 285},
    {"Label2", 240, 600, 0, 0},
    {"txtEmuParams", 1320, 600, 2775, 285},
    {"Label5", 240, 960, 0, 0},
    {"txtFilePattern", 1320, 960, 2775, 285},
    {"optFilenamePlace0", 240, 1560, 3495, 255},
    {"optFilenamePlace1", 240, 1920, 3495, 255},
    {"Label3", 240, 2520, 0, 0},
    {"txtRomFolder", 1560, 2520, 2175, 285},
    {"cmdChooseFolder0", 3840, 2520, 285, 285},
    {"Label4", 240, 2880, 0, 0},
    {"txtSnapshotFolder", 1560, 2880, 2175, 285},
    {"cmdChooseFolder1", 3840, 2880, 285, 285},
    {"Label6", 240, 3240, 0, 0},
    {"txtStartupFolder", 1560, 3240, 2175, 285},
    {"cmdChooseFolder2", 3840, 3240, 285, 285},
    {"chkSaveToFile", 240, 3840, 3015, 255},
    {"UseCustomListBox", 240, 4200, 3015, 255},
    {"cmdCancel", 1680, 4680, 1095, 375},
    {"cmdSave", 3000, 4680, 1095, 375},
};

// The two lines are 15 twips apart, that is, 1 pixel. The separator test depends on this spacing.
const Placement AboutPlacements[] = {
    {"imgAppIcon", 240, 240, 480, 480},       {"lblAppTitle", 960, 240, 0, 0},
    {"lblAppVersion", 960, 840, 0, 0},        {"lblAppDescription", 960, 1320, 3420, 1155},
    {"Line1", 120, 2520, 4440, 15},           {"Line2", 120, 2535, 4440, 15},
    {"lblContactInfo", 120, 2760, 3015, 855}, {"cmdClose", 3360, 3165, 1215, 375},
};

// `make` builds a fresh dialog for each test. `placements` holds `count` rows.
struct DialogCase {
    const char* caption;
    int widthTwips, heightTwips;
    std::function<std::unique_ptr<QDialog>(DiskHost&, AppSettings&)> make;
    const Placement* placements;
    std::size_t count;
};

// Client sizes in twips: 4380 by 5250 gives a 292 by 350 pixel Settings window, and 4680 by 3645
// gives 312 by 243 pixels for About.
const DialogCase Dialogs[] = {
    {"Settings", 4380, 5250,
     [](DiskHost& fake, AppSettings& s) {
         return std::make_unique<frmSettings>(s, QStringLiteral("/tmp/"), fake.host);
     },
     SettingsPlacements, std::size(SettingsPlacements)},
    {"About Vantro", 4680, 3645,
     [](DiskHost&, AppSettings&) { return std::make_unique<frmAbout>(); }, AboutPlacements,
     std::size(AboutPlacements)},
};

} // namespace

TEST(DialogFrames, FixedSizeWithOnlyACloseBox) {
    for (const DialogCase& c : Dialogs) {
        SCOPED_TRACE(c.caption);
        DiskHost fake;
        AppSettings settings = sample();
        const auto d = c.make(fake, settings);
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.caption));
        // Minimum and maximum are both the designed size, so the window cannot be resized.
        EXPECT_EQ(d->minimumSize(), QSize(c.widthTwips / 15, c.heightTwips / 15));
        EXPECT_EQ(d->maximumSize(), d->minimumSize());
        const Qt::WindowFlags flags = d->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(flags & Qt::MSWindowsFixedSizeDialogHint);
        // Only the close box is offered: no minimize, maximize or help button.
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                              Qt::WindowContextHelpButtonHint));
    }
}

TEST(DialogLayout, ControlsSitWhereDesignedInsideTheWindowWithoutOverlap) {
    for (const DialogCase& c : Dialogs) {
        SCOPED_TRACE(c.caption);
        DiskHost fake;
        AppSettings settings = sample();
        const auto d = c.make(fake, settings);
        d->show();
        // Only direct children are looked at, so the count check fails on any control that has no
        // placement row.
        const QList<QWidget*> controls = d->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        EXPECT_EQ(static_cast<std::size_t>(controls.size()), c.count);
        for (std::size_t i = 0; i < c.count; ++i) {
            const Placement& p = c.placements[i];
            const QWidget* w = child<QWidget>(*d, p.name);
            // A control that sizes to its text has only its position checked, and its size must
            // equal its size hint.
            if (p.width == 0) { // sizes to its text
                EXPECT_EQ(w->pos(), QPoint(p.left / 15, p.top / 15)) << p.name;
                EXPECT_EQ(w->size(), w->sizeHint()) << p.name;
            } else {
                // std::max keeps a height of less than 15 twips from rounding to zero. Each
                // separator line is 15 twips, which is 1 pixel.
                EXPECT_EQ(w->geometry(),
                          QRect(p.left / 15, p.top / 15, p.width / 15, std::max(1, p.height / 15)))
                    << p.name;
            }
        }
        for (const QWidget* w : controls) {
            const std::string name = w->objectName().toStdString();
            EXPECT_TRUE(d->rect().contains(w->geometry())) << name << " is clipped";
            // Its text is not cut off either.
            const auto* label = qobject_cast<const QLabel*>(w);
            if (label && label->wordWrap()) {
                // A wrapping label must be tall enough for all its lines at its current width.
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
            }
            if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
                // A check box or option button must be wide enough for its box and its whole
                // caption.
                EXPECT_LE(w->sizeHint().width(), w->width()) << name;
            }
            // A label's text does not touch the box beside it either.
            const QRect taken = w->geometry().adjusted(0, 0, label ? LabelGapPixels : 0, 0);
            for (const QWidget* other : controls) {
                if (other != w) {
                    EXPECT_FALSE(taken.intersects(other->geometry()))
                        << name << " overlaps or touches " << other->objectName().toStdString();
                }
            }
        }
    }
}

namespace {

/// What a screen reader should read for one control.
struct Reading {
    // Empty strings in a row mean the screen reader gets no text for that field.
    const char* name; ///< objectName
    QString accessibleName;
    QString description;
};

} // namespace

// A control that shows what it is is read as shown; a text box or a picture is read as the
// label that names it; a tooltip is read as the description.
TEST(DialogAccessibility, EveryControlIsReadAsItIsShownWithItsTooltipAsDescription) {
    DiskHost fake;
    AppSettings settings = sample();
    frmSettings settingsDialog(settings, QStringLiteral("/tmp/"), fake.host);
    frmAbout about;
    // The empty string, for controls that have no name or description.
    const QString none;
    const struct {
        QWidget* dialog;
        QString caption;
        std::vector<Reading> controls;
    } dialogs[] = {
        {&settingsDialog,
         QStringLiteral("Settings"),
         {
             {"Label1", QStringLiteral("Launch Using:"), none},
             {"txtEmuExe", QStringLiteral("Launch Using:"), none},
             {"Label2", QStringLiteral("Parameters:"), none},
             {"txtEmuParams", QStringLiteral("Parameters:"), none},
             {"Label5", QStringLiteral("File Pattern:"), none},
             {"txtFilePattern", QStringLiteral("File Pattern:"),
              QStringLiteral(
                  "Do Not modify this unless your ROMs do not use the standard extensions!")},
             {"optFilenamePlace0", QStringLiteral("Place filename before parameters."), none},
             {"optFilenamePlace1", QStringLiteral("Place filename after parameters."), none},
             {"Label3", QStringLiteral("File Folder:"), none},
             {"txtRomFolder", QStringLiteral("File Folder:"), settings.RomFolder},
             {"cmdChooseFolder0", QStringLiteral("Choose File Folder"),
              QStringLiteral("Choose the ROM folder")},
             {"Label4", QStringLiteral("Snapshot Folder:"), none},
             {"txtSnapshotFolder", QStringLiteral("Snapshot Folder:"), settings.SnapshotFolder},
             {"cmdChooseFolder1", QStringLiteral("Choose Snapshot Folder"),
              QStringLiteral("Choose the snapshot folder")},
             {"Label6", QStringLiteral("Startup Folder:"), none},
             {"txtStartupFolder", QStringLiteral("Startup Folder:"), settings.StartupFolder},
             {"cmdChooseFolder2", QStringLiteral("Choose Startup Folder"),
              QStringLiteral("Choose the startup folder")},
             {"chkSaveToFile", QStringLiteral("Save settings to a file (vantro.ini)"),
              QStringLiteral(
                  "Check this only if you will be using Vantro for multiple emulators.")},
             {"UseCustomListBox", QStringLiteral("Use Custom ListBox"),
              QStringLiteral("Check this if the emulator doesn't have internal ZIP support.")},
             {"cmdCancel", QStringLiteral("Cancel"), none},
             {"cmdSave", QStringLiteral("Save"), none},
         }},
        {&about,
         QStringLiteral("About Vantro"),
         {
             {"imgAppIcon", QStringLiteral("Vantro icon"), none},
             {"lblAppTitle", QStringLiteral("Vantro"), none},
             {"lblAppVersion", QStringLiteral("Version ") + VersionText(), none},
             {"lblAppDescription",
              AboutDescription().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), none},
             {"Line1", none, none}, // drawn lines only
             {"Line2", none, none},
             {"lblContactInfo", AboutContactInfo(), none},
             {"cmdClose", QStringLiteral("Close"), none},
         }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.caption.toStdString());
        d.dialog->show();
        // A dialog is read by its window title.
        EXPECT_EQ(accessibleText(d.dialog, QAccessible::Name), d.caption);
        // Every control is in the table.
        EXPECT_EQ(static_cast<std::size_t>(
                      d.dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size()),
                  d.controls.size());
        for (const Reading& control : d.controls) {
            QWidget* w = child<QWidget>(*d.dialog, control.name);
            // Labels are read without the '&' of their Alt letter. Each text box is read as the
            // label beside it.
            EXPECT_EQ(accessibleText(w, QAccessible::Name), control.accessibleName) << control.name;
            // A control's description is its tooltip. For a folder box, that tooltip is its
            // current path.
            EXPECT_EQ(accessibleText(w, QAccessible::Description), control.description)
                << control.name;
        }
    }
    // The folder box's description follows its text, as its tooltip does.
    auto* romFolder = child<QLineEdit>(settingsDialog, "txtRomFolder");
    // Setting new text must also update the description, as it does the tooltip.
    romFolder->setText(QStringLiteral("/srv/ROMs/"));
    EXPECT_EQ(accessibleText(romFolder, QAccessible::Description), QStringLiteral("/srv/ROMs/"));
}

namespace {

// The description as the code keeps it, with CR LF line breaks.
QString exactDescription() {
    return QStringLiteral("Vantro was designed with NES emulators in mind. It's simplistic design "
                          "makes it very easy to use for any emulator of any system.\r\n\r\n"
                          "Thanks for using Vantro! Hope it's refreshing!");
}

} // namespace

// The about box's title font, and its labels with their texts.
TEST(AboutBox, ShowsTitleVersionDescriptionAndContactLines) {
    const frmAbout d;
    const QLabel* title = child<QLabel>(d, "lblAppTitle");
    EXPECT_EQ(title->text(), QStringLiteral("Vantro"));
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(title->font().pointSizeF(), 20.25);
    EXPECT_EQ(title->font().families().value(0), QStringLiteral("Arial"));

    EXPECT_EQ(child<QLabel>(d, "lblAppVersion")->text(),
              QStringLiteral("Version ") + VersionText());
    EXPECT_EQ(child<QLabel>(d, "lblAppVersion")->text(), QStringLiteral("Version 1.0.13"));

    EXPECT_EQ(AboutDescription(), exactDescription());
    // The label shows the description with each CR LF turned into a single '\n'.
    EXPECT_EQ(child<QLabel>(d, "lblAppDescription")->text(),
              exactDescription().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    const QStringList contact = child<QLabel>(d, "lblContactInfo")->text().split(u'\n');
    // The contact text has four lines: the program's line, an empty line, the contact address, and
    // the web address.
    ASSERT_EQ(contact.size(), 4);
    EXPECT_TRUE(contact[0].contains(QStringLiteral("Vantro"))) << contact[0].toStdString();
    EXPECT_EQ(contact[1], QString());
    EXPECT_EQ(contact[2], ContactAddress);
    EXPECT_EQ(contact[3], WebAddress);
}

TEST(AboutBox, ShowsTheProgramIcon) {
    ASSERT_FALSE(AppIcon().isNull());
    const frmAbout d;
    // The icon is shown at 32 by 32 device-independent pixels, whatever the screen's pixel ratio.
    const QPixmap shown = child<QLabel>(d, "imgAppIcon")->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.deviceIndependentSize().toSize(), QSize(32, 32));
}

// The icon comes as pictures drawn at build time, one per size a desktop asks for, each of its
// own size and showing the drawing (opaque in the middle, clear in the corners), so that nothing
// is drawn or decoded at start.
TEST(AboutBox, ProgramIconHasAPictureDrawnForEachDesktopSize) {
    const QIcon icon = AppIcon();
    const QList<QSize> wanted = {{16, 16}, {22, 22}, {24, 24},  {32, 32},
                                 {48, 48}, {64, 64}, {128, 128}};
    // The sizes must come out in this order, smallest first.
    EXPECT_EQ(icon.availableSizes(), wanted);
    ASSERT_EQ(AppIconPictures.size(), std::size_t(wanted.size()));
    for (const AppIconPicture& picture : AppIconPictures) {
        const int size = picture.size;
        // This QImage uses the stored pixel array directly, without copying it, and reads each
        // entry as a premultiplied ARGB pixel.
        const QImage image(reinterpret_cast<const uchar*>(picture.pixels), size, size,
                           QImage::Format_ARGB32_Premultiplied);
        // Each picture's corner must be fully clear and its centre fully opaque.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
        // The icon hands out that picture as it is, not another one scaled.
        EXPECT_EQ(icon.pixmap(QSize(size, size)).toImage().convertToFormat(image.format()), image)
            << size;
    }
}

// The two separator lines lie 1 pixel apart: the upper one is drawn in the palette's Dark colour
// and the lower one in its Light colour.
TEST(AboutBox, SeparatorIsDrawnInShadowAndLightColours) {
    frmAbout d;
    d.show();
    const QImage image = d.grab().toImage();
    const QPalette palette = d.palette();
    const QPoint line1 = child<QWidget>(d, "Line1")->geometry().center();
    const QPoint line2 = child<QWidget>(d, "Line2")->geometry().center();
    EXPECT_EQ(line2.y() - line1.y(), 1);
    EXPECT_EQ(image.pixel(line1), palette.color(QPalette::Dark).rgb());
    EXPECT_EQ(image.pixel(line2), palette.color(QPalette::Light).rgb());
}

// Enter closes the about box too, because Close is its only button.
TEST(AboutBox, CloseButtonEscapeAndCloseBoxCloseIt) {
    const struct {
        const char* way;
        std::function<void(frmAbout&)> close;
    } rows[] = {
        {"Close button", [](frmAbout& d) { child<QPushButton>(d, "cmdClose")->click(); }},
        {"Escape", [](frmAbout& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Enter", [](frmAbout& d) { QTest::keyClick(&d, Qt::Key_Return); }},
        {"close box", [](frmAbout& d) { d.close(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.way);
        frmAbout d;
        // The '&' makes Alt+C press Close.
        EXPECT_EQ(child<QPushButton>(d, "cmdClose")->text(), QStringLiteral("&Close"));
        d.show();
        row.close(d);
        EXPECT_FALSE(d.isVisible());
    }
}
