// The follow of the ROM folder and the identification of the ROMs it lists, with the facts
// of the lists' model that follow them.

#include "app/base/program_state.h"
#include "app/base/twips.h"
#include "app/lists/count_panel.h"
#include "app/lists/file_list_box.h"
#include "app/lists/folder_follow.h"
#include "app/lists/followed_listing.h"
#include "app/lists/list_filter.h"
#include "app/lists/list_filter_model.h"
#include "app/lists/rom_list_model.h"
#include "app/lists/rom_list_pane.h"
#include "app/lists/rom_tool_tips.h"
#include "app/lists/sorted_list_box.h"
#include "history/game_history.h"
#include "host/file_names.h"
#include "identify/dat_files.h"
#include "identify/rom_identities.h"
#include "titles/edit_title.h"
#include <QApplication>
#include <QDir>
#include <QLabel>

namespace vantro {

// The identities must exist before any caller reaches this: the pointer is dereferenced without a
// check.
RomIdentities& RomListPane::identities() const {
    return *m_state.identities;
}

void RomListPane::connectFacts() {
    RomListModel& roms = flbRomFiles->roms();
    // The folder goes in as a callback, so the model reads the file list's folder at each refresh
    // rather than the one shown when this ran.
    roms.setSources({m_state.identities.get(), m_state.history.get(),
                     [this] { return flbRomFiles->folder(); }});
    m_factsSoon.setSingleShot(true);
    connect(&m_factsSoon, &QTimer::timeout, &roms, &RomListModel::refreshFacts);
    // Progress only schedules a refresh; refreshFactsSoon decides how soon.
    connect(&identities(), &RomIdentities::progressed, this, &RomListPane::refreshFactsSoon);
    // When a check ends, a refresh still pending is dropped and the facts refresh at once, so the
    // last results show without waiting out FactsWhileCheckingMs.
    connect(&identities(), &RomIdentities::finished, this, [this] {
        m_factsSoon.stop();
        flbRomFiles->roms().refreshFacts();
    });
    // Without a history, only the identification refreshes the facts.
    if (m_state.history)
        connect(m_state.history.get(), &GameHistory::changed, &roms, &RomListModel::refreshFacts);
}

void RomListPane::refreshFactsSoon() {
    // A running timer is not restarted, so progress signals arriving every few milliseconds during
    // a check still give one refresh each 250 ms instead of putting it off. Outside a check the 0
    // ms shot fires once control is back in the event loop, so signals from one event make one
    // refresh.
    if (!m_factsSoon.isActive())
        m_factsSoon.start(identities().isChecking() ? FactsWhileCheckingMs : 0);
}

// ---- The folder follow --------------------------------------------------------------------------

void RomListPane::setFolderWatch(std::unique_ptr<host::FolderWatch> watch) {
    // The old follow, and the connections made to it, go before the new one is made.
    delete m_folderFollow;
    m_folderFollow = new FolderFollow(std::move(watch), m_host.files, this);
    connect(m_folderFollow, &FolderFollow::listed, this, &RomListPane::onListed);
    // The DATs in the ROM folder count too: the follow notes their names from its listing.
    m_folderFollow->noteNamesMatching(FilePattern(DatFilePattern));
    // A DAT added, removed or renamed in the ROM folder makes the identities look at their DATs
    // again.
    connect(m_folderFollow, &FolderFollow::notedNamesChanged, &identities(),
            &RomIdentities::datsMayHaveChanged);
    connect(&m_folderFollow->watch(), &host::FolderWatch::filesWritten, this,
            &RomListPane::checkAgainSoon);
}

void RomListPane::watchDatFolder(std::unique_ptr<host::FolderWatch> watch) {
    m_datWatch = std::move(watch);
    // Files that came or went and files written in place both lead to a new check. The watch
    // starts only once these are connected.
    connect(m_datWatch.get(), &host::FolderWatch::changed, this, &RomListPane::checkAgainSoon);
    connect(m_datWatch.get(), &host::FolderWatch::filesWritten, this, &RomListPane::checkAgainSoon);
    m_datWatch->watch(m_state.identityPlaces.datFolder);
}

void RomListPane::checkAgainSoon() {
    if (!m_checkAgain.isActive())
        m_checkAgain.start(); // not restarted: a steady stream of writes is still followed
}

void RomListPane::followFolder(std::unique_ptr<host::FolderWatch> watch) {
    // The follow has to exist before followListedFolder can hand it the listed folder.
    setFolderWatch(std::move(watch));
    followListedFolder();
}

bool RomListPane::boxIsOpen() const {
    // Three kinds of box count: the host's own boxes, any Qt modal widget and any popup, such as
    // an open menu.
    return m_host.dialogs.isShowingBox() || QApplication::activeModalWidget() != nullptr ||
           QApplication::activePopupWidget() != nullptr;
}

void RomListPane::onListed(const host::NameList& names) {
    m_waitingListing = names; // a newer listing replaces one still waiting
    showWaitingListing();
}

// Returns without showing while a box is open, leaving the listing waiting and the poll timer
// running; with nothing waiting the poll stops.
void RomListPane::showWaitingListing() {
    if (!m_waitingListing) {
        m_boxClosedPoll.stop();
        return;
    }
    if (boxIsOpen()) {
        if (!m_boxClosedPoll.isActive())
            m_boxClosedPoll.start();
        return;
    }
    m_boxClosedPoll.stop();
    // The optional is emptied before the listing is shown, so it only ever holds a listing not yet
    // shown.
    const host::NameList names = std::move(*m_waitingListing);
    m_waitingListing.reset();
    // The titles follow only in the title view. The last "behind" state goes in, and the result
    // replaces it.
    const TitlesFollowed titles =
        ShowFollowedListing(names, *flbRomFiles, titleView() ? lstRomFiles : nullptr,
                            m_state.captions, m_host.store, *m_count, m_titlesBehind);
    m_titlesBehind = titles == TitlesFollowed::Behind;
    // Announced after the new listing is shown, so chosenChanged tells of the choice as this
    // listing left it.
    announceChosenIfChanged();
    if (m_identifying)
        identifyListed();
    emit listingShown();
    // Titles left behind are tried again every TitleRetryMs until a listing catches them up.
    if (m_titlesBehind)
        m_titleRetry.start();
    else
        m_titleRetry.stop();
}

void RomListPane::retryTitles() {
    // In the file view no titles are shown, so there is nothing to catch up.
    if (!titleView()) {
        m_titleRetry.stop();
        return;
    }
    if (boxIsOpen() || m_waitingListing)
        return; // the titles follow once the boxes have closed, with the listing waiting
    // The file list's current names are shown again as if newly listed, which rebuilds the titles
    // from them.
    m_waitingListing = flbRomFiles->items();
    showWaitingListing();
}

void RomListPane::startIdentifying() {
    m_identifying = true;
    identifyListed();
}

void RomListPane::identifyListed() {
    // The pattern comes from the settings, so a check uses the pattern in force at that moment.
    identities().check(flbRomFiles->folder(), flbRomFiles->items(), m_state.settings.FilePattern);
}

} // namespace vantro
