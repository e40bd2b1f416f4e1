#pragma once

#include "app/lists/list_context_menu.h"
#include "host/folder_watch.h"
#include "host/host.h"
#include "host/name_list.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QRect;
class QWidget;

namespace vantro {

class CountPanel;
class FileListBox;
class FolderFollow;
class ListFilter;
class RomIdentities;
class RomToolTips;
class SortedListBox;
struct ProgramState;

/// The ROM lists of the main window and all that goes with them: the file view (`flbRomFiles`)
/// and the title view (`lstRomFiles`), their filters, context menus, tooltips and keys, the
/// title view's routines and the follow of the ROM folder. It answers one question, which ROM the
/// user chose, and says what the user asked for.
///
/// The lists do not change under a box: while a box or dialog of the program is open (or a menu),
/// a new listing of the followed folder waits, and the newest one is shown once the last of them
/// has closed. Boxes run event loops of their own, and an action that holds the chosen ROM across
/// one must find it where it was left.
class RomListPane final : public QObject {
    Q_OBJECT
public:
    /// How often a waiting listing looks whether the boxes have closed, in milliseconds.
    static constexpr int BoxClosedPollMs = 100;
    /// How often titles that could not follow the folder (the store could not be read) are tried
    /// again, in milliseconds.
    static constexpr int TitleRetryMs = 1000;

    /// The launch's view of the chosen ROM: its exact file name and its folder, both of which the
    /// launch may change in place. Gives whether the emulator was started.
    using RomAction = std::function<bool(QString& fileName, QString& folder)>;

    /// Builds both lists in `parent` (the window lays them out) over one model of the ROMs, with
    /// `state`'s identification and play history (MakeGameServices); `countPanel` is the status
    /// bar's count panel, which CountPanel writes from the lists' state.
    RomListPane(ProgramState& state, host::Host& host, QWidget& parent, QLabel& countPanel);
    ~RomListPane() override;
    RomListPane(const RomListPane&) = delete;
    RomListPane& operator=(const RomListPane&) = delete;

    FileListBox* flbRomFiles = nullptr;
    SortedListBox* lstRomFiles = nullptr;
    ListFilter* fileFilter = nullptr;
    ListFilter* titleFilter = nullptr;
    ListContextMenu* fileMenu = nullptr;
    ListContextMenu* titleMenu = nullptr;

    /// True when the title view is in use, else the file view.
    bool titleView() const;
    /// The ROM chosen in the view in use: its folder and exact file name (empty: none chosen).
    ChosenRom chosenRom() const;
    /// The ROM chosenChanged() last told of: the one the user chose, as the lists showed it last,
    /// also after the settings have changed the view in use or the folder.
    const ChosenRom& lastChosen() const { return m_announced; }
    /// Chooses `rom` in the view in use when it is still listed there (the folder listed, the
    /// exact file name), else nothing, and says so (chosenChanged) even when it was chosen
    /// already: the settings may have changed where its picture is.
    void chooseRom(const ChosenRom& rom);
    /// Runs `action` on the chosen ROM of the view in use. In the title view the name is that of
    /// the ROM's title table entry and the folder the settings' ROM folder: a name the action
    /// changes goes back to that ROM's entry, wherever the entry then is.
    bool actOnChosenRom(const RomAction& action);

    // ---- The set-up sequence's steps ----
    /// The ";"-separated wildcards of the file list.
    void setPattern(const QString& pattern);
    /// Follows `folder` and lists it, in that order, so that a change coming after the listing
    /// is not missed. Errors as FileListBox::setFolder.
    void setFolder(const QString& folder);
    /// The number of files the file list shows.
    int fileCount();
    /// Shows the view in use. The title view loads its titles: from the file list's names when
    /// `folderJustListed`, else from a new listing. Store errors pass to the caller.
    void showViewInUse(bool folderJustListed);
    /// Stops following the folder until followListedFolder(); a listing waiting is dropped.
    void stopFollowing();
    /// Follows the folder that the file list shows.
    void followListedFolder();

    /// Places both lists at `pixels` (the file list always; the title list in the title view)
    /// and gives the list in use the focus.
    void place(const QRect& pixels);
    /// Clears and closes both filters.
    void closeFilters();

    // ---- The title view ----
    /// Lists the ROM folder again and rebuilds the titles and the title list from it.
    void ReloadTitles();
    /// Rebuilds the titles and the title list from the names the file list holds now.
    void LoadTitlesFromList();
    /// Fills the title list from the title table; the list sorts the titles. The chosen ROM stays
    /// chosen while it has a title, whatever its title is now.
    void FillTitleList();
    /// Asks for a new title for the chosen title's ROM.
    void EditTitle();

    // ---- The folder follow ----
    /// Follows the ROM folder from now on, as `watch` tells of its changes: files added, removed
    /// or renamed show in both views and in the count panel.
    void followFolder(std::unique_ptr<host::FolderWatch> watch);
    /// Follows the ROM folder as `watch` tells of its changes from the next setFolder() on.
    void setFolderWatch(std::unique_ptr<host::FolderWatch> watch);
    /// What follows the ROM folder; nothing before followFolder().
    FolderFollow* folderFollow() const { return m_folderFollow; }
    /// True while a box, dialog or menu is open: the lists wait.
    bool boxIsOpen() const;

    /// Which game each listed ROM is, as far as it is known.
    RomIdentities& identities() const;
    /// The tooltips of both lists.
    RomToolTips& toolTips() const { return *m_toolTips; }
    /// The count panel's one writer.
    CountPanel& countPanel() const { return *m_count; }
    /// While the ROMs are being checked, the facts of the rows follow the results at most this
    /// often, in milliseconds; otherwise at once (once the event under way is over).
    static constexpr int FactsWhileCheckingMs = 250;
    /// Starts finding which game each listed ROM is, and again with every later listing (the
    /// set-up's too, with its folder and pattern) and after files of the ROM folder or the DAT
    /// folder were written. The window starts it once it is shown: the DATs and the ROMs are
    /// read on worker threads.
    void startIdentifying();
    /// Watches the DAT folder through `watch`: a DAT that comes, goes or is written there is
    /// used by a new check of the listed ROMs, without a restart.
    void watchDatFolder(std::unique_ptr<host::FolderWatch> watch);
    /// How long after a file was written, or a DAT came, the ROMs are checked again, in
    /// milliseconds: a file copied in is written in many steps.
    static constexpr int CheckAgainAfterMs = 300;

signals:
    /// The user asked to launch the chosen ROM (Enter, a double click, the context menu).
    void launchRequested();
    /// A new listing of the followed folder is shown (the count panel has its new count).
    void listingShown();
    /// The chosen ROM of the view in use changed: the user chose one, or the list changed under
    /// the choice (none is chosen any more once the chosen ROM is no longer listed); also after
    /// the set-up, which keeps the chosen ROM while it is listed.
    void chosenChanged();

private:
    void buildLists(QWidget& parent, QLabel& countPanel);
    void connectFacts();
    /// The facts of the rows follow the identification soon (see FactsWhileCheckingMs).
    void refreshFactsSoon();
    void connectKeys();
    void onListed(const host::NameList& names);
    void showWaitingListing();
    void retryTitles();
    void updateEmptyHint();
    void announceChosen();
    /// Announces the chosen ROM when it is not the one announced last.
    void announceChosenIfChanged();
    void identifyListed();
    /// A DAT or a ROM may have changed in place: the listed ROMs are checked again soon.
    void checkAgainSoon();
    /// The title table entry of the chosen title, or -1 when no title is chosen.
    int chosenTitleEntry() const;
    /// Chooses the title of the ROM named exactly `fileName`, or none when it has no title.
    void chooseTitleOf(const QString& fileName);
    ChosenRom chosenFile() const;
    ChosenRom chosenTitleRom() const;

    ProgramState& m_state;
    host::Host& m_host;
    CountPanel* m_count = nullptr;
    std::unique_ptr<RomToolTips> m_toolTips;
    QTimer m_factsSoon;
    FolderFollow* m_folderFollow = nullptr;
    std::optional<host::NameList> m_waitingListing; ///< the newest listing not yet shown
    QTimer m_boxClosedPoll;
    bool m_titlesBehind = false; ///< the titles did not follow the file list (store unreadable)
    QTimer m_titleRetry;
    ChosenRom m_announced;      ///< the chosen ROM as chosenChanged() last told it
    bool m_identifying = false; ///< every listing is checked (see startIdentifying)
    std::unique_ptr<host::FolderWatch> m_datWatch;
    QTimer m_checkAgain;
};

} // namespace vantro
