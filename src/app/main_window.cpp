#include "app/main_window.h"

#include "app/about_box.h"
#include "app/app_icon.h"
#include "app/folder_follow.h"
#include "app/frame_watch.h"
#include "app/main_window_layout.h"
#include "app/settings_dialog.h"
#include "app/twips.h"
#include "common/app_identity.h"
#include "common/error_boxes.h"
#include "common/steps.h"
#include "common/text.h"
#include "launcher/launch_rom.h"
#include "snapshots/snapshot_viewer.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

namespace vantro {

namespace {

template <typename W> W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

/// The set-up step that points the file list at the ROM folder (counted from 0).
constexpr int RomFolderStep = 5;

QRect toTwips(const QRect& pixels) {
    return {ToTwips(pixels.x()), ToTwips(pixels.y()), ToTwips(pixels.width()),
            ToTwips(pixels.height())};
}

QRect toPixels(const QRect& twips) {
    return PixelRect(twips.x(), twips.y(), twips.width(), twips.height());
}

/// The available areas of the screens, in pixels, the primary screen's first.
QList<QRect> availableScreenAreas() {
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    return areas;
}

} // namespace

/// The picture box as the snapshot viewer sees it, and the index of the snapshot folder.
struct frmVantro::SnapshotSupport final : PictureBox {
    SnapshotSupport(PictureView& view, host::FileSystem& files)
        : view(view), files(files), index(files) {}
    void loadPicture(const QString& path) override {
        view.setPicture(DecodePicture(files.readFile(path), path, view.contentsRect().size()),
                        FileNamePart(path));
    }
    void clearPicture() override { view.clear(); }
    PictureView& view;
    host::FileSystem& files;
    SnapshotFolderIndex index;
};

frmVantro::frmVantro(ProgramState& state, host::Host& host,
                     std::unique_ptr<host::FolderWatch> folderWatch, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_host(host) {
    setObjectName(QStringLiteral("frmVantro"));
    setWindowTitle(AppTitle);
    setWindowIcon(AppIcon());
    setGeometry(PixelRect(60, 630, 6660, 4575));
    buildControls();
    m_snapshots = std::make_unique<SnapshotSupport>(*imgSnapshot, host.files);
    m_frameWatch = new FrameWatch(*this);
    m_placeSettle = new QTimer(this);
    m_placeSettle->setSingleShot(true);
    m_placeSettle->setInterval(200);
    connect(m_placeSettle, &QTimer::timeout, this, &frmVantro::settlePlacing);
    buildMenus();
    buildStatusBar();
    connectEvents();
    if (folderWatch)
        romList->setFolderWatch(std::move(folderWatch));
    SetupSequence();
}

frmVantro::~frmVantro() = default;

void frmVantro::buildControls() {
    auto* central = named(new QWidget(this), QStringLiteral("centralWidget"));
    setCentralWidget(central);

    imgSnapshot = named(new PictureView(central), QStringLiteral("imgSnapshot"));
    imgSnapshot->setGeometry(PixelRect(2640, 120, 3900, 3420));
    imgSnapshot->setAccessibleName(QStringLiteral("Snapshot"));
    imgSnapshot->setToolTip(
        QStringLiteral("Left click: next snapshot. Right click: previous snapshot."));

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
    mnuOptionsBar1 = named(mnuOptions->addSeparator(), QStringLiteral("mnuOptionsBar1"));
    mnuOptionsShowStatusBar = named(mnuOptions->addAction(QStringLiteral("&Show Status Bar")),
                                    QStringLiteral("mnuOptionsShowStatusBar"));
    mnuOptionsShowStatusBar->setCheckable(true);
    mnuOptionsShowStatusBar->setChecked(true);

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
    setTabOrder(flbRomFiles, lstRomFiles);
    setTabOrder(lstRomFiles, cmdLaunch);
    setTabOrder(cmdLaunch, imgSnapshot);

    connect(cmdLaunch, &QPushButton::clicked, this, &frmVantro::LaunchCommand);
    connect(romList, &RomListPane::launchRequested, this, &frmVantro::LaunchCommand);
    connect(romList, &RomListPane::listingShown, this, &frmVantro::keepCountPanelWidth);
    connect(romList, &RomListPane::chosenChanged, this, [this] {
        // The picture shows the chosen ROM's snapshot only: with none chosen it is empty.
        const QString chosen = romList->chosenRom().fileName;
        if (chosen.isEmpty())
            imgSnapshot->clear();
        else
            showSnapshot(chosen, 0);
    });
    connect(imgSnapshot, &PictureView::mouseUp, this, &frmVantro::onPictureMouseUp);
    connect(imgSnapshot, &PictureView::stepKey, this, &frmVantro::onPictureMouseUp);
    connect(mnuOptionsVantroSettings, &QAction::triggered, this, &frmVantro::openSettings);
    connect(mnuHelpAbout, &QAction::triggered, this, &frmVantro::openAbout);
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
    AppSettings& s = m_state.settings;
    bool romFolderListed = false;
    const std::vector<Step> steps = {
        [&] { setOuterLeft(s.FormLeft); },
        [&] { setOuterTop(s.FormTop); },
        [&] { setOuterWidth(s.FormWidth); },
        [&] { setOuterHeight(s.FormHeight); },
        [&] { romList->setPattern(s.FilePattern); },
        [&] {
            romList->setFolder(s.RomFolder);
            romFolderListed = true;
        },
        [&] {
            panel(QStringLiteral("pRomCount"))
                ->setText(FileCountText(romList->fileCount(), s.UseCustomListBox));
        },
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
    keepCountPanelWidth();
    romList->followListedFolder();
    ApplyLayout();
}

// ---- Geometry -------------------------------------------------------------------------------

QRect frmVantro::outerGeometryTwips() const {
    return toTwips(frameGeometry());
}

bool frmVantro::knowsItsPosition() const {
    return FrameWatch::platformReportsPosition();
}

void frmVantro::setOuterGeometryTwips(const QRect& twips) {
    setOuterLeft(twips.left());
    setOuterTop(twips.top());
    setOuterWidth(twips.width());
    setOuterHeight(twips.height());
}

void frmVantro::putBackToNormal() {
    if (isMinimized() || isMaximized())
        showNormal(); // such a window cannot be placed; put it back to normal first
}

void frmVantro::setOuterLeft(int twips) {
    putBackToNormal();
    move(ToPixels(twips), frameGeometry().y());
}

void frmVantro::setOuterTop(int twips) {
    putBackToNormal();
    move(frameGeometry().x(), ToPixels(twips));
}

void frmVantro::setOuterWidth(int twips) {
    putBackToNormal();
    const int frame = frameGeometry().width() - width();
    resize(std::max(0, ToPixels(twips) - frame), height());
}

void frmVantro::setOuterHeight(int twips) {
    putBackToNormal();
    const int frame = frameGeometry().height() - height();
    resize(width(), std::max(0, ToPixels(twips) - frame));
}

int frmVantro::statusBarHeightTwips() const {
    return ToTwips(stbStatusBar->isVisible() ? stbStatusBar->height()
                                             : stbStatusBar->sizeHint().height());
}

void frmVantro::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    // The set-up placed the window before it had a frame. Place it again by its outer geometry
    // once the frame is known, so that the stored size does not grow by the frame at every run.
    m_frameWatch->start([this] {
        const AppSettings& s = m_state.settings;
        if (isMinimized() || isMaximized()) {
            m_placed = true;
            return;
        }
        // A stored geometry from a larger screen (or another scale) is fitted to this one.
        const QRect stored = toPixels({s.FormLeft, s.FormTop, s.FormWidth, s.FormHeight});
        QRect target = FitToScreens(stored, availableScreenAreas());
        if (!knowsItsPosition())
            target.moveTopLeft(stored.topLeft()); // the platform places it; only the size fits
        setOuterGeometryTwips(toTwips(target));
        // The window manager applies the placing later, and answers of its own from before it
        // may still arrive: Qt takes a request as done at once, and a late answer puts the old
        // size back for a moment. The window counts as placed once it has had the geometry asked
        // for with no change for a while (or after a deadline, for a manager that adjusts it).
        m_placeTarget = target;
        QTimer::singleShot(1500, this, [this] { m_placed = true; });
        checkPlaced();
    });
}

void frmVantro::checkPlaced() {
    if (m_placed || m_placeTarget.isNull())
        return;
    m_placeSettle->start(); // every change of geometry starts the wait again
}

void frmVantro::settlePlacing() {
    const QRect outer = frameGeometry();
    if (outer.size() == m_placeTarget.size() &&
        (!knowsItsPosition() || outer.topLeft() == m_placeTarget.topLeft()))
        m_placed = true;
}

void frmVantro::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    checkPlaced();
}

void frmVantro::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    checkPlaced();
    ApplyLayout();
}

void frmVantro::ApplyLayout() {
    LayoutInput in;
    in.innerWidth = ToTwips(width());
    in.outerHeight = ToTwips(frameGeometry().height());
    in.snapshot = toTwips(imgSnapshot->geometry());
    in.launchButton = toTwips(cmdLaunch->geometry());
    in.fileList = toTwips(flbRomFiles->geometry());
    in.statusBarShown = mnuOptionsShowStatusBar->isChecked();
    in.statusBarHeight = statusBarHeightTwips();
    const LayoutResult out = ComputeLayout(in);
    imgSnapshot->setGeometry(toPixels(out.snapshot));
    cmdLaunch->setGeometry(toPixels(out.launchButton));
    romList->place(toPixels(out.fileList));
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
        // The platform restores the window later, and a maximized window must keep the size it
        // was given: the normal geometry changes once the window is back to normal. Its place
        // is given again too: a size alone would let the platform put it in a corner.
        const QRect normal = normalGeometry();
        m_geometryAfterRestore =
            QRect(normal.topLeft(), QSize(normal.width(), std::max(0, normal.height() + change)));
        showNormal();
        applyGeometryAfterRestore();
    } else {
        resize(width(), std::max(0, height() + change));
    }
}

void frmVantro::applyGeometryAfterRestore() {
    if (!m_geometryAfterRestore.isValid() || isMaximized() || isMinimized())
        return;
    setGeometry(std::exchange(m_geometryAfterRestore, QRect()));
}

void frmVantro::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        applyGeometryAfterRestore();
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

// ---- Snapshots ------------------------------------------------------------------------------

void frmVantro::showSnapshot(const QString& name, std::int16_t number) {
    ShowSnapshot(name, number, m_state.settings.SnapshotFolder, m_snapshots->index, *m_snapshots);
}

void frmVantro::onPictureMouseUp(int button) {
    SnapshotNumber = NextSnapshotNumber(SnapshotNumber, button);
    showSnapshot(romList->chosenRom().fileName, static_cast<std::int16_t>(SnapshotNumber + 1));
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
