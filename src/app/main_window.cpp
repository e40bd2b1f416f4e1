#include "app/main_window.h"

#include "app/about_box.h"
#include "app/app_icon.h"
#include "app/folder_follow.h"
#include "app/frame_watch.h"
#include "app/list_context_menu.h"
#include "app/list_filter.h"
#include "app/main_window_layout.h"
#include "app/rom_tool_tips.h"
#include "app/settings_dialog.h"
#include "app/twips.h"
#include "common/steps.h"
#include "common/text.h"
#include "host/app_identity.h"
#include "host/error_boxes.h"
#include "launcher/launch_rom.h"
#include "snapshots/snapshot_viewer.h"
#include "titles/edit_title.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace vantro {

namespace {

template <typename W> W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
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

frmVantro::frmVantro(ProgramState& state, host::Host& host, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_host(host) {
    setObjectName(QStringLiteral("frmVantro"));
    setWindowTitle(AppTitle);
    setWindowIcon(AppIcon());
    setGeometry(PixelRect(60, 630, 6660, 4575));
    buildControls();
    m_snapshots = std::make_unique<SnapshotSupport>(*imgSnapshot, host.files);
    ConnectRomToolTips(*flbRomFiles, *lstRomFiles, m_state.captions, host.files);
    m_frameWatch = new FrameWatch(*this);
    m_placeSettle = new QTimer(this);
    m_placeSettle->setSingleShot(true);
    m_placeSettle->setInterval(200);
    connect(m_placeSettle, &QTimer::timeout, this, &frmVantro::settlePlacing);
    buildMenus();
    buildStatusBar();
    connectEvents();
    SetupSequence();
}

frmVantro::~frmVantro() = default;

void frmVantro::buildControls() {
    auto* central = named(new QWidget(this), QStringLiteral("centralWidget"));
    setCentralWidget(central);

    flbRomFiles = named(new FileListBox(m_host.files, central), QStringLiteral("flbRomFiles"));
    flbRomFiles->setGeometry(PixelRect(120, 120, 2415, 3405));
    flbRomFiles->setAccessibleName(QStringLiteral("ROM files"));

    lstRomFiles = named(new SortedListBox(central), QStringLiteral("lstRomFiles"));
    lstRomFiles->setGeometry(PixelRect(2760, 240, 2055, 2205));
    lstRomFiles->setAccessibleName(QStringLiteral("ROM titles"));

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

    setTabOrder(flbRomFiles, lstRomFiles);
    setTabOrder(lstRomFiles, cmdLaunch);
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
    connect(cmdLaunch, &QPushButton::clicked, this, &frmVantro::LaunchCommand);
    connect(flbRomFiles, &QListView::doubleClicked, this, &frmVantro::LaunchCommand);
    connect(flbRomFiles, &FileListBox::keyPressed, this, &frmVantro::onFileListKey);
    connect(lstRomFiles, &QListView::doubleClicked, this, &frmVantro::LaunchCommand);
    connect(lstRomFiles, &SortedListBox::keyReleased, this, &frmVantro::onTitleListKey);
    connect(flbRomFiles, &FileListBox::chosen, this, [this] {
        QString name = flbRomFiles->itemText(flbRomFiles->chosenIndex());
        showSnapshot(name, 0);
    });
    connect(lstRomFiles, &SortedListBox::chosen, this, [this] {
        const int index = chosenTitleIndex();
        if (index != -1)
            showSnapshot(m_state.captions[index].FileName, 0);
    });
    connect(imgSnapshot, &PictureView::mouseUp, this, &frmVantro::onPictureMouseUp);
    connect(mnuOptionsVantroSettings, &QAction::triggered, this, &frmVantro::openSettings);
    connect(mnuHelpAbout, &QAction::triggered, this, &frmVantro::openAbout);
    connect(mnuOptionsShowStatusBar, &QAction::triggered, this, [this](bool checked) {
        // The command itself flips the tick; undo the toolkit's own flip first.
        mnuOptionsShowStatusBar->setChecked(!checked);
        StatusBarCommand();
    });

    QLabel& count = *panel(QStringLiteral("pRomCount"));
    fileFilter = new ListFilter(*flbRomFiles, count, QStringLiteral("txtFileFilter"));
    titleFilter = new ListFilter(*lstRomFiles, count, QStringLiteral("txtTitleFilter"));
    const auto launch = [this] { LaunchCommand(); };
    const auto chosenFile = [this] {
        return ChosenRom{flbRomFiles->folder(), flbRomFiles->itemText(flbRomFiles->chosenIndex())};
    };
    const auto chosenTitleFile = [this] {
        const int index = chosenTitleIndex();
        return ChosenRom{m_state.settings.RomFolder,
                         index < 0 ? QString() : m_state.captions[index].FileName};
    };
    fileMenu = new ListContextMenu(*flbRomFiles, {launch, {}, chosenFile}, m_host.dialogs);
    titleMenu = new ListContextMenu(
        *lstRomFiles, {launch, [this] { EditTitle(); }, chosenTitleFile}, m_host.dialogs);
}

QLabel* frmVantro::panel(const QString& key) const {
    return stbStatusBar->findChild<QLabel*>(key, Qt::FindDirectChildrenOnly);
}

// ---- Set-up ---------------------------------------------------------------------------------

void frmVantro::SetupSequence() {
    if (m_folderFollow != nullptr)
        m_folderFollow->stop(); // until the steps below have pointed the list at its folder
    AppSettings& s = m_state.settings;
    bool romFolderListed = false;
    const std::vector<Step> steps = {
        [&] { setOuterLeft(s.FormLeft); },
        [&] { setOuterTop(s.FormTop); },
        [&] { setOuterWidth(s.FormWidth); },
        [&] { setOuterHeight(s.FormHeight); },
        [&] { flbRomFiles->setPattern(s.FilePattern); },
        [&] {
            flbRomFiles->setFolder(s.RomFolder);
            romFolderListed = true;
        },
        [&] {
            panel(QStringLiteral("pRomCount"))
                ->setText(QStringLiteral("File Count: ") + QString::number(flbRomFiles->count()));
        },
        [&] { panel(QStringLiteral("pEmuExe"))->setText(FileNamePart(s.EmuExe)); },
        [&] { panel(QStringLiteral("pEmuParams"))->setText(s.EmuParams); },
        [&] { mnuOptionsShowStatusBar->setChecked(s.ShowStatusBar); },
        [&] { stbStatusBar->setVisible(s.ShowStatusBar); },
        [&] {
            if (s.UseCustomListBox) {
                // The folder was listed a moment ago by the steps above: the titles use that
                // listing rather than reading the folder a second time.
                if (romFolderListed)
                    LoadTitlesFromList();
                else
                    ReloadTitles();
                lstRomFiles->setVisible(true);
                flbRomFiles->setVisible(false);
            } else {
                flbRomFiles->setVisible(true);
                lstRomFiles->setVisible(false);
            }
        },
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
    if (m_folderFollow != nullptr)
        m_folderFollow->follow(flbRomFiles->folder(), flbRomFiles->pattern());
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
        setOuterGeometryTwips({s.FormLeft, s.FormTop, s.FormWidth, s.FormHeight});
        // The window manager applies the placing later, and answers of its own from before it
        // may still arrive: Qt takes a request as done at once, and a late answer puts the old
        // size back for a moment. The window counts as placed once it has had the geometry asked
        // for with no change for a while (or after a deadline, for a manager that adjusts it).
        m_placeTarget = toPixels({s.FormLeft, s.FormTop, s.FormWidth, s.FormHeight});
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
    flbRomFiles->setGeometry(toPixels(out.fileList));
    flbRomFiles->setFocus();
    if (m_state.settings.UseCustomListBox) {
        lstRomFiles->setGeometry(flbRomFiles->geometry());
        lstRomFiles->setFocus();
    }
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
        // was given: the normal size changes once the window is back to normal.
        const QSize normal = normalGeometry().size();
        m_sizeAfterRestore = QSize(normal.width(), std::max(0, normal.height() + change));
        showNormal();
        applySizeAfterRestore();
    } else {
        resize(width(), std::max(0, height() + change));
    }
}

void frmVantro::applySizeAfterRestore() {
    if (!m_sizeAfterRestore.isValid() || isMaximized() || isMinimized())
        return;
    resize(std::exchange(m_sizeAfterRestore, QSize()));
}

void frmVantro::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        applySizeAfterRestore();
}

void frmVantro::LaunchCommand() {
    bool launched = false;
    AppSettings& s = m_state.settings;
    if (!s.UseCustomListBox) {
        QString fileName = flbRomFiles->itemText(flbRomFiles->chosenIndex());
        QString folder = flbRomFiles->folder();
        launched = LaunchRom(fileName, folder, s, m_host);
    } else {
        const int index = chosenTitleIndex();
        if (index != -1)
            launched = LaunchRom(m_state.captions[index].FileName, s.RomFolder, s, m_host);
    }
    if (!launched)
        m_host.dialogs.messageBox(QStringLiteral("Please select a file before launching!"),
                                  host::BoxStyle::Ok, AppTitle);
}

void frmVantro::onFileListKey(int key) {
    if (isEnterKey(key))
        LaunchCommand();
    else if (key == Qt::Key_F5)
        flbRomFiles->refresh();
}

// ---- Snapshots ------------------------------------------------------------------------------

void frmVantro::showSnapshot(QString& name, std::int16_t number) {
    ShowSnapshot(name, number, m_state.settings.SnapshotFolder, m_snapshots->index, *m_snapshots);
}

int frmVantro::chosenTitleIndex() const {
    return CustomCaptions_SearchIndex(m_state.captions, u"title",
                                      lstRomFiles->itemText(lstRomFiles->chosenIndex()));
}

void frmVantro::onPictureMouseUp(int button) {
    SnapshotNumber = NextSnapshotNumber(SnapshotNumber, button);
    const std::int16_t number = static_cast<std::int16_t>(SnapshotNumber + 1);
    if (m_state.settings.UseCustomListBox) {
        const int index = chosenTitleIndex();
        if (index != -1)
            showSnapshot(m_state.captions[index].FileName, number);
    } else {
        QString name = flbRomFiles->itemText(flbRomFiles->chosenIndex());
        showSnapshot(name, number);
    }
}

// ---- Title view -----------------------------------------------------------------------------

void frmVantro::ReloadTitles() {
    flbRomFiles->refresh();
    LoadTitlesFromList();
}

void frmVantro::LoadTitlesFromList() {
    LoadCustomCaptions(m_state.captions, flbRomFiles->items().toStringList(), m_host);
    CustomCaptions_TagDuplicates(m_state.captions);
    FillTitleList();
}

void frmVantro::FillTitleList() {
    lstRomFiles->setTexts(TitleListItems(m_state.captions));
}

void frmVantro::followFolder(std::unique_ptr<host::FolderWatch> watch) {
    m_folderFollow = new FolderFollow(std::move(watch), m_host.files, this);
    connect(m_folderFollow, &FolderFollow::listed, this, [this](const host::NameList& names) {
        ShowFollowedListing(names, *flbRomFiles,
                            m_state.settings.UseCustomListBox ? lstRomFiles : nullptr,
                            m_state.captions, m_host.store, *panel(QStringLiteral("pRomCount")));
    });
    m_folderFollow->follow(flbRomFiles->folder(), flbRomFiles->pattern());
}

void frmVantro::EditTitle() {
    const int chosen = lstRomFiles->chosenIndex();
    const std::optional<QString> title =
        chosen < 0 ? std::nullopt : std::optional<QString>(lstRomFiles->itemText(chosen));
    if (const auto newTitle = vantro::EditTitle(m_state.captions, title, m_host))
        lstRomFiles->setItemText(chosen, *newTitle);
}

void frmVantro::onTitleListKey(int key, Qt::KeyboardModifiers modifiers) {
    if (isEnterKey(key))
        LaunchCommand();
    if (key == Qt::Key_F5)
        FillTitleList();
    // The keypad's Enter comes with the keypad modifier: both Enter keys behave alike.
    const bool shiftAlone = (modifiers & ~Qt::KeypadModifier) == Qt::ShiftModifier;
    if (key == Qt::Key_F2 || (isEnterKey(key) && shiftAlone))
        EditTitle();
}

// ---- Dialogs and shutdown -------------------------------------------------------------------

void frmVantro::openSettings() {
    // The settings may change the folder or the view: a filter does not outlive them.
    fileFilter->close();
    titleFilter->close();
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
