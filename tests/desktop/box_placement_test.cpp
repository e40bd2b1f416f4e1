// Where the toolkit's boxes open: centred on the main window, also right after another box has
// closed. Only a platform that places windows (X11 with openbox) shows where a box lands; the
// others check the box's owner alone.

#include "app/dialogs/native_dialogs.h"
#include "support/real_program.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace vantro {
namespace {

using namespace vantro::testing;

bool platformPlacesWindows() {
    const QString platform = QGuiApplication::platformName();
    return !platform.startsWith(QStringLiteral("wayland")) && platform != u"offscreen";
}

/// What is seen of a box once it is shown and framed.
struct SeenBox {
    QWidget* owner = nullptr;
    QPoint centre; ///< of its outer geometry
};

/// Runs `open`, which shows one modal box and waits for it; notes the box once the window
/// manager has framed it (or after two seconds without a frame) and closes it with Escape.
void seeBox(const std::function<void()>& open, SeenBox& seen) {
    bool done = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr || !box->isVisible() || done)
            return;
        done = true;
        poll.stop();
        // Under no window manager the frame never comes; the box is looked at all the same.
        const bool framed =
            QTest::qWaitFor([box] { return !box->windowHandle()->frameMargins().isNull(); }, 2000);
        Q_UNUSED(framed);
        // Where the window system has the box. (QWidget::frameGeometry() can stay at a 1 x 1
        // rectangle for a box that is plainly shown and framed, so it is not asked.)
        const auto placed = [box] { return box->windowHandle()->frameGeometry(); };
        // A move by the window manager after the frame, if any: the box is looked at once its
        // place has stayed the same for 150 ms (at most two seconds).
        QRect last = placed();
        for (int waited = 0; waited < 2000; waited += 150) {
            QTest::qWait(150);
            if (placed() == last)
                break;
            last = placed();
        }
        seen.owner = box->parentWidget();
        seen.centre = placed().center();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    poll.start();
    open();
    EXPECT_TRUE(done) << "no box was shown";
}

class BoxPlacement : public ::testing::Test {
protected:
    ProcessGuard guard;
    QTemporaryDir root;

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("roms")));
        QSettings seed(root.filePath(QStringLiteral("Vantro.conf")), QSettings::IniFormat);
        seed.setValue(QStringLiteral("Settings/RomFolder"), root.filePath(QStringLiteral("roms")));
        seed.sync();
    }
};

TEST_F(BoxPlacement, EveryBoxIsCentredOnTheMainWindowWhateverClosedBeforeIt) {
    ProgramRun run(root.filePath(QStringLiteral("Vantro.conf")));
    run.start(root.path()); // placed at its default place, away from the screen's centre
    NativeDialogs dialogs;
    const auto message = [&] {
        dialogs.messageBox(QStringLiteral("Cannot rename, the caption already exists!"),
                           host::BoxStyle::OkWarning, {});
    };
    const auto input = [&] {
        dialogs.inputBox(QStringLiteral("Enter a new title:"), {}, QStringLiteral("Title"));
    };
    const struct {
        const char* road;
        std::function<void()> before; ///< a box shown and closed first, if any
        std::function<void()> box;
    } rows[] = {
        {"a message box on its own", {}, message},
        {"a message box after an input box", input, message},
        {"an input box after a message box", message, input},
        {"a message box after a message box", message, message},
    };
    const QRect window = run.window->windowHandle()->frameGeometry();
    // Qt centres a box by the size it has when it is shown, and the window manager's frame
    // shifts it a little: a box counts as centred when its centre is in the middle of the
    // window, within a quarter of the window's width and height. The screen's centre is not.
    const QRect middle(window.x() + window.width() / 4, window.y() + window.height() / 4,
                       window.width() / 2, window.height() / 2);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.road);
        if (row.before) {
            SeenBox first;
            seeBox(row.before, first);
        }
        SeenBox seen;
        seeBox(row.box, seen); // at once, as a program's second box follows its first
        EXPECT_EQ(seen.owner, run.window.get());
        if (platformPlacesWindows()) {
            EXPECT_TRUE(middle.contains(seen.centre))
                << "box centred at " << seen.centre.x() << ',' << seen.centre.y()
                << ", main window at " << window.x() << ',' << window.y() << ' ' << window.width()
                << 'x' << window.height();
        }
    }
    if (!platformPlacesWindows())
        GTEST_SKIP() << "the owners are right; where a box lands is not checked on "
                     << QGuiApplication::platformName().toStdString()
                     << ", which does not let the program place its windows";
}

} // namespace
} // namespace vantro
