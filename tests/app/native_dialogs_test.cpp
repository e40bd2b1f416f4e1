// The toolkit's own boxes behind host::Dialogs, driven as a user would: the message box's
// buttons, Escape and close box, and the folder browser.
#include "app/dialogs/native_dialogs.h"
#include "host/file_names.h"
#include "host/forwarding_file_system.h"
#include "host/native_file_system.h"
#include "support/posix_host_only.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace vantro;

using namespace Qt::StringLiterals;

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
        // Keys reach a window's shortcuts (Ctrl+H) once it is the active window, which it
        // becomes a little after it is shown.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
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
        NativeDialogs dialogs;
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

    /// Makes a folder of each name here, then chooses each in turn in the browser: the answer
    /// must be the exact bytes of its path.
    void chooseEach(const std::vector<QByteArray>& names);

    /// Makes the folder base/<relative>; gives its full path as bytes.
    QByteArray make(const QByteArray& relative) const {
        const QByteArray path = baseBytes + '/' + relative;
        EXPECT_EQ(::mkdir(path.constData(), 0700), 0) << path.toHex(' ').toStdString();
        return path;
    }

    /// Shows the browser through NativeDialogs for `startFolder`, runs `act` on the whole dialog
    /// and gives the answer.
    static std::optional<QString> browseAt(NativeDialogs& dialogs, const QString& startFolder,
                                           const std::function<void(QDialog&)>& act) {
        const auto actOnWhole = [&](QDialog& browser) {
            for (const char* name : {"folderTree", "txtLocation", "lstPlaces", "chkShowHidden"})
                if (browser.findChild<QWidget*>(QString::fromLatin1(name)) == nullptr) {
                    ADD_FAILURE() << "no " << name << " in the folder browser";
                    browser.reject();
                    return;
                }
            act(browser);
        };
        return whileShown<QDialog, std::optional<QString>>(actOnWhole, [&] {
            return dialogs.browseForFolder(QStringLiteral("Please select a folder:"), startFolder);
        });
    }

    /// Shows the browser through NativeDialogs, runs `act` on its tree and gives the answer.
    static std::optional<QString> browse(NativeDialogs& dialogs,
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

void FolderBrowser::chooseEach(const std::vector<QByteArray>& names) {
    for (const QByteArray& name : names)
        make(name);
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toHex(' ').toStdString());
        const QString shown = host::DisplayFileName(host::DecodeFileName(name));
        NativeDialogs dialogs;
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

TEST_F(FolderBrowser, ChosenFolderKeepsItsName) {
    chooseEach({"caf\xC3\xA9", "plain"});
}

TEST_F(FolderBrowser, ChosenFolderKeepsTheExactBytesOfItsName) {
    VANTRO_NEEDS_POSIX_HOST(ByteNames);
    chooseEach({
        "caf\xE9",             // Latin-1, not valid UTF-8
        "\xFF\xFE",            // no text at all
        "caf\xC3\xA9",         // the same name in UTF-8
        "Mixed \xE9t\xC3\xA9", // both in one name
    });
}

TEST_F(FolderBrowser, OpensAtTheFolderChosenLastElseAtTheCurrentFolder) {
    const QByteArray odd = make("caf\xC3\xA9");
    make(".hidden");
    const QByteArray hidden = make(".hidden/inner");
    const QByteArray plain = make("plain");
    NativeDialogs dialogs;
    QStringList shownAtStart;
    const auto lookAndCancel = [&](QTreeWidget& tree) {
        shownAtStart = shownPath(tree.currentItem());
        pressCancel(tree);
    };

    // Nothing chosen yet: the current folder, even inside a hidden folder or by a name outside
    // ASCII. Cancel gives nothing.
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

TEST_F(FolderBrowser, OpensAtACurrentFolderWhoseNameIsNotTextAndGivesItsExactBytes) {
    VANTRO_NEEDS_POSIX_HOST(ByteNames);
    const QByteArray odd = make("caf\xE9");
    enter(odd);
    NativeDialogs dialogs;
    QStringList shownAtStart;
    const std::optional<QString> answer = browse(dialogs, [&](QTreeWidget& tree) {
        shownAtStart = shownPath(tree.currentItem());
        QTest::keyClick(&tree, Qt::Key_Return);
    });
    EXPECT_EQ(shownAtStart, shownPath(odd));
    EXPECT_EQ(answer, host::DecodeFileName(odd));
}

TEST_F(FolderBrowser, ListsTheFoldersThatAreNotHiddenWithoutRegardToCase) {
    for (const char* folder : {"beta", "Alpha", "Gamma", ".secret", "beta/inner"})
        make(folder);
    QFile file(base.filePath(QStringLiteral("delta.nes")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(base.filePath(QStringLiteral("Gamma")),
                            base.filePath(QStringLiteral("epsilon"))));
    NativeDialogs dialogs;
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

namespace {

/// The real file system, but for the folders of one folder: they are the ones given here, and
/// the folders whose folders were listed are recorded.
class ListedFolders final : public host::ForwardingFileSystem {
public:
    /// The base only keeps a reference to `real`, made after it: nothing is called before.
    ListedFolders() : ForwardingFileSystem(real) {}

    host::NativeFileSystem real;
    QString folder;            ///< the folder whose folders are `names`
    QStringList names;         ///< its folders
    QStringList listedFolders; ///< every folder whose folders were listed, in order

    host::NameList listFolders(const QString& path, bool hiddenToo) override {
        listedFolders << path;
        return path == folder ? host::NameList(names) : real.listFolders(path, hiddenToo);
    }
};

} // namespace

TEST_F(FolderBrowser, ListsTheFoldersThroughTheFileSystemItIsGiven) {
    make("on-disk");
    ListedFolders files;
    files.folder = QString::fromLatin1(baseBytes);
    files.names = {QStringLiteral("given"), QStringLiteral("Also given")};
    NativeDialogs dialogs(files);
    QStringList listed;
    browse(dialogs, [&](QTreeWidget& tree) {
        listed = shownNames(tree.currentItem());
        pressCancel(tree);
    });
    EXPECT_EQ(listed, QStringList({"Also given", "given"}));
    EXPECT_TRUE(files.listedFolders.contains(files.folder))
        << files.listedFolders.join(u' ').toStdString();
}

namespace {

/// A part of the browser, which browseAt has found there.
template <typename Widget> Widget& part(QDialog& browser, const char* name) {
    return *browser.findChild<Widget*>(QString::fromLatin1(name));
}

QString currentPath(QDialog& browser) {
    const QTreeWidgetItem* item = part<QTreeWidget>(browser, "folderTree").currentItem();
    return item != nullptr ? item->data(0, Qt::UserRole).toString() : QString();
}

/// Types `text` into the emptied location line, with the focus there.
void typeLocation(QDialog& browser, const QString& text) {
    auto& line = part<QLineEdit>(browser, "txtLocation");
    line.setFocus();
    line.selectAll();
    QTest::keyClick(&line, Qt::Key_Backspace);
    QTest::keyClicks(&line, text);
}

/// Types `text` after what the location line holds, takes the first completion offered and
/// chooses it with Enter.
void completeAndChoose(QLineEdit& line, const QString& text) {
    QTest::keyClicks(&line, text);
    QAbstractItemView* popup = line.completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return); // takes the completion
    QTest::keyClick(&line, Qt::Key_Return); // chooses
}

} // namespace

TEST_F(FolderBrowser, HiddenFoldersShowWithTheCheckBoxOrCtrlHForTheRestOfTheRun) {
    make(".config");
    make("plain");
    const QString base = QString::fromLatin1(baseBytes);
    const auto ctrlH = [](QWidget& on) { QTest::keyClick(&on, Qt::Key_H, Qt::ControlModifier); };
    const struct {
        const char* way;
        std::function<void(QDialog&)> toggle;
    } ways[] = {
        {"Ctrl+H in the tree", [&](QDialog& b) { ctrlH(part<QTreeWidget>(b, "folderTree")); }},
        {"Ctrl+H in the location line",
         [&](QDialog& b) { ctrlH(part<QLineEdit>(b, "txtLocation")); }},
        {"Ctrl+H in the places", [&](QDialog& b) { ctrlH(part<QListWidget>(b, "lstPlaces")); }},
        {"the check box", [](QDialog& b) { part<QCheckBox>(b, "chkShowHidden").click(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        NativeDialogs dialogs; // a new run
        QStringList before;
        QStringList after;
        bool checked = false;
        const auto look = [&](QDialog& b) {
            return shownNames(part<QTreeWidget>(b, "folderTree").currentItem());
        };
        browseAt(dialogs, base, [&](QDialog& b) {
            EXPECT_EQ(part<QCheckBox>(b, "chkShowHidden").text(),
                      QStringLiteral("Show Hidden Folders"));
            before = look(b);
            way.toggle(b);
            after = look(b);
            checked = part<QCheckBox>(b, "chkShowHidden").isChecked();
            b.reject();
        });
        EXPECT_EQ(before, QStringList{"plain"});
        EXPECT_EQ(after, QStringList({".config", "plain"}));
        EXPECT_TRUE(checked);

        // The next browser of the run shows them from the start, and the hidden folder can be
        // chosen; turned off again, they go.
        const std::optional<QString> answer = browseAt(dialogs, base, [&](QDialog& b) {
            before = look(b);
            auto& tree = part<QTreeWidget>(b, "folderTree");
            choose(tree, itemOf(tree, baseBytes + "/.config"));
        });
        EXPECT_EQ(before, QStringList({".config", "plain"}));
        EXPECT_EQ(answer, base + QStringLiteral("/.config"));
        browseAt(dialogs, base, [&](QDialog& b) {
            way.toggle(b);
            after = look(b);
            b.reject();
        });
        EXPECT_EQ(after, QStringList{"plain"});
    }
}

TEST_F(FolderBrowser, OpensAtTheFolderInItsBoxAndOffersItAndTheHomeFolderAsPlaces) {
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray home = make("home \xE9"); // not valid UTF-8
    qputenv("HOME", home);
    const QByteArray snaps = make(".emu") + "/snaps";
    make(".emu/snaps");
    const QByteArray plain = make("plain");
    const QString base = QString::fromLatin1(baseBytes);
    const struct {
        QString inBox;
        QByteArray opensAt;
        QStringList places;
    } rows[] = {
        // Inside a hidden folder, with hidden folders not shown; a box's text ends in "/".
        {host::DecodeFileName(snaps + '/'), snaps, {"Home", "snaps"}},
        {QStringLiteral("plain/"), plain, {"Home", "plain"}}, // from the current folder
        {base + QStringLiteral("/plain/gone/deeper"), plain, {"Home", "deeper"}},
        {host::DecodeFileName(home), home, {"Home"}},
        {QStringLiteral("/"), "/", {"Home", "/"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.inBox.toStdString());
        NativeDialogs dialogs;
        QString openedAt;
        QStringList shown;
        QStringList places;
        QString homeChosen;
        QString placeChosen;
        QString location;
        browseAt(dialogs, row.inBox, [&](QDialog& b) {
            auto& tree = part<QTreeWidget>(b, "folderTree");
            openedAt = currentPath(b);
            shown = shownPath(tree.currentItem());
            for (const QTreeWidgetItem* up = tree.currentItem(); up != nullptr; up = up->parent())
                if (up->isHidden())
                    shown << QStringLiteral("(not shown: %1)").arg(up->text(0));
            location = part<QLineEdit>(b, "txtLocation").text();
            auto& list = part<QListWidget>(b, "lstPlaces");
            for (int i = 0; i < list.count(); ++i)
                places << list.item(i)->text();
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                              list.visualItemRect(list.item(0)).center());
            homeChosen = currentPath(b);
            list.setFocus();
            QTest::keyClick(&list, Qt::Key_End); // the last place, by keys
            placeChosen = currentPath(b);
            b.reject();
        });
        EXPECT_EQ(openedAt, host::DecodeFileName(row.opensAt));
        EXPECT_EQ(shown, shownPath(row.opensAt)); // each folder on the way is shown
        EXPECT_EQ(location, openedAt);
        EXPECT_EQ(places, row.places);
        EXPECT_EQ(homeChosen, host::DecodeFileName(home));
        EXPECT_EQ(placeChosen, row.places.size() > 1 ? openedAt : homeChosen);
    }
    qputenv("HOME", savedHome);
}

TEST_F(FolderBrowser, LocationLineTakesATypedPathWithCompletion) {
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray odd = make("caf\xC3\xA9");
    make("plain");
    make(".hidden");
    const QByteArray home = make("home");
    qputenv("HOME", home);
    const QString base = QString::fromLatin1(baseBytes);
    NativeDialogs dialogs;

    // A typed path, absolute, relative to the folder shown or from "~", is chosen with Enter.
    const struct {
        QString typed;
        QString chosen;
    } rows[] = {
        {base + QStringLiteral("/plain"), base + QStringLiteral("/plain")},
        {QStringLiteral("plain/"), base + QStringLiteral("/plain")},
        {QStringLiteral("./.hidden/../plain"), base + QStringLiteral("/plain")},
        {QStringLiteral("~"), QString::fromLatin1(home)},
        {QStringLiteral(".hidden"), base + QStringLiteral("/.hidden")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        const std::optional<QString> answer = browseAt(dialogs, base, [&](QDialog& b) {
            typeLocation(b, row.typed);
            QTest::keyClick(&part<QLineEdit>(b, "txtLocation"), Qt::Key_Return);
        });
        EXPECT_EQ(answer, row.chosen);
    }

    // A path that is no folder cannot be chosen: Enter leaves the browser open, Escape cancels.
    bool openAfterEnter = false;
    bool okEnabled = true;
    EXPECT_EQ(
        browseAt(
            dialogs, base,
            [&](QDialog& b) {
                typeLocation(b, base + QStringLiteral("/nowhere"));
                auto& line = part<QLineEdit>(b, "txtLocation");
                okEnabled =
                    b.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
                QTest::keyClick(&line, Qt::Key_Return);
                openAfterEnter = b.isVisible();
                QTest::keyClick(&line, Qt::Key_Escape);
            }),
        std::nullopt);
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(openAfterEnter);

    // Completion offers the folders of the typed folder, hidden ones only for a typed ".", and
    // keeps their names exactly.
    QStringList offered;
    QStringList offeredHidden;
    const std::optional<QString> answer = browseAt(dialogs, base, [&](QDialog& b) {
        auto& line = part<QLineEdit>(b, "txtLocation");
        typeLocation(b, base + u'/');
        auto* model = qobject_cast<QStringListModel*>(line.completer()->model());
        ASSERT_NE(model, nullptr);
        offered = model->stringList();
        QTest::keyClick(&line, Qt::Key_Period);
        offeredHidden = model->stringList();
        QTest::keyClick(&line, Qt::Key_Backspace);
        completeAndChoose(line, QStringLiteral("ca"));
    });
    const QString oddPath = host::DecodeFileName(odd);
    EXPECT_EQ(offered, QStringList({oddPath, base + QStringLiteral("/home"),
                                    base + QStringLiteral("/plain")}));
    EXPECT_EQ(offeredHidden,
              QStringList({base + QStringLiteral("/.hidden"), oddPath,
                           base + QStringLiteral("/home"), base + QStringLiteral("/plain")}));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(host::EncodeFileName(*answer).toHex(' '), odd.toHex(' '));
    qputenv("HOME", savedHome);
}

// Enter on a typed path that names a folder chooses it at once, also while the completion list
// shows (with the path typed in full as one of its entries); the tree follows the typed folder.
TEST_F(FolderBrowser, EnterChoosesATypedFolderAtOnceWhileTheCompletionListShows) {
    make("plain");
    make("plainer");
    make("plain/deep");
    const QString base = QString::fromLatin1(baseBytes);
    NativeDialogs dialogs;
    const struct {
        const char* what;
        QString typed;
        QString followed; ///< the tree's current folder once typed
        std::optional<QString> chosen;
    } rows[] = {
        {"the path typed in full, another folder beginning with it", base + u"/plain"_s,
         base + u"/plain"_s, base + u"/plain"_s},
        {"the only entry", base + u"/plain/deep"_s, base + u"/plain/deep"_s,
         base + u"/plain/deep"_s},
        {"relative to the folder shown, though the tree has moved", u"plainer"_s,
         base + u"/plainer"_s, base + u"/plainer"_s},
        {"not a folder: the list closes, the browser stays", base + u"/pla"_s, base, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        bool listShown = false;
        QString followed;
        bool openAfterEnter = false;
        const std::optional<QString> answer = browseAt(dialogs, base, [&](QDialog& b) {
            typeLocation(b, row.typed);
            auto& line = part<QLineEdit>(b, "txtLocation");
            followed = currentPath(b);
            EXPECT_EQ(line.text(), row.typed); // the tree follows, the line stays as typed
            QAbstractItemView* popup = line.completer()->popup();
            listShown = popup->isVisible();
            QTest::keyClick(listShown ? static_cast<QWidget*>(popup) : &line, Qt::Key_Return);
            openAfterEnter = b.isVisible();
            if (openAfterEnter)
                b.reject();
        });
        EXPECT_TRUE(listShown);
        EXPECT_EQ(followed, row.followed);
        EXPECT_EQ(answer, row.chosen);
        EXPECT_EQ(openAfterEnter, !row.chosen.has_value());
    }
}

TEST_F(FolderBrowser, CompletionKeepsNamesThatAreNotTextExactly) {
    VANTRO_NEEDS_POSIX_HOST(ByteNames);
    const QByteArray odd = make("caf\xE9");
    NativeDialogs dialogs;
    const std::optional<QString> answer =
        browseAt(dialogs, QString::fromLatin1(baseBytes), [&](QDialog& b) {
            typeLocation(b, QString::fromLatin1(baseBytes) + u'/');
            completeAndChoose(part<QLineEdit>(b, "txtLocation"), QStringLiteral("ca"));
        });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(host::EncodeFileName(*answer).toHex(' '), odd.toHex(' '));
}

TEST_F(FolderBrowser, KeysMoveThroughTheBrowserInOrder) {
    NativeDialogs dialogs;
    QStringList order;
    browseAt(dialogs, {}, [&](QDialog& b) {
        QWidget* start = QApplication::focusWidget();
        order << (start != nullptr ? start->objectName() : QStringLiteral("none"));
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            order << (focus == nullptr ? QStringLiteral("none")
                      : qobject_cast<QPushButton*>(focus) != nullptr
                          ? qobject_cast<QPushButton*>(focus)->text().remove(u'&')
                          : focus->objectName());
        }
        b.reject();
    });
    EXPECT_EQ(order, QStringList({"folderTree", "chkShowHidden", "OK", "Cancel", "txtLocation",
                                  "lstPlaces", "folderTree"}));
}
