/*
 * Groups the listed ROM files into game lines. Each file that identification verified gets its
 * game and play history, ChooseGameLines picks the row of each file's line, and each game with two
 * or more listed files becomes a numbered group. Both list models then show the groups through
 * their lines callbacks. Changes to the identities, the listing, the play history or either list's
 * rows all go to regroupSoon, which gathers them on one single-shot timer and does nothing while
 * off. regroup then rebuilds m_lineOf, m_groupFiles and m_fileOfTitle and has both filter models
 * relayout.
 */
#include "app/lists/game_lines.h"

#include "app/lists/file_list_box.h"
#include "app/lists/play_history_ui.h"
#include "app/lists/rom_list_pane.h"
#include "app/lists/sorted_list_box.h"
#include "app/run/program_state.h"
#include "common/text.h"
#include "history/game_history.h"
#include "identify/game_versions.h"
#include "identify/rom_identities.h"

namespace vantro {

GameLines::GameLines(RomListPane& pane, const ProgramState& state, GameHistory& history,
                     QObject* parent)
    : QObject(parent), m_pane(pane), m_state(state), m_history(history),
      m_regions(DefaultPreferredRegions(QLocale::system())) {
    // Single shot, and regroupSoon starts it only when it is not already active, so a burst of
    // signals while it runs ends in one regroup.
    m_soon.setSingleShot(true);
    // Like a new listing, new lines wait while a box, dialog or menu is open.
    connect(&m_soon, &QTimer::timeout, this, [this] {
        if (m_pane.boxIsOpen())
            m_soon.start(RomListPane::BoxClosedPollMs);
        else
            regroup();
    });
    // Whatever changes which ROMs are listed, which game each is, or which version was played.
    connect(&pane.identities(), &RomIdentities::progressed, this, &GameLines::regroupSoon);
    connect(&pane.identities(), &RomIdentities::finished, this, &GameLines::regroupSoon);
    connect(&pane, &RomListPane::listingShown, this, &GameLines::regroupSoon);
    connect(&history, &GameHistory::changed, this, &GameLines::regroupSoon);
    for (ChoiceListView* list : {static_cast<ChoiceListView*>(pane.flbRomFiles),
                                 static_cast<ChoiceListView*>(pane.lstRomFiles)}) {
        // The signals come from the source model behind each list's filter model, so a row change
        // is seen whether or not a filter is open.
        const QAbstractItemModel* source = list->filterModel()->sourceModel();
        using M = QAbstractItemModel;
        connect(source, &M::modelReset, this, &GameLines::regroupSoon);
        connect(source, &M::rowsInserted, this, &GameLines::regroupSoon);
        connect(source, &M::rowsRemoved, this, &GameLines::regroupSoon);
        connect(source, &M::dataChanged, this, &GameLines::regroupSoon); // a title edited
    }
}

void GameLines::setOn(bool on) {
    if (on == m_on)
        return;
    m_on = on;
    m_soon.stop();
    // The maps are filled before the models get their lines callbacks: linesChanged inside regroup
    // does nothing yet, and setLines then relayouts once with the maps ready.
    if (on)
        regroup();
    setModelsLines(on);
    // Cleared only after setLines({}) has taken the callbacks away from both models, so the models
    // no longer read these maps.
    if (!on) {
        m_lineOf.clear();
        m_groupFiles.clear();
        m_fileOfTitle.clear();
    }
    emit regrouped();
}

void GameLines::setModelsLines(bool on) {
    ListFilterModel* files = m_pane.flbRomFiles->filterModel();
    ListFilterModel* titles = m_pane.lstRomFiles->filterModel();
    if (!on) {
        files->setLines({});
        titles->setLines({});
        return;
    }
    const FileListBox* fileList = m_pane.flbRomFiles;
    // A row past the end of the listed names gets the default LineOf.
    files->setLines([this, fileList](int row) {
        const host::NameList& names = fileList->listedNames();
        return row < names.size() ? lineOfFile(names.at(row).toString())
                                  : ListFilterModel::LineOf{};
    });
    const SortedListBox* titleList = m_pane.lstRomFiles;
    // A title row is mapped to its file through the title-to-file table that regroup builds from
    // the captions.
    titles->setLines([this, titleList](int row) {
        return lineOfFile(m_fileOfTitle.value(titleList->itemText(row)));
    });
}

void GameLines::setPreferredRegions(const QStringList& regions) {
    m_regions = regions;
    if (m_on)
        regroup();
}

void GameLines::regroupSoon() {
    if (!m_on || m_soon.isActive())
        return;
    // While identification is still checking, regroups are spaced WhileCheckingMs apart; otherwise
    // 0 runs it on the next pass of the event loop, after the signals of the current change.
    m_soon.start(m_pane.identities().isChecking() ? WhileCheckingMs : 0);
}

ListFilterModel::LineOf GameLines::lineOfFile(const QString& fileName) const {
    return m_lineOf.value(fileName);
}

void GameLines::regroup() {
    // The chosen ROM's file name is the pin; a name that is not listed leaves pin at -1.
    regroupPinning(m_pane.chosenRom().fileName);
}

void GameLines::regroupPinning(const QString& pinned) {
    m_soon.stop();
    if (!m_on)
        return;
    const FileListBox& fileList = *m_pane.flbRomFiles;
    const QString folder = fileList.folder();
    const QString folderPath = WithFinalSeparator(folder);
    const host::NameList& names = fileList.listedNames();
    const RomIdentities& identities = m_pane.identities();
    // One entry per listed row; rows that are not verified keep a default RomVersion.
    std::vector<RomVersion> versions(std::size_t(names.size()));
    int pin = -1;
    // The identification and the play history as they are now; no file is read here.
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names.at(i).toString();
        if (name == pinned)
            pin = int(i);
        const std::optional<RomIdentity> identity = identities.find(folder, name);
        if (!identity || !identity->identification ||
            identity->identification->verdict != Identification::Verdict::Verified)
            continue;
        RomVersion& version = versions[std::size_t(i)];
        version.group = identity->identification->group;
        version.system = identity->identification->system;
        version.game = identity->identification->game;
        // The history is keyed by the full path and the play hash of the scan; a file never played
        // keeps the default favourite and lastPlayed.
        if (const auto record = m_history.find(folderPath + name, PlaySha1Of(identity->scan))) {
            version.favourite = record->favourite;
            version.lastPlayed = record->lastPlayed;
        }
    }
    // lines[i] is the row of the line that row i belongs to; row i is itself that line when
    // lines[i] == i.
    const std::vector<int> lines = ChooseGameLines(versions, m_regions, pin);

    // A game with more than one version listed becomes a group, numbered in list order.
    std::vector<int> members(lines.size(), 0);
    for (const int line : lines)
        ++members[std::size_t(line)];
    std::vector<int> groupOfLine(lines.size(), -1);
    m_lineOf.clear();
    m_groupFiles.clear();
    // Groups are numbered by their first member in list order. With lines {0, 0, 2, 3, 2}, rows 0
    // and 1 form group 0 with row 0 as its line, rows 2 and 4 form group 1 with row 2 as its line,
    // and row 3, alone on its line, gets no entry in m_lineOf.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto line = std::size_t(lines[i]);
        if (members[line] < 2)
            continue;
        if (groupOfLine[line] < 0) {
            groupOfLine[line] = int(m_groupFiles.size());
            m_groupFiles.emplace_back();
        }
        const int group = groupOfLine[line];
        const QString name = names.at(qsizetype(i)).toString();
        m_lineOf.insert(name, {group, line == i});
        m_groupFiles[std::size_t(group)].append(name);
    }
    m_fileOfTitle.clear();
    // Captions are read up to the first one with an empty file name; a later caption with the same
    // text replaces the earlier one.
    for (const CaptionEntry& caption : m_state.captions) {
        if (caption.FileName.isEmpty())
            break;
        m_fileOfTitle.insert(caption.Caption, caption.FileName);
    }
    m_pane.flbRomFiles->filterModel()->linesChanged();
    m_pane.lstRomFiles->filterModel()->linesChanged();
    emit regrouped();
}

QStringList GameLines::otherVersions(const QString& fileName) const {
    const auto found = m_lineOf.constFind(fileName);
    if (found == m_lineOf.constEnd())
        return {};
    // removeOne drops the file itself, leaving the group's other files in list order.
    QStringList others = m_groupFiles[std::size_t(found->group)];
    others.removeOne(fileName);
    return others;
}

bool GameLines::chooseVersion(const QString& fileName) {
    if (!m_pane.flbRomFiles->listedNames().contains(fileName))
        return false;
    // Regrouped first with this file as the pin, then chosen; the result says whether the pane
    // really chose it.
    regroupPinning(fileName);
    m_pane.chooseRom({m_pane.flbRomFiles->folder(), fileName});
    return m_pane.chosenRom().fileName == fileName;
}

} // namespace vantro
