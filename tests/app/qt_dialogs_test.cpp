// The toolkit's own boxes behind host::Dialogs, driven as a user would: the message box's
// buttons, Escape and close box, and the folder browser.
#include "app/qt_dialogs.h"
#include "host/file_names.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace vantro;

namespace {

/// Calls `open`, which shows a modal dialog of type Dialog and waits for it, and runs `act` on
/// that dialog from inside its event loop as soon as it is shown. A dialog that never appears, or
/// that `act` leaves open, is rejected after a few seconds and fails the test.
template <typename Dialog, typename Result>
Result whileShown(const std::function<void(Dialog&)>& act, const std::function<Result()>& open) {
    bool acted = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || acted)
            return;
        acted = true;
        act(*dialog);
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        ADD_FAILURE() << "the dialog was not shown, or stayed open";
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    poll.start();
    giveUp.start(5000);
    const Result result = open();
    EXPECT_TRUE(acted);
    return result;
}

} // namespace

TEST(MessageBox, EachWayOfAnsweringGivesItsResult) {
    namespace BoxResult = host::BoxResult;
    namespace BoxStyle = host::BoxStyle;
    const auto press = [](QMessageBox::StandardButton which) {
        return [which](QMessageBox& box) { box.button(which)->click(); };
    };
    const auto escape = [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); };
    const auto closeBox = [](QMessageBox& box) { box.close(); };
    const struct {
        int style;
        const char* way;
        std::function<void(QMessageBox&)> answer;
        int result;
    } rows[] = {
        {BoxStyle::AbortRetryIgnore, "Abort", press(QMessageBox::Abort), BoxResult::Abort},
        {BoxStyle::AbortRetryIgnore, "Retry", press(QMessageBox::Retry), BoxResult::Retry},
        {BoxStyle::AbortRetryIgnore, "Ignore", press(QMessageBox::Ignore), BoxResult::Ignore},
        {BoxStyle::AbortRetryIgnore, "Escape", escape, BoxResult::Ignore},
        {BoxStyle::AbortRetryIgnore, "close box", closeBox, BoxResult::Ignore},
        {BoxStyle::RetryCancel, "Retry", press(QMessageBox::Retry), BoxResult::Retry},
        {BoxStyle::RetryCancel, "Cancel", press(QMessageBox::Cancel), BoxResult::Cancel},
        {BoxStyle::RetryCancel, "Escape", escape, BoxResult::Cancel},
        {BoxStyle::RetryCancel, "close box", closeBox, BoxResult::Cancel},
        {BoxStyle::OkWarning, "Escape", escape, BoxResult::Ok},
        {BoxStyle::OkInformation, "close box", closeBox, BoxResult::Ok},
        {BoxStyle::Ok, "OK", press(QMessageBox::Ok), BoxResult::Ok},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "style " << row.style << ", " << row.way);
        QtDialogs dialogs;
        const int result = whileShown<QMessageBox, int>(row.answer, [&] {
            return dialogs.messageBox(QStringLiteral("Path not found\r\n/roms"), row.style,
                                      QStringLiteral("Vantro"));
        });
        EXPECT_EQ(result, row.result);
    }
}

namespace {

/// A temporary folder of test folders made from exact bytes, which is also the current folder
/// while the test runs.
class FolderBrowser : public ::testing::Test {
protected:
    QTemporaryDir base;
    // Without links, as the current folder gives it; plain ASCII.
    QByteArray baseBytes = QFile::encodeName(QFileInfo(base.path()).canonicalFilePath());
    QByteArray savedFolder = QFile::encodeName(QDir::currentPath());

    void SetUp() override {
        ASSERT_TRUE(base.isValid());
        enter(baseBytes);
    }
    void TearDown() override {
        enter(savedFolder);
        // QTemporaryDir would leave the names that are not UTF-8 behind.
        std::filesystem::remove_all(baseBytes.toStdString());
    }

    static void enter(const QByteArray& folder) { ASSERT_EQ(::chdir(folder.constData()), 0); }

    /// Makes the folder base/<relative>; gives its full path as bytes.
    QByteArray make(const QByteArray& relative) const {
        const QByteArray path = baseBytes + '/' + relative;
        EXPECT_EQ(::mkdir(path.constData(), 0700), 0) << path.toHex(' ').toStdString();
        return path;
    }

    /// Shows the browser through QtDialogs, runs `act` on its tree and gives the answer.
    static std::optional<QString> browse(QtDialogs& dialogs,
                                         const std::function<void(QTreeWidget&)>& act) {
        return whileShown<QDialog, std::optional<QString>>(
            [&](QDialog& browser) {
                EXPECT_EQ(browser.windowTitle(), QStringLiteral("Please select a folder:"));
                auto* tree = browser.findChild<QTreeWidget*>();
                if (tree == nullptr) {
                    ADD_FAILURE() << "no folder tree in " << browser.metaObject()->className();
                    browser.reject();
                    return;
                }
                act(*tree);
            },
            [&] { return dialogs.browseForFolder(QStringLiteral("Please select a folder:"), {}); });
    }
};

/// The names shown from the root down to `item`.
QStringList shownPath(const QTreeWidgetItem* item) {
    QStringList names;
    for (; item != nullptr; item = item->parent())
        names.prepend(item->text(0));
    return names;
}

/// What the tree should show for the folder whose path has these bytes.
QStringList shownPath(const QByteArray& path) {
    QStringList names{QStringLiteral("/")};
    for (const QByteArray& part : path.split('/'))
        if (!part.isEmpty())
            names << host::DisplayFileName(host::DecodeFileName(part));
    return names;
}

/// The item of the folder whose path has these bytes, expanding the tree down to it as a user
/// would; none when it is not listed.
QTreeWidgetItem* itemOf(QTreeWidget& tree, const QByteArray& path) {
    QTreeWidgetItem* item = tree.topLevelItem(0);
    const QStringList names = shownPath(path);
    for (qsizetype depth = 1; item != nullptr && depth < names.size(); ++depth) {
        item->setExpanded(true);
        QTreeWidgetItem* parent = item;
        item = nullptr;
        for (int i = 0; i < parent->childCount() && item == nullptr; ++i)
            if (parent->child(i)->text(0) == names[depth])
                item = parent->child(i);
    }
    return item;
}

/// The names of the sub-folders of `item` that are shown.
QStringList shownNames(const QTreeWidgetItem* item) {
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        if (!item->child(i)->isHidden())
            names << item->child(i)->text(0);
    return names;
}

/// Clicks `item` and presses Enter, which the OK button takes.
void choose(QTreeWidget& tree, QTreeWidgetItem* item) {
    tree.scrollToItem(item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
    EXPECT_EQ(tree.currentItem(), item);
    QTest::keyClick(&tree, Qt::Key_Return);
}

void pressCancel(QTreeWidget& tree) {
    tree.window()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
}

} // namespace

TEST_F(FolderBrowser, ChosenFolderKeepsTheExactBytesOfItsName) {
    const QByteArray names[] = {
        "caf\xE9",             // Latin-1, not valid UTF-8
        "\xFF\xFE",            // no text at all
        "caf\xC3\xA9",         // the same name in UTF-8
        "Mixed \xE9t\xC3\xA9", // both in one name
        "plain",
    };
    for (const QByteArray& name : names)
        make(name);
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toHex(' ').toStdString());
        const QString shown = host::DisplayFileName(host::DecodeFileName(name));
        QtDialogs dialogs;
        const std::optional<QString> answer = browse(dialogs, [&](QTreeWidget& tree) {
            QTreeWidgetItem* start = tree.currentItem(); // the current folder
            ASSERT_NE(start, nullptr);
            ASSERT_TRUE(start->isExpanded());
            QTreeWidgetItem* wanted = nullptr;
            for (int i = 0; i < start->childCount(); ++i)
                if (start->child(i)->text(0) == shown)
                    wanted = start->child(i);
            if (wanted == nullptr) {
                ADD_FAILURE() << "the folder is not listed";
                pressCancel(tree);
                return;
            }
            choose(tree, wanted);
        });
        ASSERT_TRUE(answer.has_value());
        const QByteArray chosen = host::EncodeFileName(*answer);
        EXPECT_EQ(chosen.toHex(' '), (baseBytes + '/' + name).toHex(' '));
        EXPECT_EQ(*answer, host::DecodeFileName(chosen)); // the lossless form of those bytes
        struct stat info {};
        EXPECT_EQ(::stat(chosen.constData(), &info), 0);
    }
}

TEST_F(FolderBrowser, OpensAtTheFolderChosenLastElseAtTheCurrentFolder) {
    const QByteArray odd = make("caf\xE9");
    make(".hidden");
    const QByteArray hidden = make(".hidden/inner");
    const QByteArray plain = make("plain");
    QtDialogs dialogs;
    QStringList shownAtStart;
    const auto lookAndCancel = [&](QTreeWidget& tree) {
        shownAtStart = shownPath(tree.currentItem());
        pressCancel(tree);
    };

    // Nothing chosen yet: the current folder, even inside a hidden folder or by a name that
    // is not text. Cancel gives nothing.
    for (const QByteArray& current : {odd, hidden}) {
        SCOPED_TRACE(current.toHex(' ').toStdString());
        enter(current);
        EXPECT_EQ(browse(dialogs, lookAndCancel), std::nullopt);
        EXPECT_EQ(shownAtStart, shownPath(current));
    }

    // Choosing the folder it opened at gives that folder exactly.
    const std::optional<QString> answer =
        browse(dialogs, [](QTreeWidget& tree) { QTest::keyClick(&tree, Qt::Key_Return); });
    EXPECT_EQ(answer, host::DecodeFileName(hidden));

    // The folder chosen last is where the next browser opens, wherever the current folder is.
    enter(odd);
    const std::optional<QString> plainChosen = browse(dialogs, [&](QTreeWidget& tree) {
        shownAtStart = shownPath(tree.currentItem());
        QTreeWidgetItem* item = itemOf(tree, plain);
        if (item == nullptr) {
            ADD_FAILURE() << "plain is not listed";
            pressCancel(tree);
            return;
        }
        choose(tree, item);
    });
    EXPECT_EQ(shownAtStart, shownPath(hidden));
    EXPECT_EQ(plainChosen, QString::fromLatin1(plain));
    EXPECT_EQ(browse(dialogs, lookAndCancel), std::nullopt);
    EXPECT_EQ(shownAtStart, shownPath(plain));

    // Once that folder is gone, the current folder again.
    ASSERT_EQ(::rmdir(plain.constData()), 0);
    EXPECT_EQ(browse(dialogs, lookAndCancel), std::nullopt);
    EXPECT_EQ(shownAtStart, shownPath(odd));
}

TEST_F(FolderBrowser, ListsTheFoldersThatAreNotHiddenWithoutRegardToCase) {
    for (const char* folder : {"beta", "Alpha", "Gamma", ".secret", "beta/inner"})
        make(folder);
    QFile file(base.filePath(QStringLiteral("delta.nes")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(base.filePath(QStringLiteral("Gamma")),
                            base.filePath(QStringLiteral("epsilon"))));
    QtDialogs dialogs;
    QStringList listed;
    QStringList inBeta;
    browse(dialogs, [&](QTreeWidget& tree) {
        listed = shownNames(tree.currentItem());
        QTreeWidgetItem* beta = itemOf(tree, baseBytes + "/beta");
        ASSERT_NE(beta, nullptr);
        beta->setExpanded(true); // read when first expanded
        inBeta = shownNames(beta);
        pressCancel(tree);
    });
    EXPECT_EQ(listed, QStringList({"Alpha", "beta", "epsilon", "Gamma"})); // a link counts
    EXPECT_EQ(inBeta, QStringList{"inner"});
}
