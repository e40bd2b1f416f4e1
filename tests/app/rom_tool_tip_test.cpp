// The ROM lists' tooltips in both views, read from the files only when a tooltip shows, and
// the emulator's own snapshots stepped through by clicks on the picture.
#include "window_fixture.h"

#include "app/dialogs/settings_dialog.h"
#include "host/file_names.h"
#include "identify/rom_hashes.h"
#include "identify/rom_identities.h"
#include "support/fake_folder_watch.h"
#include "support/posix_host_only.h"
#include "support/test_archives.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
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
    int round = 0;
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "waited for");
        held = true;
        // A ROM whose facts are unchanged is not read again: new times make each check read.
        ++round;
        const QDir roms(folder(QStringLiteral("roms")));
        for (const QString& name : roms.entryList(QDir::Files)) {
            QFile rom(roms.filePath(name));
            ASSERT_TRUE(rom.open(QIODevice::ReadWrite));
            ASSERT_TRUE(rom.setFileTime(QDateTime::currentDateTime().addSecs(60 * round),
                                        QFileDevice::FileModificationTime));
        }
        const int readsBefore = fake.files.headReads;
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
        EXPECT_GT(fake.files.headReads, readsBefore) << "the check was not held by a read";
    }
    fake.files.beforeHeadRead = nullptr;
}

// Options → Vantro Settings with another ROM folder, then another pattern: each is checked, the
// tooltips say "Checking…" until its results come, and no result of the folder left answers
// for a ROM of the same name in the new one. Name Titles from DAT waits for the new folder's
// check and names after its results.
TEST_F(RomToolTips, ANewFolderOrPatternFromTheSettingsIsCheckedAndOnlyItsResultsAnswer) {
    for (const char* name : {"dat", "other"})
        QDir(root.path()).mkdir(QString::fromLatin1(name));
    const HashedBytes alpha = *HashRom(InesRom()).withoutHeader;
    WriteFile(folder(QStringLiteral("dat")) + QStringLiteral("set.dat"),
              QStringLiteral("game (\n name \"Alpha Game (USA)\"\n rom ( name alpha.nes "
                             "size %1 crc %2 sha1 %3 )\n)\n")
                  .arg(alpha.size)
                  .arg(alpha.crc32, 8, 16, QLatin1Char('0'))
                  .arg(QString::fromLatin1(alpha.sha1.toHex()))
                  .toUtf8());
    // The new folder: an alpha.nes that is another file, and the DAT's ROM under a new name.
    const QString other = folder(QStringLiteral("other"));
    WriteFile(other + QStringLiteral("alpha.nes"), "not a ROM");
    WriteFile(other + QStringLiteral("gamma.nes"), InesRom());
    WriteFile(other + QStringLiteral("delta.zip"),
              MakeArchive(ArchiveFormat::Zip, {{"delta.nes", InesRom()}}));
    state.settings.UseCustomListBox = true;
    state.identityPlaces = {root.filePath(QStringLiteral("dat")),
                            root.filePath(QStringLiteral("cache/rom-hashes"))};
    openShown();
    window->romList->startIdentifying();
    const auto checked = [&] {
        return QTest::qWaitFor([&] { return !window->romList->identities().isChecking(); });
    };
    ASSERT_TRUE(checked());
    const QString verified = QStringLiteral("Verified: Alpha Game (USA)\n") + InesRomText;
    ASSERT_EQ(toolTipOf(*window->flbRomFiles, QStringLiteral("alpha.nes")), verified);

    const auto changeSettings = [&](const QString& romFolder, const QString& pattern) {
        QTimer::singleShot(0, window.get(), [&] {
            auto* dialog = qobject_cast<frmSettings*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit*>(QStringLiteral("txtRomFolder"))->setText(romFolder);
            dialog->findChild<QLineEdit*>(QStringLiteral("txtFilePattern"))->setText(pattern);
            dialog->findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
        });
        window->mnuOptionsVantroSettings->trigger();
    };
    // The new folder's check is held at gamma.nes until Name Titles from DAT waits for it.
    std::atomic<bool> held{true};
    fake.files.beforeHeadRead = [&](const QString& path) {
        while (held && path.endsWith(QStringLiteral("gamma.nes")))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    changeSettings(other, QStringLiteral("*.nes"));
    ASSERT_EQ(window->flbRomFiles->folder(), other);
    ASSERT_TRUE(window->romList->identities().isChecking());
    EXPECT_EQ(toolTipOf(*window->flbRomFiles, QStringLiteral("alpha.nes")),
              QStringLiteral("Checking\u2026\nFile size: 9 bytes\nNo iNES header"));

    bool sawProgress = false;
    QTimer::singleShot(0, window.get(), [&] {
        sawProgress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()) != nullptr;
        held = false;
    });
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    window->mnuOptionsNameTitles->trigger();
    EXPECT_TRUE(sawProgress) << "Name Titles from DAT did not wait for the new folder's check";
    ASSERT_FALSE(fake.dialogs.calls.empty());
    EXPECT_EQ(fake.dialogs.calls.back().prompt, QStringLiteral("1 title was named from the DAT."));
    EXPECT_EQ(fake.store.value(CustomCaptionsSection, QStringLiteral("gamma.nes")),
              QStringLiteral("Alpha Game (USA)"));
    EXPECT_FALSE(fake.store.value(CustomCaptionsSection, QStringLiteral("alpha.nes")))
        << "named after the folder left";
    fake.files.beforeHeadRead = nullptr;

    EXPECT_EQ(toolTipOf(*window->flbRomFiles, QStringLiteral("alpha.nes")),
              QStringLiteral("Differs from the DAT: Alpha Game (USA)\nFile size: 9 bytes\n"
                             "No iNES header"));
    EXPECT_EQ(toolTipOf(*window->flbRomFiles, QStringLiteral("gamma.nes")), verified);

    // An archive pattern added: the zip is listed, checked, and described by the ROM inside.
    changeSettings(other, QStringLiteral("*.nes;*.zip"));
    EXPECT_EQ(toolTipOf(*window->flbRomFiles, QStringLiteral("delta.zip")),
              QStringLiteral("Checking\u2026"));
    ASSERT_TRUE(checked());
    EXPECT_EQ(toolTipOf(*window->flbRomFiles, QStringLiteral("delta.zip")),
              QStringLiteral("ROM inside: delta.nes\n") + verified);
    EXPECT_EQ(toolTipOf(*window->flbRomFiles, QStringLiteral("gamma.nes")), verified);

    // Back to the first folder: its own results again, not those of the folder left.
    changeSettings(folder(QStringLiteral("roms")), QStringLiteral("*.nes"));
    EXPECT_TRUE(toolTipOf(*window->flbRomFiles, QStringLiteral("alpha.nes"))
                    .startsWith(QStringLiteral("Checking\u2026\n")));
    ASSERT_TRUE(checked());
    EXPECT_EQ(toolTipOf(*window->flbRomFiles, QStringLiteral("alpha.nes")), verified);
}

// A ROM written again under the same name (the folder's watch tells of the write), and a DAT
// dropped into the watched DAT folder: the tooltips follow without a new listing.
TEST_F(RomToolTips, ARomRewrittenAndADatDroppedInAreCheckedAgain) {
    state.identityPlaces = {root.filePath(QStringLiteral("dat")),
                            root.filePath(QStringLiteral("cache/rom-hashes"))};
    QDir(root.path()).mkdir(QStringLiteral("dat"));
    openShown();
    auto romWatch = std::make_unique<FakeFolderWatch>();
    FakeFolderWatch& roms = *romWatch;
    window->followFolder(std::move(romWatch));
    auto datWatch = std::make_unique<FakeFolderWatch>();
    FakeFolderWatch& dats = *datWatch;
    window->romList->watchDatFolder(std::move(datWatch));
    EXPECT_EQ(dats.folder, state.identityPlaces.datFolder);
    window->romList->startIdentifying();
    RomIdentities& identities = window->romList->identities();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !identities.isChecking(); }));
    EXPECT_EQ(toolTipOf(*window->flbRomFiles, QStringLiteral("alpha.nes")), InesRomText);

    // The DAT dropped in: named within the wait after the watch tells.
    const HashedBytes alpha = *HashRom(InesRom()).withoutHeader;
    const auto datFor = [](const HashedBytes& rom, const char* game) {
        return QStringLiteral("game ( name \"%1\" rom ( name x.nes size %2 crc %3 sha1 %4 ) )\n")
            .arg(QString::fromLatin1(game))
            .arg(rom.size)
            .arg(rom.crc32, 8, 16, QLatin1Char('0'))
            .arg(QString::fromLatin1(rom.sha1.toHex()))
            .toUtf8();
    };
    const QByteArray other = QByteArray("NES\x1A\x02\x00\x00\x00", 8) + QByteArray(8, '\0') +
                             QByteArray(32 * 1024, '\x42');
    const HashedBytes otherHashes = *HashRom(other).withoutHeader;
    WriteFile(folder(QStringLiteral("dat")) + QStringLiteral("set.dat"),
              datFor(alpha, "Alpha Game (USA)") + datFor(otherHashes, "Other Game (USA)"));
    dats.fire();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return toolTipOf(*window->flbRomFiles, QStringLiteral("alpha.nes"))
            .startsWith(QStringLiteral("Verified: Alpha Game (USA)\n"));
    }));

    // alpha.nes written again with another ROM (another size): the write is told of.
    WriteFile(folder(QStringLiteral("roms")) + QStringLiteral("alpha.nes"), other);
    // Its old result no longer answers for it, even before the write is told of.
    EXPECT_TRUE(toolTipOf(*window->flbRomFiles, QStringLiteral("alpha.nes"))
                    .startsWith(QStringLiteral("Checking\u2026\n")));
    roms.fireWritten();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return toolTipOf(*window->flbRomFiles, QStringLiteral("alpha.nes"))
            .startsWith(QStringLiteral("Verified: Other Game (USA)\n"));
    })) << toolTipOf(*window->flbRomFiles, QStringLiteral("alpha.nes")).toStdString();
}

// Without a DAT and with a pattern that names no archive, a new listing of the ROM folder starts
// no check; a DAT that comes into the ROM folder is noted by the listing and used.
TEST_F(RomToolTips, AListingStartsNoCheckUntilADatComesIntoTheRomFolder) {
    openShown();
    auto ownWatch = std::make_unique<FakeFolderWatch>();
    FakeFolderWatch& watch = *ownWatch;
    window->followFolder(std::move(ownWatch));
    window->romList->startIdentifying();
    RomIdentities& identities = window->romList->identities();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !identities.isChecking(); }));
    EXPECT_FALSE(identities.hasDats());
    const auto listed = [&] {
        QSignalSpy shown(window->romList, &RomListPane::listingShown);
        watch.fire();
        return shown.wait(5000);
    };
    // A first listing of the followed folder notes its DATs (none): it looks once.
    ASSERT_TRUE(listed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !identities.isChecking(); }));
    WriteFile(folder(QStringLiteral("roms")) + QStringLiteral("gamma.nes"), "x");
    ASSERT_TRUE(listed());
    EXPECT_FALSE(identities.isChecking()) << "a check started with nothing to find";

    const HashedBytes alpha = *HashRom(InesRom()).withoutHeader;
    WriteFile(folder(QStringLiteral("roms")) + QStringLiteral("set.dat"),
              QStringLiteral("game ( name \"Alpha Game (USA)\" rom ( name a.nes size %1 crc %2 "
                             "sha1 %3 ) )\n")
                  .arg(alpha.size)
                  .arg(alpha.crc32, 8, 16, QLatin1Char('0'))
                  .arg(QString::fromLatin1(alpha.sha1.toHex()))
                  .toUtf8());
    ASSERT_TRUE(listed());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return toolTipOf(*window->flbRomFiles, QStringLiteral("alpha.nes"))
            .startsWith(QStringLiteral("Verified: Alpha Game (USA)\n"));
    }));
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
            EXPECT_TRUE(waitForPictures());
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
