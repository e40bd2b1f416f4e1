#pragma once

#include "app/file_list_box.h"
#include "app/picture_view.h"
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
namespace host {
class FolderWatch;
}

/// The main window: the ROM folder in one of two views (file names or titles), the chosen ROM's
/// snapshot, the Launch button, the menus and the status bar. Closing it runs the shutdown.
class frmVantro final : public QMainWindow {
    Q_OBJECT
public:
    /// Builds the window and runs its set-up sequence; the window is not shown yet.
    frmVantro(ProgramState& state, host::Host& host, QWidget* parent = nullptr);
    ~frmVantro() override;

    /// Places the window from the settings, lists the ROM folder, fills the status bar and
    /// chooses the view. A failed step gives a box whose answer retries it, skips it or ends
    /// the program.
    void SetupSequence();
    /// Starts the emulator on the chosen ROM of the view in use, or says to choose one.
    void LaunchCommand();
    /// Shows or hides the status bar, changing the window's height by the bar's height.
    void StatusBarCommand();
    /// Places the picture, the Launch button and the lists for the window's size.
    void ApplyLayout();

    /// Lists the ROM folder again and rebuilds the titles and the title list from it.
    void ReloadTitles();
    /// Rebuilds the titles and the title list from the names the file list holds now.
    void LoadTitlesFromList();
    /// Fills the title list from the title table; the list sorts the titles.
    void FillTitleList();
    /// Asks for a new title for the chosen title.
    void EditTitle();

    /// Follows the ROM folder from now on, as `watch` tells of its changes: files added, removed
    /// or renamed show in both views and in the count panel. The set-up points it at the folder
    /// the file list shows.
    void followFolder(std::unique_ptr<host::FolderWatch> watch);
    /// What follows the ROM folder; nothing before followFolder().
    FolderFollow* folderFollow() const { return m_folderFollow; }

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
    void connectEvents();
    void openSettings();
    void openAbout();
    void onFileListKey(int key);
    void onPictureMouseUp(int button);
    void showSnapshot(QString& name, std::int16_t number);
    /// The title table's entry for the chosen title (the first free one when none is chosen).
    int chosenTitleIndex() const;
    void onTitleListKey(int key, Qt::KeyboardModifiers modifiers);
    void putBackToNormal();
    void applySizeAfterRestore();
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
    QRect m_placeTarget;      ///< the outer geometry asked for when placing after the first show
    bool m_shutDown = false;  ///< the shutdown has run: it runs once
    QSize m_sizeAfterRestore; ///< the size for a maximized window once it is back to normal
    FrameWatch* m_frameWatch = nullptr;
    FolderFollow* m_folderFollow = nullptr;
    ProgramState& m_state;
    host::Host& m_host;
    struct SnapshotSupport;
    std::unique_ptr<SnapshotSupport> m_snapshots;
};

} // namespace vantro
