// The ROM lists' tooltips in both views, read from the files only when a tooltip shows, and
// the emulator's own snapshots stepped through by clicks on the picture.
#include "window_fixture.h"

#include "host/file_names.h"
#include "identify/rom_hashes.h"
#include "identify/rom_identities.h"
#include "support/posix_host_only.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QProgressDialog>
#include <QTimer>
#include <QToolTip>

using namespace vantro;
using namespace vantro::testing;

namespace {

// An iNES file: mapper 1, 128 KiB PRG-ROM, CHR-RAM, battery, vertical mirroring.
QByteArray InesRom() {
    QByteArray bytes("NES\x1A\x08\x00\x13\x00", 8);
    bytes.append(8, '\0');
    bytes.append(128 * 1024, '\xEA');
    return bytes;
}

const QString InesRomText =
    QStringLiteral("iNES header\nMapper 1\nPRG-ROM: 128 KiB\nCHR-RAM (no CHR-ROM)\n"
                   "Mirroring: vertical\nBattery-backed memory\nTV system: NTSC");

class RomToolTips : public WindowTest {
protected:
    /// The title view over a ROM folder with a DAT that lists alpha.nes without its header.
    void openWithADat() {
        const HashedBytes alpha = *HashRom(InesRom()).withoutHeader;
        WriteFile(folder(QStringLiteral("roms")) + QStringLiteral("set.dat"),
                  QStringLiteral("game (\n name \"Alpha Game (USA)\"\n rom ( name alpha.nes "
                                 "size %1 crc %2 sha1 %3 )\n)\n")
                      .arg(alpha.size)
                      .arg(alpha.crc32, 8, 16, QLatin1Char('0'))
                      .arg(QString::fromLatin1(alpha.sha1.toHex()))
                      .toUtf8());
        state.settings.UseCustomListBox = true;
        state.identityPlaces = {root.filePath(QStringLiteral("dat")),
                                root.filePath(QStringLiteral("cache/rom-hashes"))};
        openShown();
    }

    void SetUp() override {
        WindowTest::SetUp();
        WriteFile(folder(QStringLiteral("roms")) + QStringLiteral("alpha.nes"), InesRom());
        WriteFile(folder(QStringLiteral("roms")) + QStringLiteral("Beta.nes"), "not a ROM");
    }

    // The tooltip the list's model gives for the entry shown as `text`.
    static QString toolTipOf(QAbstractItemView& view, const QString& text) {
        QAbstractItemModel& model = *view.model();
        const QModelIndexList found =
            model.match(model.index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
        if (found.isEmpty())
            return QStringLiteral("<no entry %1>").arg(text);
        return model.data(found.first(), Qt::ToolTipRole).toString();
    }
};

TEST_F(RomToolTips, StartUpReadsNoFile) {
    for (const bool titleView : {false, true}) {
        SCOPED_TRACE(titleView ? "title view" : "file view");
        state.settings.UseCustomListBox = titleView;
        fake.files.factLooks = fake.files.headReads = 0;
        openShown();
        QTest::qWait(50);
        EXPECT_EQ(fake.files.factLooks, 0);
        EXPECT_EQ(fake.files.headReads, 0);
        window.reset();
    }
}

TEST_F(RomToolTips, FileViewTellsWhatEachFileSays) {
    openShown();
    EXPECT_EQ(toolTipOf(*window->flbRomFiles, QStringLiteral("alpha.nes")), InesRomText);
    EXPECT_EQ(toolTipOf(*window->flbRomFiles, QStringLiteral("Beta.nes")),
              QStringLiteral("File size: 9 bytes\nNo iNES header"));
    EXPECT_EQ(fake.files.headReads, 2);
    // Asked again: the file is unchanged, so it is not read again.
    EXPECT_EQ(toolTipOf(*window->flbRomFiles, QStringLiteral("alpha.nes")), InesRomText);
    EXPECT_EQ(fake.files.headReads, 2);
}

TEST_F(RomToolTips, TitleViewPutsTheFileNameFirst) {
    state.settings.UseCustomListBox = true;
    fake.store.committed.insert({CustomCaptionsSection, QStringLiteral("alpha.nes")},
                                QStringLiteral("The Alpha Game"));
    openShown();
    EXPECT_EQ(toolTipOf(*window->lstRomFiles, QStringLiteral("The Alpha Game")),
              QStringLiteral("alpha.nes\n") + InesRomText);
    EXPECT_EQ(toolTipOf(*window->lstRomFiles, QStringLiteral("Beta.nes")),
              QStringLiteral("Beta.nes\nFile size: 9 bytes\nNo iNES header"));
}

TEST_F(RomToolTips, AFileNameThatLooksLikeMarkupShowsAsWritten) {
    state.settings.UseCustomListBox = true;
    WriteFile(folder(QStringLiteral("roms")) + QStringLiteral("<i>odd.nes"), "x");
    openShown();
    EXPECT_EQ(toolTipOf(*window->lstRomFiles, QStringLiteral("<i>odd.nes")),
              QStringLiteral("<p style=\"white-space:pre\">&lt;i&gt;odd.nes\n"
                             "File size: 1 byte\nNo iNES header</p>"));
}

TEST_F(RomToolTips, TheListShowsItAsItsTooltip) {
    openShown();
    FileListBox& list = *window->flbRomFiles;
    const QModelIndexList found =
        list.model()->match(list.model()->index(0, 0), Qt::DisplayRole, QStringLiteral("alpha.nes"),
                            1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    const QPoint at = list.visualRect(found.first()).center();
    QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &help);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), InesRomText);
    QToolTip::hideText();
}

// With a DAT, each tooltip says which game the ROM is, and Options → Name Titles from DAT gives
// the verified ROMs' titles the games' names, stored as edited titles are.
TEST_F(RomToolTips, WithADatTheToolTipsNameTheGameAndTheTitlesCanTakeTheNames) {
    openWithADat();
    window->romList->startIdentifying();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->romList->identities().isChecking(); }));

    EXPECT_EQ(toolTipOf(*window->lstRomFiles, QStringLiteral("alpha.nes")),
              QStringLiteral("alpha.nes\nVerified: Alpha Game (USA)\n") + InesRomText);
    EXPECT_EQ(toolTipOf(*window->lstRomFiles, QStringLiteral("Beta.nes")),
              QStringLiteral("Beta.nes\nNot in the DAT\nFile size: 9 bytes\nNo iNES header"));

    fake.dialogs.answerMessage(host::BoxResult::Ok);
    window->mnuOptions->aboutToShow();
    ASSERT_TRUE(window->mnuOptionsNameTitles->isEnabled());
    window->mnuOptionsNameTitles->trigger();
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_EQ(fake.dialogs.calls[0].prompt, QStringLiteral("1 title was named from the DAT."));
    QStringList titles;
    for (int row = 0; row < window->lstRomFiles->count(); ++row)
        titles << window->lstRomFiles->itemText(row);
    EXPECT_EQ(titles,
              QStringList({QStringLiteral("Alpha Game (USA)"), QStringLiteral("Beta.nes")}));
    EXPECT_EQ(fake.store.value(CustomCaptionsSection, QStringLiteral("alpha.nes")),
              QStringLiteral("Alpha Game (USA)"));
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("cache/rom-hashes"))));
}

// A verified ROM whose name is not valid UTF-8 is named like its twins: its title, shown with
// U+FFFD for the stray bytes, is still the one it started with.
TEST_F(RomToolTips, NameTitlesFromDatNamesARomWhoseNameIsNotUtf8LikeItsTwins) {
    VANTRO_NEEDS_POSIX_HOST(ByteNames);
    const QString bad = host::DecodeFileName("bad\xff\xfename.nes");
    WriteFile(folder(QStringLiteral("roms")) + bad, InesRom());
    WriteFile(folder(QStringLiteral("roms")) + QStringLiteral("alpha twin.nes"), InesRom());
    openWithADat();
    window->romList->startIdentifying();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->romList->identities().isChecking(); }));
    ASSERT_TRUE(toolTipOf(*window->lstRomFiles, host::DisplayFileName(bad))
                    .contains(QStringLiteral("Verified: Alpha Game (USA)")));

    fake.dialogs.answerMessage(host::BoxResult::Ok);
    window->mnuOptionsNameTitles->trigger();
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_EQ(fake.dialogs.calls[0].prompt, QStringLiteral("3 titles were named from the DAT."));
    QStringList named;
    for (const QString& name : {QStringLiteral("alpha.nes"), QStringLiteral("alpha twin.nes"), bad})
        named << fake.store.value(CustomCaptionsSection, name).value_or(QStringLiteral("<none>"));
    named.sort();
    EXPECT_EQ(named, QStringList({QStringLiteral("Alpha Game (USA)"),
                                  QStringLiteral("Alpha Game (USA) (2)"),
                                  QStringLiteral("Alpha Game (USA) (3)")}));
}

// While the check runs, the command waits behind a progress dialog: its Cancel names nothing,
// and once the check is over the dialog closes by itself and the titles are named.
TEST_F(RomToolTips, NameTitlesFromDatWaitsForTheCheckBehindAProgressDialog) {
    std::atomic<bool> held{true};
    fake.files.beforeHeadRead = [&](const QString&) {
        while (held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    openWithADat();
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "waited for");
        held = true;
        window->romList->startIdentifying();
        ASSERT_TRUE(window->romList->identities().isChecking());
        bool sawProgress = false;
        QTimer::singleShot(0, window.get(), [&] {
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            sawProgress = progress != nullptr;
            if (progress && cancel)
                progress->cancel();
            held = false;
        });
        if (!cancel)
            fake.dialogs.answerMessage(host::BoxResult::Ok);
        window->mnuOptionsNameTitles->trigger();
        EXPECT_TRUE(sawProgress) << "no progress dialog while the check ran";
        EXPECT_EQ(fake.store.value(CustomCaptionsSection, QStringLiteral("alpha.nes")).has_value(),
                  !cancel);
        EXPECT_EQ(fake.dialogs.calls.size(), cancel ? 0u : 1u);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->romList->identities().isChecking(); }));
    }
    fake.files.beforeHeadRead = nullptr;
}

TEST_F(RomToolTips, ClicksStepThroughTheEmulatorsOwnSnapshots) {
    const auto snapshot = [this](const QString& name, QColor colour) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(folder(QStringLiteral("snaps")) + name));
    };
    snapshot(QStringLiteral("alpha-0.png"), Qt::red);
    snapshot(QStringLiteral("alpha-1.png"), Qt::green);
    snapshot(QStringLiteral("alpha_03.png"), Qt::blue); // a written name wins
    snapshot(QStringLiteral("alpha-2.png"), Qt::yellow);
    for (const bool titleView : {false, true}) {
        SCOPED_TRACE(titleView ? "title view" : "file view");
        state.settings.UseCustomListBox = titleView;
        openShown();
        ChoiceListView& list =
            titleView ? static_cast<ChoiceListView&>(*window->lstRomFiles) : *window->flbRomFiles;
        list.setChosenIndex(0); // alpha.nes sorts first in both views
        const auto shown = [this] {
            return window->imgSnapshot->hasPicture() ? window->imgSnapshot->image().pixelColor(0, 0)
                                                     : QColor();
        };
        EXPECT_EQ(shown(), QColor(Qt::red));
        // After the last picture the first comes again: the numbers without one are skipped.
        for (const QColor colour : {QColor(Qt::green), QColor(Qt::blue), QColor(Qt::red)}) {
            QTest::mouseClick(window->imgSnapshot, Qt::LeftButton);
            EXPECT_EQ(shown(), colour);
        }
        window.reset();
    }
}

} // namespace
