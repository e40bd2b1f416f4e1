// The context menu of the ROM lists, and the path and URL it hands to the desktop.
#include "app/lists/list_context_menu.h"
#include "host/file_names.h"
#include "support/posix_host_only.h"
#include "window_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantro;
using namespace vantro::testing;

// Each path is decoded to a file name and turned back into a URL. Reserved characters must be
// escaped so they are not read as an escape, fragment or query: "100%#?" becomes "100%25%23%3F".
// Bytes that are Latin-1 or not valid UTF-8, such as "\xC3(\xFF", must come out as their own %XX
// rather than re-encoded.
TEST(LocalFileUrl, KeepsEveryByteOfThePathInItsPercentEncoding) {
    const struct {
        QByteArray path;
        QByteArray url;
    } cases[] = {
        {"/roms/", "file:///roms/"},
        {"/my roms/Zelda (E) [!].nes", "file:///my%20roms/Zelda%20%28E%29%20%5B%21%5D.nes"},
        {"/roms/100%#?.nes", "file:///roms/100%25%23%3F.nes"},
        {"/r\xC3\xB6ms/caf\xC3\xA9.nes", "file:///r%C3%B6ms/caf%C3%A9.nes"}, // UTF-8
        {"/r\xF6ms/caf\xE9.nes", "file:///r%F6ms/caf%E9.nes"},               // Latin-1 bytes
        {"/roms/\xC3(\xFF", "file:///roms/%C3%28%FF"},
    };
    // Four checks per case: the URL is valid, its encoding matches exactly, it is a local file,
    // and its path decodes back to the input bytes.
    for (const auto& c : cases) {
        const QUrl url = LocalFileUrl(host::DecodeFileName(c.path));
        EXPECT_TRUE(url.isValid()) << c.path.toStdString();
        EXPECT_EQ(url.toEncoded(), c.url) << c.path.toStdString();
        EXPECT_TRUE(url.isLocalFile());
        // Percent-decoding the fully encoded path must give back the exact input bytes, so no byte
        // is replaced on the way through the decoded name.
        EXPECT_EQ(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()), c.path);
    }
}

// The same file name travels two ways: as readable text and as a URL that keeps the bytes.
TEST(PathMimeData, GivesThePathAsShownAndItsUrlWithTheExactBytes) {
    const std::unique_ptr<QMimeData> data(
        PathMimeData(host::DecodeFileName("/roms/caf\xE9 \xC3\xA9.nes")));
    // The text is for display: the lone byte \xE9 is not UTF-8 and shows as U+FFFD, while the
    // valid pair \xC3\xA9 shows as é.
    EXPECT_EQ(data->text(), QStringLiteral("/roms/caf\uFFFD \u00E9.nes"));
    // The uri-list keeps the raw bytes (%E9 for the lone byte, %C3%A9 for the pair); trimmed drops
    // the line ending the format puts after each URL.
    EXPECT_EQ(data->data(QStringLiteral("text/uri-list")).trimmed(),
              QByteArray("file:///roms/caf%E9%20%C3%A9.nes"));
}

namespace {

/// Runs each test in the file view (false) and in the title view (true).
class ContextMenu : public WindowTest, public ::testing::WithParamInterface<bool> {
protected:
    // The URLs handed to the opener installed by start(), in order, in place of the desktop.
    std::vector<QUrl> opened;

    void SetUp() override {
        WindowTest::SetUp();
        // Chosen in SetUp, before start() opens the window, so the window is built with the view
        // under test.
        state.settings.UseCustomListBox = GetParam();
        addRoms(
            {QStringLiteral("Alpha.nes"), QStringLiteral("Beta.nes"), QStringLiteral("Gamma.nes")});
    }
    // Each test calls this first; the opener can only be installed once the window, and so its
    // menu, exists.
    void start() {
        openShown();
        menuOf()->setUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The view under test, as the base type both views share, so each test reads the same for
    // both.
    ChoiceListView* list() const {
        return GetParam() ? static_cast<ChoiceListView*>(window->lstRomFiles)
                          : static_cast<ChoiceListView*>(window->flbRomFiles);
    }
    ListContextMenu* menuOf() const { return GetParam() ? window->titleMenu : window->fileMenu; }
    QMenu* menu() const { return menuOf()->menu(); }
    // itemText is called on the concrete view because each view type gives the entry's text.
    QString chosen() const {
        const int row = list()->chosenIndex();
        return GetParam() ? window->lstRomFiles->itemText(row) : window->flbRomFiles->itemText(row);
    }
    /// What the platform sends on a right click over entry `row`: the context menu event
    /// (the view's own handling of the mouse press is left out, so that the menu chooses).
    void rightClick(int row) {
        // The centre of the row's rectangle, in viewport coordinates.
        rightClickAt(list()->visualRect(list()->model()->index(row, 0)).center());
    }
    void rightClickAt(QPoint at) {
        // Scroll-area views take mouse events on their viewport, so the event goes there, with the
        // point mapped to global coordinates for the menu.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list()->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list()->viewport(), &event);
    }
    /// The entries the user sees.
    QStringList entries() const {
        // Separators and hidden actions are skipped, so only entries the user could pick count.
        QStringList texts;
        for (QAction* action : menu()->actions())
            if (!action->isSeparator() && action->isVisible())
                texts << action->text();
        return texts;
    }
    // A failed ASSERT here ends only this helper. The menu must have been opened first, and is
    // hidden before the action runs, as when the user picks an entry.
    void trigger(const char* name) {
        auto* action = menu()->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(menu()->isVisible());
        menu()->hide();
        action->trigger();
    }
    // window may already be gone; a menu left open is hidden before the window is torn down.
    void TearDown() override {
        if (window)
            menu()->hide();
        WindowTest::TearDown();
    }
};

// Bool gives false then true, named Files and Titles in the test names.
INSTANTIATE_TEST_SUITE_P(BothViews, ContextMenu, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Titles" : "Files"; });

} // namespace

TEST_P(ContextMenu, RightClickChoosesTheEntryAndOpensTheMenuOfItsView) {
    start();
    // Row 0 is chosen first, so the right click on row 2 has to move the choice.
    list()->setChosenIndex(0);
    rightClick(2);
    EXPECT_EQ(chosen(), QStringLiteral("Gamma.nes"));
    ASSERT_TRUE(menu()->isVisible());
    QStringList expected{QStringLiteral("&Launch")};
    if (GetParam())
        expected << QStringLiteral("&Edit Title");
    expected << QStringLiteral("Open Containing &Folder") << QStringLiteral("&Copy Full Path")
             << QStringLiteral("F&avourite") << QStringLiteral("Forget Play &History");
    EXPECT_EQ(entries(), expected);
    // The list's keys for the same commands show beside them.
    QStringList keys;
    for (QAction* action : menu()->actions())
        if (!action->isSeparator() && action->isVisible())
            keys << action->shortcut().toString(QKeySequence::NativeText);
    // Entries with no key give an empty string, so this list lines up with the entries above.
    QStringList expectedKeys{QStringLiteral("Enter")};
    if (GetParam())
        expectedKeys << QStringLiteral("F2");
    expectedKeys << QString() << QString() << QStringLiteral("Ctrl+D") << QString();
    EXPECT_EQ(keys, expectedKeys);
}

TEST_P(ContextMenu, RightClickBelowTheEntriesOpensNothing) {
    start();
    list()->setChosenIndex(1);
    // A point 5 px in and 3 px above the viewport's bottom, below the three entries; no entry is
    // there, so no menu.
    rightClickAt(QPoint(5, list()->viewport()->height() - 3));
    EXPECT_FALSE(menu()->isVisible());
}

TEST_P(ContextMenu, TheMenuKeyAndShiftF10OpenItAtTheChosenEntry) {
    start();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{Qt::Key_Menu, {}}, {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // With no current entry nothing is chosen, so the key must open nothing.
        list()->setCurrentIndex({});
        QTest::keyClick(list(), c.key, c.modifiers);
        EXPECT_FALSE(menu()->isVisible()); // nothing chosen, nothing to act on
        list()->setChosenIndex(1);
        QTest::keyClick(list(), c.key, c.modifiers);
        ASSERT_TRUE(menu()->isVisible());
        const QRect item = list()->visualRect(list()->currentIndex());
        // The menu's top-left must fall on the chosen entry, in global coordinates, with 2 px of
        // slack below it.
        EXPECT_TRUE(QRect(list()->viewport()->mapToGlobal(item.topLeft()), item.size())
                        .adjusted(0, 0, 0, 2)
                        .contains(menu()->pos()));
        menu()->hide();
    }
    // F10 without Shift is not a menu key.
    QTest::keyClick(list(), Qt::Key_F10);
    EXPECT_FALSE(menu()->isVisible());
}

TEST_P(ContextMenu, LaunchStartsTheEmulatorOnTheEntry) {
    start();
    rightClick(1);
    trigger("mnuListLaunch");
    ASSERT_EQ(fake.processes.starts.size(), 1u);
    // The emulator's first argument is the ROM's full path: the folder plus the entry's name.
    EXPECT_EQ(fake.processes.starts[0].arguments.first(),
              folder(QStringLiteral("roms")) + QStringLiteral("Beta.nes"));
}

TEST_P(ContextMenu, OpenContainingFolderHandsTheDesktopTheFoldersUrl) {
    start();
    rightClick(0);
    trigger("mnuListOpenFolder");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(folder(QStringLiteral("roms"))));

    // A desktop that cannot open it: the user is told.
    menuOf()->setUrlOpener([](const QUrl&) { return false; });
    // trigger() hid the menu, so it is opened again before the next pick.
    rightClick(0);
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    trigger("mnuListOpenFolder");
    // With the opener returning false, exactly one message names the folder.
    EXPECT_EQ(fake.dialogs.messagePrompts(),
              QStringList{QStringLiteral("Vantro could not open the folder \"") +
                          folder(QStringLiteral("roms")) + QStringLiteral("\".")});
}

TEST_P(ContextMenu, CopyFullPathPutsThePathAndItsUrlOnTheClipboard) {
    start();
    rightClick(2);
    trigger("mnuListCopyPath");
    const QString path = folder(QStringLiteral("roms")) + QStringLiteral("Gamma.nes");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), path);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
}

TEST_P(ContextMenu, ANameAndFolderThatAreNotUtf8KeepTheirBytesInTheUrls) {
    // Runs only where file names are raw bytes.
    VANTRO_NEEDS_POSIX_HOST(ByteNames);
    // A folder and a ROM named in Latin-1: "Sp\xE9le/Caf\xE9.nes".
    const QByteArray folderBytes = QFile::encodeName(root.path()) + "/Sp\xE9le/";
    // Created with POSIX calls on the raw bytes, so the names stay exactly these bytes.
    ASSERT_EQ(::mkdir(folderBytes.constData(), 0755), 0);
    const QByteArray fileBytes = folderBytes + "Caf\xE9.nes";
    const int fd = ::open(fileBytes.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // QTemporaryDir cannot remove names that are not UTF-8: this test removes them.
    struct Remove {
        QByteArray file, folder;
        // Runs at scope end, even when an ASSERT returns early; the file goes before the folder
        // because rmdir only removes an empty folder.
        ~Remove() {
            ::unlink(file.constData());
            ::rmdir(folder.constData());
        }
    } remove{fileBytes, folderBytes};
    // The setting holds the decoded form of the byte path.
    state.settings.RomFolder = host::DecodeFileName(folderBytes);
    start();
    // One row means the file with the Latin-1 name is listed.
    ASSERT_EQ(list()->model()->rowCount(), 1);
    rightClick(0);
    trigger("mnuListCopyPath");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->urls().size(), 1);
    // The copied URL's path decodes back to the exact bytes on disk.
    EXPECT_EQ(QByteArray::fromPercentEncoding(data->urls()[0].path(QUrl::FullyEncoded).toLatin1()),
              fileBytes);
    EXPECT_TRUE(data->data(QStringLiteral("text/uri-list")).contains("/Sp%E9le/Caf%E9.nes"));
    // The text is the display form of the same name.
    EXPECT_EQ(data->text(), host::DisplayFileName(host::DecodeFileName(fileBytes)));

    rightClick(0);
    trigger("mnuListOpenFolder");
    ASSERT_EQ(opened.size(), 1u);
    // The folder's URL keeps its bytes too.
    EXPECT_EQ(QByteArray::fromPercentEncoding(opened[0].path(QUrl::FullyEncoded).toLatin1()),
              folderBytes);
}

// The event goes straight to the title view's viewport, as rightClick does above.
TEST_F(WindowTest, EditTitleInTheTitleListsMenuRenamesTheEntry) {
    state.settings.UseCustomListBox = true;
    addRoms({QStringLiteral("Alpha.nes"), QStringLiteral("Beta.nes")});
    openShown();
    ListContextMenu* menu = window->titleMenu;
    const QPoint at =
        window->lstRomFiles->visualRect(window->lstRomFiles->model()->index(1, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                            window->lstRomFiles->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(window->lstRomFiles->viewport(), &event);
    ASSERT_TRUE(menu->menu()->isVisible());
    menu->menu()->hide();
    // The answer is queued before the trigger so the title prompt gets "Bravo".
    fake.dialogs.answerInput(QStringLiteral("Bravo"));
    menu->menu()->findChild<QAction*>(QStringLiteral("mnuListEditTitle"))->trigger();
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_EQ(fake.dialogs.calls[0].prompt, QStringLiteral("Enter new title for: Beta.nes"));
    EXPECT_EQ(window->lstRomFiles->itemText(1), QStringLiteral("Bravo"));
    // The file view's menu has no Edit Title action at all, not merely a hidden one.
    EXPECT_EQ(window->fileMenu->menu()->findChild<QAction*>(QStringLiteral("mnuListEditTitle")),
              nullptr);
}
