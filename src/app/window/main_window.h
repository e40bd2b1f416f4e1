#pragma once

#include "app/base/program_state.h"
#include "app/lists/file_list_box.h"
#include "app/lists/rom_list_pane.h"
#include "app/lists/sorted_list_box.h"
#include "app/pictures/picture_view.h"
#include "app/window/window_placement.h"

#include <QMainWindow>

#include <cstdint>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;

namespace vantro {

class FolderFollow;
class ListContextMenu;
class ListFilter;
class PicturePane;
class GameLinesMenus;
class PlayHistoryMenus;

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

    /// Where the window is and whether it has settled there.
    WindowPlacement& placement() const { return *m_placement; }
    /// The window's outer geometry (frame included) in twips.
    QRect outerGeometryTwips() const { return m_placement->outerGeometryTwips(); }
    /// True once the window has been placed by its outer geometry after its first show.
    bool isPlaced() const { return m_placement->isPlaced(); }

    /// The status bar panel with `key` (pRomCount, pEmuExe, pEmuParams).
    QLabel* panel(const QString& key) const;

    /// The snapshot counter that clicks on the picture step: its place in the chosen ROM's
    /// series of pictures (0 to 99 its own snapshots, then its pack pictures; see
    /// picture_series.h).
    std::int16_t SnapshotNumber = 0;
    /// Shows a snapshot of the chosen ROM that appears in the snapshot folder, as `watch`
    /// tells of changes there.
    void watchSnapshots(std::unique_ptr<host::FolderWatch> watch);

    /// The ROM lists; the members below name its lists, filters and menus.
    RomListPane* romList = nullptr;
    FileListBox* flbRomFiles = nullptr;
    SortedListBox* lstRomFiles = nullptr;
    PictureView* imgSnapshot = nullptr;
    QPushButton* cmdLaunch = nullptr;
    QStatusBar* stbStatusBar = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuOptionsVantroSettings = nullptr;
    QAction* mnuOptionsNameTitles = nullptr; ///< Name Titles from DAT, in the title view
    QAction* mnuOptionsBar1 = nullptr;
    QAction* mnuOptionsShowStatusBar = nullptr;
    QMenu* mnuView = nullptr;
    PlayHistoryMenus* playHistory = nullptr; ///< the View menu and the lists' play history
    GameLinesMenus* gameLines = nullptr;     ///< one line per game, in the View menu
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

private:
    void buildControls();
    void buildMenus();
    void buildStatusBar();
    void keepCountPanelWidth();
    void connectEvents();
    void openSettings();
    void openAbout();
    int statusBarHeightTwips() const;

    WindowPlacement* m_placement = nullptr;
    bool m_shutDown = false; ///< the shutdown has run: it runs once
    ProgramState& m_state;
    host::Host& m_host;
    PicturePane* m_pictures = nullptr;
};

} // namespace vantro
