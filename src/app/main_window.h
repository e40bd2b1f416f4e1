#pragma once

#include "app/file_list_box.h"
#include "app/picture_view.h"
#include "app/rom_list_pane.h"
#include "app/sorted_list_box.h"
#include "app/startup.h"

#include <QMainWindow>

#include <cstdint>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTimer;

namespace vantro {

class FolderFollow;
class FrameWatch;
class ListContextMenu;
class ListFilter;

/// The main window: the ROM lists (RomListPane), the chosen ROM's snapshot, the Launch button,
/// the menus and the status bar, wired together. Closing it runs the shutdown.
class frmVantro final : public QMainWindow {
    Q_OBJECT
public:
    /// Builds the window and runs its set-up sequence; the window is not shown yet. With a
    /// `folderWatch`, the ROM folder is followed from the set-up's listing on.
    explicit frmVantro(ProgramState& state, host::Host& host,
                       std::unique_ptr<host::FolderWatch> folderWatch = {},
                       QWidget* parent = nullptr);
    ~frmVantro() override;

    /// Places the window from the settings, lists the ROM folder, fills the status bar and
    /// chooses the view. A failed step gives a box whose answer retries it, skips it or ends
    /// the program.
    void SetupSequence();
    /// Starts the emulator on the chosen ROM of the view in use, or, when none is chosen, says to
    /// choose one. A launch that fails on a chosen ROM shows only its own box.
    void LaunchCommand();
    /// Shows or hides the status bar, changing the window's height by the bar's height.
    void StatusBarCommand();
    /// Places the picture, the Launch button and the lists for the window's size.
    void ApplyLayout();

    /// Follows the ROM folder from now on (RomListPane::followFolder).
    void followFolder(std::unique_ptr<host::FolderWatch> watch) {
        romList->followFolder(std::move(watch));
    }
    /// What follows the ROM folder; nothing before it is followed.
    FolderFollow* folderFollow() const { return romList->folderFollow(); }

    /// The window's outer geometry (frame included) in twips.
    QRect outerGeometryTwips() const;
    /// False where the platform does not say where the window is (Wayland); its outer
    /// geometry's place is then meaningless.
    bool knowsItsPosition() const;
    /// Places the window by its outer geometry in twips.
    void setOuterGeometryTwips(const QRect& twips);

    /// True once the window has been placed by its outer geometry after its first show.
    bool isPlaced() const { return m_placed; }
    /// True while the window is shown but not yet placed: its geometry is not the user's yet.
    bool isBeingPlaced() const { return m_shownBefore && !m_placed; }

    /// The status bar panel with `key` (pRomCount, pEmuExe, pEmuParams).
    QLabel* panel(const QString& key) const;

    /// The snapshot counter that clicks on the picture step.
    std::int16_t SnapshotNumber = 0;

    /// The ROM lists; the members below name its lists, filters and menus.
    RomListPane* romList = nullptr;
    FileListBox* flbRomFiles = nullptr;
    SortedListBox* lstRomFiles = nullptr;
    PictureView* imgSnapshot = nullptr;
    QPushButton* cmdLaunch = nullptr;
    QStatusBar* stbStatusBar = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuOptionsVantroSettings = nullptr;
    QAction* mnuOptionsBar1 = nullptr;
    QAction* mnuOptionsShowStatusBar = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpAbout = nullptr;
    /// Type to filter, and the context menu, on each list.
    ListFilter* fileFilter = nullptr;
    ListFilter* titleFilter = nullptr;
    ListContextMenu* fileMenu = nullptr;
    ListContextMenu* titleMenu = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void buildStatusBar();
    void keepCountPanelWidth();
    void connectEvents();
    void openSettings();
    void openAbout();
    void onPictureMouseUp(int button);
    void showSnapshot(const QString& name, std::int16_t number);
    void putBackToNormal();
    void applyGeometryAfterRestore();
    void checkPlaced();
    void settlePlacing();
    void setOuterLeft(int twips);
    void setOuterTop(int twips);
    void setOuterWidth(int twips);
    void setOuterHeight(int twips);
    int statusBarHeightTwips() const;

    bool m_shownBefore = false;
    bool m_placed = false;
    QTimer* m_placeSettle = nullptr; ///< runs out once the geometry has stopped changing
    QRect m_placeTarget;     ///< the outer geometry asked for when placing after the first show
    bool m_shutDown = false; ///< the shutdown has run: it runs once
    QRect m_geometryAfterRestore; ///< a maximized window's geometry once it is back to normal
    FrameWatch* m_frameWatch = nullptr;
    ProgramState& m_state;
    host::Host& m_host;
    struct SnapshotSupport;
    std::unique_ptr<SnapshotSupport> m_snapshots;
};

} // namespace vantro
