// The picture box decodes its pictures on a worker thread: choices made while a decode runs do not
// each decode (the waiting ones collapse to the newest), what a decode finds for a ROM no longer
// chosen is dropped, and the picture is decoded at the box's size, again when the box is resized.
#include "window_fixture.h"

#include "snapshots/thumbnail_pack.h"

#include <QAccessible>
#include <QImage>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace vantro;
using namespace vantro::testing;

namespace {

constexpr int Roms = 10;

/// Holds the worker in the read of one pack picture until the test lets it go.
class Gate {
public:
    void hold(const QString& fileName) {
        const std::lock_guard lock(m_mutex);
        m_held = fileName;
    }
    void release() {
        const std::lock_guard lock(m_mutex);
        m_held.clear();
        m_changed.notify_all();
    }
    bool waitUntilHolding() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_holding; });
    }
    /// Called by the worker before each read of a pack picture.
    void pass(const QString& path) {
        std::unique_lock lock(m_mutex);
        if (m_held.isEmpty() || !path.endsWith(u'/' + m_held))
            return;
        m_holding = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_held.isEmpty(); });
        m_holding = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_held;
    bool m_holding = false;
};

class PictureDecode : public WindowTest {
protected:
    Gate gate;
    std::atomic<int> decodes{0}; ///< pack pictures read to be decoded

    QString packRoot() const { return root.path() + QStringLiteral("/packs/"); }
    static QColor colour(int rom) { return QColor(QColor::fromHsv(rom * 30, 255, 255).rgb()); }

    void SetUp() override {
        WindowTest::SetUp();
        state.settings.UseCustomListBox = false;
        state.packPlaces = {packRoot(), {}};
        // "Game 0.nes" to "Game 9.nes", each with an in-game snap of its own colour, and
        // "None.nes" (sorted last) with no picture at all.
        const QString snaps = packRoot() + DefaultPackSystem + QStringLiteral("/Named_Snaps/");
        MakeFolder(snaps);
        for (int rom = 0; rom < Roms; ++rom) {
            WriteFile(folder(QStringLiteral("roms")) + name(rom) + QStringLiteral(".nes"));
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(colour(rom));
            ASSERT_TRUE(image.save(snaps + name(rom) + QStringLiteral(".png"), "PNG"));
        }
        WriteFile(folder(QStringLiteral("roms")) + QStringLiteral("None.nes"));
        fake.files.beforeHeadRead = [this](const QString& path) {
            if (!path.startsWith(packRoot()))
                return; // the ROM checks' reads
            ++decodes;
            gate.pass(path);
        };
    }
    void TearDown() override {
        gate.release(); // a failed test must not leave the worker held
        WindowTest::TearDown();
    }

    static QString name(int rom) { return QStringLiteral("Game %1").arg(rom); }
    void choose(int row) { window->flbRomFiles->setChosenIndex(row); }
    QColor shownColour() const {
        const PictureView& view = *window->imgSnapshot;
        return view.hasPicture() ? view.image().pixelColor(view.image().rect().center()) : QColor();
    }
    QString description() const {
        return QAccessible::queryAccessibleInterface(window->imgSnapshot)
            ->text(QAccessible::Description);
    }
};

TEST_F(PictureDecode, ChoicesMadeWhileAPictureDecodesCollapseToTheNewest) {
    gate.hold(name(0) + QStringLiteral(".png"));
    openShown();
    choose(0);
    ASSERT_TRUE(gate.waitUntilHolding());
    // As Down held through the list: each choice while the first still decodes.
    for (int row = 1; row < Roms; ++row)
        choose(row);
    EXPECT_FALSE(window->imgSnapshot->hasPicture()); // empty while the new ROM's picture decodes
    EXPECT_EQ(description(), PictureView::NoPictureText());
    gate.release();
    ASSERT_TRUE(waitForPictures());
    // The first decode ran on, and only the last choice's picture was decoded after it.
    EXPECT_EQ(decodes.load(), 2);
    EXPECT_EQ(shownColour(), colour(Roms - 1));
    EXPECT_EQ(description(), QStringLiteral("In-game snap: Game 9.png"));
}

TEST_F(PictureDecode, APictureFoundForARomNoLongerChosenIsDropped) {
    struct Case {
        const char* what;
        int chooseAfter; ///< the row chosen while the picture decodes
    };
    const std::vector<Case> cases{
        {"no ROM chosen", -1}, {"a ROM without pictures", Roms}, // "None.nes"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gate.hold(name(3) + QStringLiteral(".png"));
        openShown();
        choose(1);
        ASSERT_TRUE(waitForPictures());
        ASSERT_EQ(shownColour(), colour(1));
        choose(3);
        ASSERT_TRUE(gate.waitUntilHolding());
        choose(c.chooseAfter);
        gate.release();
        ASSERT_TRUE(waitForPictures());
        EXPECT_FALSE(window->imgSnapshot->hasPicture());
        EXPECT_EQ(description(), PictureView::NoPictureText());
        // The worker goes on with the next choice.
        choose(2);
        ASSERT_TRUE(waitForPictures());
        EXPECT_EQ(shownColour(), colour(2));
        window.reset();
    }
}

TEST_F(PictureDecode, ThePictureIsDecodedAtTheBoxsSizeAndAgainWhenTheBoxIsResized) {
    openShown();
    choose(4);
    ASSERT_TRUE(waitForPictures());
    PictureView& view = *window->imgSnapshot;
    const auto fitted = [&] {
        return FittedSize({64, 48}, view.pictureArea(), true); // a pack picture keeps its shape
    };
    EXPECT_EQ(view.image().size(), fitted());
    const QSize before = view.image().size();
    view.resize(view.size() + QSize(60, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.image().size() == fitted(); }))
        << view.image().width() << "x" << view.image().height();
    EXPECT_NE(view.image().size(), before);
    EXPECT_EQ(shownColour(), colour(4));
    EXPECT_EQ(description(), QStringLiteral("In-game snap: Game 4.png"));
}

} // namespace
