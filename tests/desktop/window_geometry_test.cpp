// The main window on the platforms users have: a window manager that frames the window and
// answers geometry requests late (X11 with openbox), a compositor that places the window itself
// (Wayland with weston), and the offscreen platform. run-on.sh starts each one's server.

#include "app/base/app_icon.h"
#include "app/base/twips.h"
#include "support/real_program.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

/// Readable rectangles in test failures.
inline void PrintTo(const QRect& r, std::ostream* out) {
    *out << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
inline void PrintTo(const QPoint& p, std::ostream* out) {
    *out << p.x() << ',' << p.y();
}

namespace vantro {
namespace {

using namespace vantro::testing;

class DesktopWindow : public ::testing::Test {
protected:
    ProcessGuard guard;
    QTemporaryDir root;
    QString storeFile;

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        storeFile = root.filePath(QStringLiteral("Vantro.conf"));
        for (const char* name : {"start", "roms"})
            ASSERT_TRUE(QDir(root.path()).mkdir(QString::fromLatin1(name)));
        for (const char* name : {"a.nes", "b.nes", "c.nes"})
            WriteFile(root.filePath(QStringLiteral("roms/") + QString::fromLatin1(name)));
        QSettings seed(storeFile, QSettings::IniFormat);
        seed.setValue(QStringLiteral("Settings/RomFolder"), root.filePath(QStringLiteral("roms")));
        seed.sync();
    }

    /// One start of the program, once its window is placed.
    std::unique_ptr<ProgramRun> startPlaced() {
        auto run = std::make_unique<ProgramRun>(storeFile);
        run->start(root.filePath(QStringLiteral("start")));
        QTest::qWait(100); // late answers from the window manager, if any, arrive meanwhile
        return run;
    }

    QRect storedGeometry() const {
        const auto s = storedSection(storeFile, QStringLiteral("Settings"));
        return {s.value(QStringLiteral("FormLeft")).toInt(),
                s.value(QStringLiteral("FormTop")).toInt(),
                s.value(QStringLiteral("FormWidth")).toInt(),
                s.value(QStringLiteral("FormHeight")).toInt()};
    }
};

bool platformPlacesWindows() {
    return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

TEST_F(DesktopWindow, StartAndCloseRoundsKeepTheDefaultGeometry) {
    std::vector<QRect> stored;
    for (int round = 0; round < 3; ++round) {
        auto run = startPlaced();
        run->close();
        stored.push_back(storedGeometry());
    }
    // The default outer size comes back within one pixel, and does not change from round to round.
    EXPECT_NEAR(stored[0].width(), 7410, TwipsPerPixel);
    EXPECT_NEAR(stored[0].height(), 5130, TwipsPerPixel);
    EXPECT_EQ(stored[1], stored[0]);
    EXPECT_EQ(stored[2], stored[0]);
    if (!platformPlacesWindows()) {
        // The compositor places the window and does not say where: the start-up place stays.
        EXPECT_EQ(stored[0].topLeft(), QPoint(2220, 1500));
    }
}

TEST_F(DesktopWindow, ClosedAtOnceAfterItIsShownItKeepsTheStartUpGeometry) {
    // Closed before the window manager has framed and placed it, the window has not yet the
    // geometry the user sees: the stored one stays.
    for (const int waitMs : {0, 5, 20, 60}) {
        ProgramRun run(storeFile);
        ASSERT_TRUE(QDir::setCurrent(root.filePath(QStringLiteral("start"))));
        run.window = Main(run.state, run.host);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(run.window.get()));
        QTest::qWait(waitMs);
        run.close();
        const QRect stored = storedGeometry();
        EXPECT_NEAR(stored.width(), 7410, TwipsPerPixel) << "after " << waitMs << " ms";
        EXPECT_NEAR(stored.height(), 5130, TwipsPerPixel) << "after " << waitMs << " ms";
        if (platformPlacesWindows()) {
            EXPECT_EQ(stored.topLeft(), QPoint(2220, 1500)) << "after " << waitMs << " ms";
        }
    }
}

TEST_F(DesktopWindow, AStoredPlaceAndSizeComeBack) {
    QSettings seed(storeFile, QSettings::IniFormat);
    const QRect wanted(1500, 1200, 9000, 6000);
    seed.setValue(QStringLiteral("Settings/FormLeft"), wanted.left());
    seed.setValue(QStringLiteral("Settings/FormTop"), wanted.top());
    seed.setValue(QStringLiteral("Settings/FormWidth"), wanted.width());
    seed.setValue(QStringLiteral("Settings/FormHeight"), wanted.height());
    seed.sync();
    for (int round = 0; round < 2; ++round) {
        auto run = startPlaced();
        if (platformPlacesWindows()) {
            EXPECT_EQ(run->window->frameGeometry(), PixelRect(1500, 1200, 9000, 6000));
        } else {
            EXPECT_EQ(run->window->frameGeometry().size(), PixelRect(0, 0, 9000, 6000).size());
        }
        run->close();
        EXPECT_EQ(storedGeometry(), wanted) << "round " << round;
    }
}

// A geometry stored on a larger screen (or at another scale) comes back fitted to this one, and
// the fitted one is stored.
TEST_F(DesktopWindow, AStoredGeometryThatDoesNotFitTheScreenIsFittedToIt) {
    QSettings seed(storeFile, QSettings::IniFormat);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect tooLarge = QRect(201, 200, available.width(), available.height() - 40);
    seed.setValue(QStringLiteral("Settings/FormLeft"), ToTwips(tooLarge.left()));
    seed.setValue(QStringLiteral("Settings/FormTop"), ToTwips(tooLarge.top()));
    seed.setValue(QStringLiteral("Settings/FormWidth"), ToTwips(tooLarge.width()));
    seed.setValue(QStringLiteral("Settings/FormHeight"), ToTwips(tooLarge.height()));
    seed.sync();
    auto run = startPlaced();
    const QRect frame = run->window->frameGeometry();
    EXPECT_LE(frame.width(), available.width());
    EXPECT_LE(frame.height(), available.height());
    if (platformPlacesWindows()) {
        EXPECT_TRUE(available.contains(frame))
            << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x' << frame.height();
    }
    run->close();
    const QRect stored = storedGeometry();
    EXPECT_LE(stored.width(), ToTwips(available.width()));
    EXPECT_LE(stored.height(), ToTwips(available.height()));
    if (platformPlacesWindows()) {
        EXPECT_TRUE(QRect(ToTwips(available.left()), ToTwips(available.top()),
                          ToTwips(available.width()), ToTwips(available.height()))
                        .contains(stored));
    }
}

// The set-up that follows the settings dialog places the window from the stored values and fits
// that place to the screen, as the start does: a place stored on a larger screen does not leave
// the window hanging past the edges, the status bar cut off.
TEST_F(DesktopWindow, SetupAgainFitsTheStoredPlaceToTheScreen) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // 820 x 600 where the screen has room for it (offscreen's is 800 x 600), 96 px past the
    // right edge and 32 px past the bottom.
    const QSize size = QSize(820, 600).boundedTo(available.size() - QSize(100, 100));
    const QRect hanging(QPoint(available.right() + 1 + 96 - size.width(),
                               available.bottom() + 1 + 32 - size.height()),
                        size);
    QSettings seed(storeFile, QSettings::IniFormat);
    seed.setValue(QStringLiteral("Settings/FormLeft"), ToTwips(hanging.left()));
    seed.setValue(QStringLiteral("Settings/FormTop"), ToTwips(hanging.top()));
    seed.setValue(QStringLiteral("Settings/FormWidth"), ToTwips(hanging.width()));
    seed.setValue(QStringLiteral("Settings/FormHeight"), ToTwips(hanging.height()));
    seed.sync();
    const QRect fitted = hanging.translated(-96, -32);

    auto run = startPlaced();
    frmVantro& window = *run->window;
    for (int round = 0; round < 2; ++round) {
        window.SetupSequence(); // as after Settings → Save
        QTest::qWait(300);      // the window manager's answers come meanwhile
        const QRect frame = window.frameGeometry();
        EXPECT_EQ(frame.size(), size) << "round " << round;
        if (platformPlacesWindows()) {
            EXPECT_EQ(frame, fitted) << "round " << round;
            EXPECT_TRUE(available.contains(frame)) << "round " << round;
        }
    }
    run->close();
}

TEST_F(DesktopWindow, StatusBarCommandOnAMaximizedWindowRestoresItInPlaceThenChangesItsHeight) {
    auto run = startPlaced();
    frmVantro& window = *run->window;
    const QRect normal = window.frameGeometry();
    const int bar = window.stbStatusBar->height();
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }, 5000));
    QTest::qWait(200);

    window.StatusBarCommand();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.frameGeometry().height() == normal.height() - bar; }, 5000))
        << "height " << window.frameGeometry().height() << ", normal " << normal.height()
        << ", bar " << bar;
    EXPECT_EQ(window.frameGeometry().width(), normal.width());
    EXPECT_FALSE(window.stbStatusBar->isVisible());
    if (platformPlacesWindows()) {
        // Back where it was before it was maximized, not in a corner.
        QTest::qWait(300); // a late move from the window manager would come meanwhile
        EXPECT_EQ(window.frameGeometry().topLeft(), normal.topLeft());
    }
    run->close();
}

// The window manager or compositor puts a window back to normal later. A size given before
// that would be taken with a maximized window's frame (X11), or would not match the maximized
// state that the compositor still holds, which then ends the program (Wayland).
TEST_F(DesktopWindow, SetupAgainOnAMaximizedWindowPutsItBackAtItsStoredSize) {
    auto run = startPlaced();
    frmVantro& window = *run->window;
    const QRect normal = window.frameGeometry();
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }, 5000));
    QTest::qWait(50);

    window.SetupSequence();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.frameGeometry().size() == normal.size(); }, 5000))
        << "size " << window.frameGeometry().width() << " x " << window.frameGeometry().height()
        << ", normal " << normal.width() << " x " << normal.height();
    QTest::qWait(300); // a protocol error ends the program meanwhile
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(window.frameGeometry().size(), normal.size());
    if (platformPlacesWindows()) {
        EXPECT_EQ(window.frameGeometry().topLeft(), normal.topLeft());
    }
    run->close();
}

TEST_F(DesktopWindow, ScreenReadersReadTheStatusBarPanelsAsShown) {
    auto run = startPlaced();
    const struct {
        const char* key;
        QString name;
        QString description;
    } panels[] = {
        {"pRomCount", QStringLiteral("File Count: 3"),
         QStringLiteral("The current number of ROMs listed")},
        {"pEmuExe", QStringLiteral("fceux"),
         QStringLiteral("The emulator used to launch the listed ROMs")},
    };
    for (const auto& p : panels) {
        QLabel* label = run->window->panel(QString::fromLatin1(p.key));
        ASSERT_NE(label, nullptr) << p.key;
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(reader, nullptr) << p.key;
        EXPECT_EQ(reader->text(QAccessible::Name), p.name) << p.key;
        EXPECT_EQ(reader->text(QAccessible::Description), p.description) << p.key;
    }
    run->close();
}

// The sizes of the icon pictures the window system holds for `window`, as xprop lists them.
QList<QSize> windowSystemIconSizes(const QWidget& window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("_NET_WM_ICON")});
    EXPECT_TRUE(xprop.waitForFinished(10'000)) << xprop.errorString().toStdString();
    QList<QSize> sizes;
    static const QRegularExpression picture(QStringLiteral(R"(Icon \((\d+) x (\d+)\))"));
    for (auto found = picture.globalMatch(QString::fromUtf8(xprop.readAllStandardOutput()));
         found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        sizes.push_back({match.captured(1).toInt(), match.captured(2).toInt()});
    }
    return sizes;
}

TEST_F(DesktopWindow, TheMainWindowHasTheProgramIconAndTheOtherWindowsKeepIt) {
    QGuiApplication::setWindowIcon(AppIcon());
    auto run = startPlaced();
    // Boxes and dialogs take it from the application.
    EXPECT_EQ(QGuiApplication::windowIcon().availableSizes(), AppIcon().availableSizes());
    EXPECT_EQ(run->window->windowIcon().availableSizes(), AppIcon().availableSizes());
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        // Every picture, for the window manager and the task bar.
        EXPECT_EQ(windowSystemIconSizes(*run->window), AppIcon().availableSizes());
    }
    run->close();
    QGuiApplication::setWindowIcon(QIcon());
}

} // namespace
} // namespace vantro
