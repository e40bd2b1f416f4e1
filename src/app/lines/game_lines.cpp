/*
 * Groups the listed ROM files into one line per identified game and hands the result to both
 * lists' filter models as line functions. Signals about identification, listing, play facts or
 * either list's source rows go to regroupSoon, which starts a single-shot timer; on timeout it
 * waits longer while a box is open and otherwise regroups. regroupPinning takes a snapshot of the
 * folder and names, fills in a RomVersion for each verified ROM and asks ChooseGameLines for each
 * row's line. It then numbers the groups that have two or more members. lineOfRow and
 * otherVersions answer from that snapshot only while it still matches the list.
 */
#include "app/lines/game_lines.h"

#include "app/lists/file_list_box.h"
#include "app/lists/rom_list_model.h"
#include "app/lists/rom_list_pane.h"
#include "app/lists/sorted_list_box.h"
#include "common/text.h"
#include "identify/game_versions.h"
#include "identify/rom_identities.h"

namespace vantro {

GameLines::GameLines(RomListPane& pane, QObject* parent)
    : QObject(parent), m_pane(pane), m_regions(DefaultPreferredRegions(QLocale::system())) {
    m_soon.setSingleShot(true);
    // Like a new listing, new lines wait while a box, dialog or menu is open.
    connect(&m_soon, &QTimer::timeout, this, [this] {
        // While a box is open, the timer is started again to check later instead of regrouping.
        if (m_pane.boxIsOpen())
            m_soon.start(RomListPane::BoxClosedPollMs);
        else
            regroup();
    });
    // Whatever changes which ROMs are listed, which game each is, or which version was played.
    connect(&pane.identities(), &RomIdentities::progressed, this, &GameLines::regroupSoon);
    connect(&pane.identities(), &RomIdentities::finished, this, &GameLines::regroupSoon);
    connect(&pane, &RomListPane::listingShown, this, &GameLines::regroupSoon);
    // A favourite or a play changes which version a line shows.
    connect(&pane.flbRomFiles->roms(), &RomListModel::factsChanged, this, &GameLines::regroupSoon);
    for (ChoiceListView* list : {static_cast<ChoiceListView*>(pane.flbRomFiles),
                                 static_cast<ChoiceListView*>(pane.lstRomFiles)}) {
        const QAbstractItemModel* source = list->filterModel()->sourceModel();
        using M = QAbstractItemModel;
        connect(source, &M::modelReset, this, &GameLines::regroupSoon);
        connect(source, &M::rowsInserted, this, &GameLines::regroupSoon);
        connect(source, &M::rowsRemoved, this, &GameLines::regroupSoon);
        connect(source, &M::dataChanged, this, &GameLines::regroupSoon); // a title edited
    }
}

void GameLines::setOn(bool on) {
    // Setting the same state again neither regroups nor emits.
    if (on == m_on)
        return;
    m_on = on;
    m_soon.stop();
    // Turning on regroups before the line functions are installed, so they read fresh lines.
    // Turning off removes the functions first and then drops the snapshot.
    if (on)
        regroup();
    setModelsLines(on);
    if (!on) {
        m_folder.clear();
        m_listed = {};
        m_rowLines.clear();
        m_groupRows.clear();
    }
    emit regrouped();
}

void GameLines::setModelsLines(bool on) {
    ListFilterModel* files = m_pane.flbRomFiles->filterModel();
    ListFilterModel* titles = m_pane.lstRomFiles->filterModel();
    // Off, both models get empty line functions.
    if (!on) {
        files->setLines({});
        titles->setLines({});
        return;
    }
    files->setLines([this](int row) { return lineOfRow(row); });
    // A title stands in the line of the ROM it names.
    const SortedTextModel* titleRows = &m_pane.lstRomFiles->titles();
    // A title whose ROM row is negative is turned away by lineOfRow and so gets a default line.
    titles->setLines([this, titleRows](int row) { return lineOfRow(titleRows->romRowAt(row)); });
}

void GameLines::setPreferredRegions(const QStringList& regions) {
    m_regions = regions;
    if (m_on)
        regroup();
}

void GameLines::regroupSoon() {
    // A timer already running is not restarted, so a burst of signals leads to one regroup when
    // that first timer ends.
    if (!m_on || m_soon.isActive())
        return;
    // While checking, this regroups at most once every 250 ms; otherwise it waits 0 ms, which is
    // once control returns to the event loop.
    m_soon.start(m_pane.identities().isChecking() ? WhileCheckingMs : 0);
}

bool GameLines::madeForShownFolder() const {
    return m_pane.flbRomFiles->folder() == m_folder;
}

ListFilterModel::LineOf GameLines::lineOfRow(int row) const {
    // For example, with a snapshot of ["a", "b"] and a list now showing ["a", "c"], row 1 gets a
    // default line while row 0 keeps its own.
    const host::NameList& names = m_pane.flbRomFiles->listedNames();
    if (row < 0 || std::size_t(row) >= m_rowLines.size() || row >= names.size() ||
        names.at(row) != m_listed.at(row) || !madeForShownFolder())
        return {};
    return m_rowLines[std::size_t(row)];
}

void GameLines::regroup() {
    // The chosen ROM is pinned, so it stays its game's line and the user's choice does not move.
    regroupPinning(m_pane.chosenRom().fileName);
}

void GameLines::regroupPinning(const QString& pinned) {
    // Any pending timer is stopped, since this regroup covers it.
    m_soon.stop();
    if (!m_on)
        return;
    const FileListBox& fileList = *m_pane.flbRomFiles;
    const QString& folder = m_folder = fileList.folder();
    m_listed = fileList.listedNames();
    const auto count = std::size_t(m_listed.size());
    const RomIdentities& identities = m_pane.identities();
    const RomListModel& roms = fileList.roms();
    std::vector<RomVersion> versions(count);
    int pin = -1;
    // The identification and the play history as they are now; no file is read here.
    for (std::size_t row = 0; row < count; ++row) {
        const QString name = m_listed.at(qsizetype(row)).toString();
        // The pinned name's row is passed to ChooseGameLines; it stays -1 when that name is not
        // listed.
        if (name == pinned)
            pin = int(row);
        const RomIdentity* identity = identities.held(folder, name);
        // ROMs that are unidentified or not verified keep a default RomVersion.
        if (identity == nullptr || !identity->identification ||
            identity->identification->verdict != Identification::Verdict::Verified)
            continue;
        RomVersion& version = versions[row];
        version.group = identity->identification->group;
        version.system = identity->identification->system;
        version.game = identity->identification->game;
        // The play record comes from the ROM model's row with the same index as the listed name.
        if (const std::optional<PlayRecord>& record = roms.factsAt(int(row)).record) {
            version.favourite = record->favourite;
            version.lastPlayed = record->lastPlayed;
        }
    }
    // Each entry is used below as a row index: the row that stands as that row's line.
    const std::vector<int> lines = ChooseGameLines(versions, m_regions, pin);

    // A game with more than one version listed becomes a group, numbered in list order.
    std::vector<int> members(count, 0);
    // Counts how many rows share each line, for example lines [0, 0, 2] give members[0] = 2 and
    // members[2] = 1.
    for (const int line : lines)
        ++members[std::size_t(line)];
    std::vector<int> groupOfLine(count, -1);
    m_rowLines.assign(count, {});
    m_groupRows.clear();
    for (std::size_t row = 0; row < count; ++row) {
        const auto line = std::size_t(lines[row]);
        // A row alone on its line keeps a default line. With lines [0, 0, 2], rows 0 and 1 become
        // group 0 with row 0 as the shown line, and row 2 stays alone.
        if (members[line] >= 2) {
            if (groupOfLine[line] < 0) {
                // Groups are numbered in the order their first row appears in the list.
                groupOfLine[line] = int(m_groupRows.size());
                m_groupRows.emplace_back();
            }
            const int group = groupOfLine[line];
            m_rowLines[row] = {group, line == row};
            m_groupRows[std::size_t(group)].push_back(int(row));
        }
    }
    // Both filter models are told to read the new lines.
    m_pane.flbRomFiles->filterModel()->linesChanged();
    m_pane.lstRomFiles->filterModel()->linesChanged();
    emit regrouped();
}

QStringList GameLines::otherVersions(const QString& fileName) const {
    if (!madeForShownFolder())
        return {}; // grouped for another folder: the lines are about to follow
    // The name is looked up in the snapshot, not in the live list.
    const qsizetype row = m_listed.indexOf(fileName);
    if (row < 0 || std::size_t(row) >= m_rowLines.size() || m_rowLines[std::size_t(row)].group < 0)
        return {};
    QStringList others;
    for (const int member : m_groupRows[std::size_t(m_rowLines[std::size_t(row)].group)])
        if (member != row)
            others << m_listed.at(member).toString();
    return others;
}

bool GameLines::chooseVersion(const QString& fileName) {
    // A name no longer listed returns false without regrouping.
    if (!m_pane.flbRomFiles->listedNames().contains(fileName))
        return false;
    regroupPinning(fileName);
    m_pane.chooseRom({m_pane.flbRomFiles->folder(), fileName});
    // True only when the pane's chosen ROM is now that name.
    return m_pane.chosenRom().fileName == fileName;
}

} // namespace vantro
