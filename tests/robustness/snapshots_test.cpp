// Snapshots and pack pictures that are huge or broken: choosing their ROM neither crashes nor
// hangs; the picture falls through to the next format or picture, or empties, and a huge
// snapshot is shown reduced. A screenshot saved for the chosen ROM shows by itself.
#include "snapshots/thumbnail_pack.h"
#include "support/forked_child.h"
#include "support/temp_root.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace vantro;
using namespace vantro::testing;

namespace {

quint32 crc32(QByteArrayView bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    return bigEndian32(quint32(data.size())) + type + data + bigEndian32(crc32(type + data));
}

/// A small PNG file whose valid header claims `width` × `height` pixels, with a few bytes of
/// picture data and no end.
QByteArray forgedPng(quint32 width, quint32 height) {
    const QByteArray header =
        bigEndian32(width) + bigEndian32(height) + QByteArray("\x08\x06\0\0\0", 5);
    return QByteArray("\x89PNG\r\n\x1A\n") + pngChunk("IHDR", header) +
           pngChunk("IDAT", QByteArray("\x78\x9C\x63\x60", 4));
}

/// A JPEG file that is only a frame header claiming `width` × `height` pixels.
QByteArray forgedJpeg(quint16 width, quint16 height) {
    QByteArray frame("\xFF\xD8\xFF\xC0\x00\x11\x08", 7);
    frame += char(height >> 8);
    frame += char(height & 0xFF);
    frame += char(width >> 8);
    frame += char(width & 0xFF);
    frame += QByteArray("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
    return frame;
}

/// A picture of one colour in `format`.
QByteArray encoded(QSize size, QColor colour, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

QByteArray firstHalf(const QByteArray& bytes) {
    return bytes.left(bytes.size() / 2);
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

class Snapshots : public TempRootTest {
protected:
    QString roms = folder(QStringLiteral("roms"));
    QString snaps = folder(QStringLiteral("snaps"));

    void SetUp() override {
        MakeFolder(root + QStringLiteral("/start"));
        AppSettings s = AppSettings::Defaults();
        s.RomFolder = roms;
        s.SnapshotFolder = snaps;
        s.StartupFolder = roms;
        seedStore(s, roms);
    }
};

TEST_F(Snapshots, HugeOrBrokenPicturesFallThroughOrEmptyTheView) {
    const struct {
        const char* rom;
        QList<QPair<const char*, QByteArray>> files; // extension, content
        std::optional<QColor> shown;                 // nothing: the picture empties
    } rows[] = {
        {"Forged PNG",
         {{".bmp", forgedPng(60'000, 60'000)}, {".png", encoded({8, 8}, Qt::green, "PNG")}},
         QColor(Qt::green)},
        {"Forged JPEG", {{".jpg", forgedJpeg(60'000, 60'000)}}, std::nullopt},
        {"Cut JPEG",
         {{".jpg", firstHalf(encoded({64, 64}, Qt::red, "JPG"))},
          {".png", encoded({8, 8}, Qt::blue, "PNG")}},
         QColor(Qt::blue)},
        {"Cut PNG", {{".png", firstHalf(encoded({64, 64}, Qt::red, "PNG"))}}, std::nullopt},
    };
    WriteFile(snaps + QStringLiteral("Plain.png"), encoded({8, 8}, Qt::white, "PNG"));
    WriteFile(roms + QStringLiteral("Plain.nes"));
    for (const auto& row : rows) {
        WriteFile(roms + QString::fromLatin1(row.rom) + QStringLiteral(".nes"));
        for (const auto& [extension, content] : row.files)
            WriteFile(snaps + QString::fromLatin1(row.rom) + QString::fromLatin1(extension),
                      content);
    }

    ProgramRun run(storeFile);
    run.start(root + QStringLiteral("/start"));
    const PictureView& picture = *run.window->imgSnapshot;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rom);
        run.clickTitle(QStringLiteral("Plain.nes")); // a picture on screen before each row
        ASSERT_TRUE(picture.hasPicture());
        run.clickTitle(QString::fromLatin1(row.rom) + QStringLiteral(".nes"));
        EXPECT_FALSE(run.window->grab().isNull()); // drawn at the view's size
        ASSERT_EQ(picture.hasPicture(), row.shown.has_value());
        if (row.shown) {
            EXPECT_TRUE(near(picture.image().pixelColor(0, 0), *row.shown));
        }
    }
    EXPECT_TRUE(run.dialogs.calls.empty());
    run.close();
}

TEST_F(Snapshots, SnapshotsThatAreNotFilesToReadFallThroughWithoutHoldingTheWindow) {
    // Named after the ROM: a FIFO (opening it would wait for a writer), a link to an endless
    // device and a file above the read limit (sparse: it costs no disk), then a real picture.
    const QByteArray base = QFile::encodeName(snaps + QStringLiteral("Game"));
    ASSERT_EQ(::mkfifo(base + ".bmp", 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", base + ".gif"), 0);
    WriteFile(base + ".jpg");
    ASSERT_EQ(::truncate(base + ".jpg", off_t(host::MaxReadFileSize + 1)), 0);
    WriteFile(snaps + QStringLiteral("Game.png"), encoded({8, 8}, Qt::green, "PNG"));
    WriteFile(roms + QStringLiteral("Game.nes"));

    // In a child with a time limit, so that a window held by a read fails the test.
    const vantro::testing::ChildReport report = vantro::testing::RunInChild(
        [&] {
            QStringList problems;
            ProgramRun run(storeFile);
            run.start(root + QStringLiteral("/start"));
            run.clickTitle(QStringLiteral("Game.nes"));
            const PictureView& picture = *run.window->imgSnapshot;
            if (!picture.hasPicture())
                problems << QStringLiteral("no picture shown");
            else if (!near(picture.image().pixelColor(0, 0), Qt::green))
                problems << QStringLiteral("not the PNG shown");
            if (!run.dialogs.calls.empty())
                problems << QStringLiteral("a box: ") + run.dialogs.calls[0].prompt;
            run.close();
            return problems;
        },
        {.seconds = 30, .memoryBytes = qint64(1024) * 1024 * 1024});
    EXPECT_TRUE(report.text.isEmpty()) << report.text.toStdString();
}

TEST_F(Snapshots, AHugeRealPictureIsShownReduced) {
    // 12000 × 12000 pixels of one grey: a few hundred kilobytes as a JPEG file.
    constexpr int Side = 12'000;
    {
        QImage huge(Side, Side, QImage::Format_Grayscale8);
        huge.fill(QColor(200, 200, 200));
        ASSERT_TRUE(huge.save(snaps + QStringLiteral("Huge.jpg"), "JPG", 50));
    }
    WriteFile(roms + QStringLiteral("Huge.nes"));

    ProgramRun run(storeFile);
    run.start(root + QStringLiteral("/start"));
    run.clickTitle(QStringLiteral("Huge.nes"));
    const PictureView& picture = *run.window->imgSnapshot;
    ASSERT_TRUE(picture.hasPicture());
    EXPECT_LT(picture.image().width(), Side);
    EXPECT_LT(picture.image().height(), Side);
    EXPECT_TRUE(near(picture.image().pixelColor(0, 0), QColor(200, 200, 200)));
    EXPECT_FALSE(run.window->grab().isNull());
    run.close();
}

TEST_F(Snapshots, AScreenshotOfTheChosenRomShowsWithinASecond) {
    // The emulator saves its screenshots beside the others while its ROM stays chosen here.
    WriteFile(roms + QStringLiteral("Game.nes"));
    WriteFile(roms + QStringLiteral("Other.nes"));
    ProgramRun run(storeFile);
    run.start(root + QStringLiteral("/start"));
    run.clickTitle(QStringLiteral("Game.nes"));
    const PictureView& picture = *run.window->imgSnapshot;
    ASSERT_FALSE(picture.hasPicture());
    const auto shows = [&](QColor colour) {
        return QTest::qWaitFor(
            [&] { return picture.hasPicture() && near(picture.image().pixelColor(0, 0), colour); },
            1000);
    };
    const struct {
        const char* file; // saved in the snapshot folder
        QColor shown;     // what the box shows within a second
    } steps[] = {
        {"Game-0.png", Qt::red},     // the first screenshot: the box was empty
        {"Game-1.png", Qt::green},   // the next one replaces the first
        {"Other-0.png", Qt::green},  // another ROM's: nothing changes
        {"Game_05.png", Qt::yellow}, // a numbered one counts as well
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.file);
        WriteFile(snaps + QString::fromLatin1(step.file), encoded({8, 8}, step.shown, "PNG"));
        if (QString::fromLatin1(step.file).startsWith(u"Other")) {
            QTest::qWait(500);
            EXPECT_TRUE(near(picture.image().pixelColor(0, 0), step.shown));
        } else {
            EXPECT_TRUE(shows(step.shown));
        }
    }
    EXPECT_EQ(run.window->SnapshotNumber, 4); // picture 5, and the clicks go on from there
    EXPECT_TRUE(run.dialogs.calls.empty());
    run.close();
}

TEST_F(Snapshots, BadPackPicturesAreSkippedWholeWithoutHoldingTheWindow) {
    const QString packs = folder(QStringLiteral("packs"));
    const QString system = packs + DefaultPackSystem + u'/';
    const auto pack = [&](const QString& kind, const QString& rom) {
        MakeFolder(system + kind);
        return QFile::encodeName(system + kind + u'/' + rom + QStringLiteral(".png"));
    };
    // Each ROM's in-game snap is bad in its own way; its title screen is a good green one.
    const struct {
        const char* rom;
        std::function<void(const QByteArray& path)> make;
    } rows[] = {
        {"Text", [](const QByteArray& path) { WriteFile(QFile::decodeName(path), "not a PNG"); }},
        {"Jpeg",
         [](const QByteArray& path) {
             WriteFile(QFile::decodeName(path), encoded({8, 8}, Qt::red, "JPG"));
         }},
        {"Cut",
         [](const QByteArray& path) {
             WriteFile(QFile::decodeName(path), firstHalf(encoded({64, 64}, Qt::red, "PNG")));
         }},
        {"Claims huge",
         [](const QByteArray& path) {
             WriteFile(QFile::decodeName(path), forgedPng(20'000, 20'000));
         }},
        {"Larger than a pack picture",
         [](const QByteArray& path) {
             WriteFile(QFile::decodeName(path), encoded({3000, 3000}, Qt::red, "PNG"));
         }},
        {"Fifo", [](const QByteArray& path) { ASSERT_EQ(::mkfifo(path, 0644), 0); }},
        {"Loop",
         [](const QByteArray& path) {
             ASSERT_EQ(::symlink(path + ".other", path), 0);
             ASSERT_EQ(::symlink(path, path + ".other"), 0);
         }},
        {"Folder", [](const QByteArray& path) { MakeFolder(QFile::decodeName(path)); }},
    };
    for (const auto& row : rows) {
        const QString rom = QString::fromLatin1(row.rom);
        WriteFile(roms + rom + QStringLiteral(".nes"));
        row.make(pack(QStringLiteral("Named_Snaps"), rom));
        WriteFile(QFile::decodeName(pack(QStringLiteral("Named_Titles"), rom)),
                  encoded({16, 12}, Qt::green, "PNG"));
    }
    // A ROM whose only pack picture is cut short: nothing is shown, not half a picture.
    WriteFile(roms + QStringLiteral("Only cut.nes"));
    WriteFile(QFile::decodeName(pack(QStringLiteral("Named_Boxarts"), QStringLiteral("Only cut"))),
              firstHalf(encoded({64, 64}, Qt::red, "PNG")));

    const vantro::testing::ChildReport report = vantro::testing::RunInChild(
        [&] {
            QStringList problems;
            ProgramRun run(storeFile);
            run.state.packPlaces = {packs, {}};
            run.start(root + QStringLiteral("/start"));
            const PictureView& picture = *run.window->imgSnapshot;
            for (const auto& row : rows) {
                run.clickTitle(QString::fromLatin1(row.rom) + QStringLiteral(".nes"));
                if (!picture.hasPicture() || !near(picture.image().pixelColor(8, 6), Qt::green) ||
                    !picture.accessibleDescription().startsWith(u"Title screen: "))
                    problems << QString::fromLatin1(row.rom) + QStringLiteral(": not the title");
            }
            run.clickTitle(QStringLiteral("Only cut.nes"));
            if (picture.hasPicture())
                problems << QStringLiteral("Only cut: a picture shown");
            if (!run.dialogs.calls.empty())
                problems << QStringLiteral("a box: ") + run.dialogs.calls[0].prompt;
            run.close();
            return problems;
        },
        {.seconds = 30, .memoryBytes = qint64(1024) * 1024 * 1024});
    EXPECT_TRUE(report.text.isEmpty()) << report.text.toStdString();
}

} // namespace
