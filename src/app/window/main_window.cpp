#include "app/window/main_window.h"

#include "app/base/app_icon.h"
#include "app/base/twips.h"
#include "app/dialogs/about_box.h"
#include "app/dialogs/settings_dialog.h"
#include "app/history/play_history_menus.h"
#include "app/lines/game_lines_menus.h"
#include "app/lists/count_panel.h"
#include "app/lists/titles_from_dat_command.h"
#include "app/pictures/picture_pane.h"
#include "app/window/main_window_layout.h"
#include "app/window/shutdown.h"
#include "common/app_identity.h"
#include "common/steps.h"
#include "common/text.h"
#include "host/error_boxes.h"
#include "launcher/launch_rom.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

namespace vantro {

namespace {

template <typename W> W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

/// The set-up step that points the file list at the ROM folder (counted from 0).
constexpr int RomFolderStep = 5;

} // namespace

frmVantro::frmVantro(ProgramState& state, host::Host& host,
                     std::unique_ptr<host::FolderWatch> folderWatch, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_host(host) {
    setObjectName(QStringLiteral("frmVantro"));
    setWindowTitle(AppTitle);
    setWindowIcon(AppIcon());
    setGeometry(PixelRect(60, 630, 6660, 4575));
    buildControls();
    m_placement = new WindowPlacement(*this, [this] {
        const AppSettings& s = m_state.settings;
        return QRect(s.FormLeft, s.FormTop, s.FormWidth, s.FormHeight);
    });
    buildMenus();
    buildStatusBar();
    connectEvents();
    if (folderWatch)
        romList->setFolderWatch(std::move(folderWatch));
    SetupSequence();
}

frmVantro::~frmVantro() = default;

void frmVantro::watchSnapshots(std::unique_ptr<host::FolderWatch> watch) {
    m_pictures->watchSnapshots(std::move(watch));
}

void frmVantro::buildControls() {
    auto* central = named(new QWidget(this), QStringLiteral("centralWidget"));
    setCentralWidget(central);

    imgSnapshot = named(new PictureView(central), QStringLiteral("imgSnapshot"));
    imgSnapshot->setGeometry(PixelRect(2640, 120, 3900, 3420));
    imgSnapshot->setAccessibleName(QStringLiteral("Snapshot"));

    cmdLaunch =
        named(new QPushButton(QStringLiteral("&Launch"), central), QStringLiteral("cmdLaunch"));
    cmdLaunch->setGeometry(PixelRect(120, 3720, 1095, 375));
    cmdLaunch->setToolTip(QStringLiteral("Launch Selected ROM"));
    cmdLaunch->setAccessibleDescription(cmdLaunch->toolTip()); // its name is what it shows
    // Below this the controls would overlap; the menu bar and the status bar add their own.
    central->setMinimumSize(ToPixels(MinimumControlsWidth), ToPixels(MinimumControlsHeight));
}

void frmVantro::buildMenus() {
    mnuOptions =
        named(menuBar()->addMenu(QStringLiteral("&Options")), QStringLiteral("mnuOptions"));
    mnuOptionsVantroSettings = named(mnuOptions->addAction(QStringLiteral("&Vantro Settings")),
                                     QStringLiteral("mnuOptionsVantroSettings"));
    mnuOptionsNameTitles = named(mnuOptions->addAction(QStringLiteral("Name &Titles from DAT")),
                                 QStringLiteral("mnuOptionsNameTitles"));
    mnuOptionsBar1 = named(mnuOptions->addSeparator(), QStringLiteral("mnuOptionsBar1"));
    mnuOptionsShowStatusBar = named(mnuOptions->addAction(QStringLiteral("&Show Status Bar")),
                                    QStringLiteral("mnuOptionsShowStatusBar"));
    mnuOptionsShowStatusBar->setCheckable(true);
    mnuOptionsShowStatusBar->setChecked(true);

    // Filled by the play history and one line per game (connectEvents), by name.
    mnuView = named(menuBar()->addMenu(QStringLiteral("&View")), QStringLiteral("mnuView"));

    mnuHelp = named(menuBar()->addMenu(QStringLiteral("&Help")), QStringLiteral("mnuHelp"));
    mnuHelpAbout =
        named(mnuHelp->addAction(QStringLiteral("&About")), QStringLiteral("mnuHelpAbout"));
}

void frmVantro::buildStatusBar() {
    stbStatusBar = named(statusBar(), QStringLiteral("stbStatusBar"));
    const struct {
        const char16_t* key;
        const char16_t* text;
        const char16_t* toolTip;
        int stretch;
    } panels[] = {
        {u"pRomCount", u"ROM Count:", u"The current number of ROMs listed", 0},
        {u"pEmuExe", u"nesticle.exe", u"The emulator used to launch the listed ROMs", 0},
        {u"pEmuParams", u"-f 2 -a", u"The parameters used when launching the emulator", 1},
    };
    for (const auto& p : panels) {
        auto* label =
            named(new QLabel(QString::fromUtf16(p.text), stbStatusBar), QString::fromUtf16(p.key));
        label->setToolTip(QString::fromUtf16(p.toolTip));
        label->setAccessibleDescription(QString::fromUtf16(p.toolTip)); // read as shown
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(ToPixels(1500));
        stbStatusBar->addWidget(label, p.stretch);
    }
}

void frmVantro::connectEvents() {
    romList =
        new RomListPane(m_state, m_host, *centralWidget(), *panel(QStringLiteral("pRomCount")));
    flbRomFiles = romList->flbRomFiles;
    lstRomFiles = romList->lstRomFiles;
    fileFilter = romList->fileFilter;
    titleFilter = romList->titleFilter;
    fileMenu = romList->fileMenu;
    titleMenu = romList->titleMenu;
    // Each feature adds its entries to the menus by name: the commands on the ROMs go before
    // the Options menu's first separator, the views into the View menu.
    playHistory =
        new PlayHistoryMenus(*mnuView, *mnuOptions, *mnuOptionsBar1, *romList, m_state, m_host);
    gameLines = new GameLinesMenus(*mnuView, *romList, m_state, m_host);
    setTabOrder(flbRomFiles, lstRomFiles);
    setTabOrder(lstRomFiles, cmdLaunch);
    setTabOrder(cmdLaunch, imgSnapshot);

    connect(cmdLaunch, &QPushButton::clicked, this, &frmVantro::LaunchCommand);
    connect(romList, &RomListPane::launchRequested, this, &frmVantro::LaunchCommand);
    connect(romList, &RomListPane::listingShown, this, &frmVantro::keepCountPanelWidth);
    m_pictures = new PicturePane(*imgSnapshot, m_state, m_host.files, *romList, SnapshotNumber);
    connect(romList, &RomListPane::chosenChanged, m_pictures, &PicturePane::showChosen);
    connect(imgSnapshot, &PictureView::mouseUp, m_pictures, &PicturePane::step);
    connect(imgSnapshot, &PictureView::stepKey, m_pictures, &PicturePane::step);
    connect(mnuOptionsVantroSettings, &QAction::triggered, this, &frmVantro::openSettings);
    connect(mnuHelpAbout, &QAction::triggered, this, &frmVantro::openAbout);
    connect(mnuOptions, &QMenu::aboutToShow, this,
            [this] { mnuOptionsNameTitles->setEnabled(romList->titleView()); });
    connect(mnuOptionsNameTitles, &QAction::triggered, this, [this] {
        if (romList->titleView())
            NameTitlesFromDatCommand(*romList, m_state, m_host, *this);
    });
    connect(mnuOptionsShowStatusBar, &QAction::triggered, this, [this](bool checked) {
        // The command itself flips the tick; undo the toolkit's own flip first.
        mnuOptionsShowStatusBar->setChecked(!checked);
        StatusBarCommand();
    });
}

void frmVantro::keepCountPanelWidth() {
    // Wide enough for the filter's "File Count: <shown> of <all>" at the present count, so that
    // opening a filter does not push the other panels aside.
    QString digits = QString::number(romList->flbRomFiles->items().size());
    digits.fill(u'8');
    QLabel* count = panel(QStringLiteral("pRomCount"));
    const QString widest =
        QStringLiteral("File Count: ") + digits + QStringLiteral(" of ") + digits;
    count->setMinimumWidth(std::max(ToPixels(1500), count->fontMetrics().horizontalAdvance(widest) +
                                                        count->fontMetrics().averageCharWidth()));
}

QLabel* frmVantro::panel(const QString& key) const {
    return stbStatusBar->findChild<QLabel*>(key, Qt::FindDirectChildrenOnly);
}

// ---- Set-up ---------------------------------------------------------------------------------

void frmVantro::SetupSequence() {
    romList->stopFollowing(); // until the steps below have pointed the list at its folder
    // The chosen ROM stays chosen where the lists still show it afterwards. It is the one the
    // user saw chosen: the settings just saved may have changed the view in use.
    const ChosenRom chosen = romList->lastChosen();
    AppSettings& s = m_state.settings;
    bool romFolderListed = false;
    // The stored place, fitted to the screens as the start fits it: a place stored on a larger
    // screen does not leave the window hanging past this one's edges.
    const QRect place =
        WindowPlacement::fittedToScreens(QRect(s.FormLeft, s.FormTop, s.FormWidth, s.FormHeight));
    const std::vector<Step> steps = {
        [&] { m_placement->setOuterLeft(place.left()); },
        [&] { m_placement->setOuterTop(place.top()); },
        [&] { m_placement->setOuterWidth(place.width()); },
        [&] { m_placement->setOuterHeight(place.height()); },
        [&] { romList->setPattern(s.FilePattern); },
        [&] {
            romList->setFolder(s.RomFolder);
            romFolderListed = true;
        },
        [&] { romList->countPanel().setListedCount(romList->fileCount()); },
        [&] { panel(QStringLiteral("pEmuExe"))->setText(FileNamePart(s.EmuExe)); },
        [&] { panel(QStringLiteral("pEmuParams"))->setText(s.EmuParams); },
        [&] { mnuOptionsShowStatusBar->setChecked(s.ShowStatusBar); },
        [&] { stbStatusBar->setVisible(s.ShowStatusBar); },
        [&] { romList->showViewInUse(romFolderListed); },
    };
    const auto askAbortRetryIgnore = [this](const QString& prompt, const QString& title) {
        switch (m_host.dialogs.messageBox(prompt, host::BoxStyle::AbortRetryIgnore, title)) {
        case host::BoxResult::Abort:
            return Recovery::End;
        case host::BoxResult::Retry:
            return Recovery::Retry;
        default:
            return Recovery::Next;
        }
    };
    const auto handler = [&](const RuntimeError& error, int step) {
        if (error.number() == ErrorNumber::PathNotFound)
            return askAbortRetryIgnore(
                QStringLiteral("The file path defined can not be found! If you are storing your "
                               "ROMs on removable media insert it into the drive and press "
                               "Retry."),
                QStringLiteral("Path Not Found"));
        // A ROM folder that exists but cannot be read is met like a missing one: the user can
        // mend it and retry, or go on without it.
        if (step == RomFolderStep && (error.number() == ErrorNumber::PermissionDenied ||
                                      error.number() == ErrorNumber::PathFileAccessError))
            return askAbortRetryIgnore(host::RomFolderUnreadablePrompt(error),
                                       QStringLiteral("Path Not Readable"));
        return host::UnexpectedErrorRecovery(m_host.dialogs, error);
    };
    RunSteps(steps, handler, [this] { m_host.processes.endAtOnce(); });
    romList->chooseRom(chosen);
    // The count step counts the files: a view or one line per game shows fewer.
    romList->countPanel().show();
    keepCountPanelWidth();
    romList->followListedFolder();
    ApplyLayout();
}

// ---- Geometry -------------------------------------------------------------------------------

int frmVantro::statusBarHeightTwips() const {
    return ToTwips(stbStatusBar->isVisible() ? stbStatusBar->height()
                                             : stbStatusBar->sizeHint().height());
}

void frmVantro::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ApplyLayout();
}

void frmVantro::ApplyLayout() {
    LayoutInput in;
    in.innerWidth = ToTwips(width());
    in.outerHeight = ToTwips(frameGeometry().height());
    in.snapshot = ToTwips(imgSnapshot->geometry());
    in.launchButton = ToTwips(cmdLaunch->geometry());
    in.fileList = ToTwips(flbRomFiles->geometry());
    in.statusBarShown = mnuOptionsShowStatusBar->isChecked();
    in.statusBarHeight = statusBarHeightTwips();
    const LayoutResult out = ComputeLayout(in);
    imgSnapshot->setGeometry(ToPixels(out.snapshot));
    cmdLaunch->setGeometry(ToPixels(out.launchButton));
    romList->place(ToPixels(out.fileList));
}

// ---- Commands -------------------------------------------------------------------------------

void frmVantro::StatusBarCommand() {
    const int barHeight = ToPixels(statusBarHeightTwips());
    const bool show = !mnuOptionsShowStatusBar->isChecked();
    mnuOptionsShowStatusBar->setChecked(show);
    stbStatusBar->setVisible(show);
    m_state.settings.ShowStatusBar = show;
    const int change = show ? barHeight : -barHeight;
    if (isMaximized()) {
        // A maximized window keeps the size it was given: the normal geometry changes.
        const QRect normal = normalGeometry();
        m_placement->restoreTo(
            QRect(normal.topLeft(), QSize(normal.width(), std::max(0, normal.height() + change))));
    } else {
        resize(width(), std::max(0, height() + change));
    }
}

void frmVantro::LaunchCommand() {
    // A launch that failed on a chosen ROM has said why in a box of its own; only a launch
    // without a ROM (none chosen, or a name of spaces alone) asks for one.
    bool nothingToLaunch = false;
    romList->actOnChosenRom([&](QString& fileName, QString& folder) {
        const bool launched = LaunchRom(fileName, folder, m_state.settings, m_host);
        nothingToLaunch = !launched && fileName.isEmpty();
        return launched;
    });
    if (nothingToLaunch)
        m_host.dialogs.messageBox(QStringLiteral("Please select a file before launching!"),
                                  host::BoxStyle::Ok, AppTitle);
}

// ---- Dialogs and shutdown -------------------------------------------------------------------

void frmVantro::openSettings() {
    // The settings may change the folder or the view: a filter does not outlive them.
    romList->closeFilters();
    {
        frmSettings dialog(m_state.settings, m_state.startFolder, m_host, this);
        dialog.exec();
    }
    SetupSequence();
}

void frmVantro::openAbout() {
    frmAbout dialog(this);
    dialog.exec();
}

void frmVantro::closeEvent(QCloseEvent* event) {
    // Closed again (the session ending while the shutdown's box is open, say): it ran already.
    if (!m_shutDown) {
        m_shutDown = true;
        Shutdown(m_state, m_host, *this);
    }
    event->accept();
}

} // namespace vantro
