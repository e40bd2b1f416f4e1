#include "app/lists/rom_list_model.h"

#include "common/sorted_list_diff.h"
#include "common/text.h"
#include "history/game_history.h"
#include "host/file_names.h"
#include "identify/rom_identities.h"
#include "roms/file_pattern.h"

#include <algorithm>

namespace vantro {

QByteArray PlaySha1Of(const RomScan& scan) {
    if (scan.outcome != RomScan::Outcome::Hashed)
        return {};
    const RomHashes& hashes = scan.hashes;
    return hashes.withoutHeader ? hashes.withoutHeader->sha1 : hashes.whole.sha1;
}

QVariant FavouriteMarkData(bool favourite, int role) {
    if (role == FavouriteRole)
        return favourite;
    if (role == Qt::AccessibleDescriptionRole && favourite)
        return QStringLiteral("Favourite");
    return {};
}

void RomListModel::setNames(host::NameList names) {
    beginResetModel();
    m_names = std::move(names);
    m_facts = findFacts(); // before the views and their rules look at the rows again
    endResetModel();
}

bool RomListModel::stepTo(const host::NameList& names) {
    // Past this many steps a reset is cheaper for the views (and any proxy) than the steps.
    constexpr std::size_t MaxSteps = 64;
    const std::vector<ListChange> steps = SortedListDiff(m_names, names, ListedBefore);
    if (steps.size() > MaxSteps)
        return false;
    if (steps.empty())
        return true;
    for (const ListChange& step : steps) {
        if (step.removeCount > 0) {
            beginRemoveRows({}, int(step.row), int(step.row + step.removeCount - 1));
            m_names.remove(step.row, step.removeCount);
            moveFacts(int(step.row), -int(step.removeCount));
            endRemoveRows();
        }
        if (step.insertedCount > 0) {
            beginInsertRows({}, int(step.row), int(step.row + step.insertedCount - 1));
            m_names.insert(step.row, names, step.firstInserted, step.insertedCount);
            moveFacts(int(step.row), int(step.insertedCount));
            endInsertRows();
        }
    }
    refreshFacts();
    return true;
}

void RomListModel::moveFacts(int row, int change) {
    // The facts stay with their ROMs while the rows move, so that what the views keep (a
    // favourite in the Favourites view, say) stays shown until they are found again.
    if (m_facts.isEmpty())
        return;
    QHash<int, RomRowFacts> moved;
    moved.reserve(m_facts.size());
    for (auto it = m_facts.begin(); it != m_facts.end(); ++it) {
        const int at = it.key();
        if (change < 0 && at >= row && at < row - change)
            continue; // a row taken out
        moved.emplace(at < row ? at : at + change, std::move(*it));
    }
    m_facts = std::move(moved);
}

int RomListModel::rowOf(QStringView fileName) const {
    // The names are in the order of ListMatchingFiles: a search, not a pass over them all.
    qsizetype low = 0;
    qsizetype high = m_names.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (ListedBefore(m_names.at(middle), fileName))
            low = middle + 1;
        else
            high = middle;
    }
    return low < m_names.size() && m_names.at(low) == fileName ? int(low) : -1;
}

void RomListModel::setSources(Sources sources) {
    m_sources = std::move(sources);
    refreshFacts();
}

void RomListModel::refreshFacts() {
    const bool hadFacts = !m_facts.isEmpty();
    m_facts = findFacts();
    if (!hadFacts && m_facts.isEmpty())
        return;
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1),
                         {FavouriteRole, Qt::AccessibleDescriptionRole});
    emit factsChanged();
}

QHash<int, RomRowFacts> RomListModel::findFacts() const {
    QHash<int, RomRowFacts> found;
    const QString folder = m_sources.folder ? m_sources.folder() : QString();
    const RomIdentities* identities = m_sources.identities;
    const bool identified = identities != nullptr && identities->folder() == folder;
    const GameHistory* history = m_sources.history;
    const bool played = history != nullptr && !history->isEmpty();
    if (identified || played) {
        const QString folderPath = WithFinalSeparator(folder);
        // Each row looked up in the history, or the history indexed for the folder once: whichever
        // has fewer entries to go through (a favourite marked in a small folder beside a large
        // history, or a large folder beside a few plays).
        const bool byRow = played && m_names.size() <= history->size();
        const GameHistory::FolderRecords records =
            played && !byRow ? history->recordsIn(folderPath) : GameHistory::FolderRecords();
        for (qsizetype row = 0; row < m_names.size(); ++row) {
            const QString fileName = m_names.at(row).toString();
            RomRowFacts facts;
            if (identified)
                if (const RomIdentity* identity = identities->held(folder, fileName))
                    facts.sha1 = PlaySha1Of(identity->scan);
            if (byRow)
                facts.record = history->find(folderPath + fileName, facts.sha1);
            else if (played)
                if (const PlayRecord* record = records.find(fileName, facts.sha1))
                    facts.record = *record;
            if (!facts.sha1.isEmpty() || facts.record)
                found.emplace(int(row), std::move(facts));
        }
    }
    return found;
}

const RomRowFacts& RomListModel::factsAt(int row) const {
    static const RomRowFacts none;
    const auto facts = m_facts.constFind(row);
    return facts == m_facts.cend() ? none : *facts;
}

bool RomListModel::isFavourite(int row) const {
    const RomRowFacts& facts = factsAt(row);
    return facts.record && facts.record->favourite;
}

int RomListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_names.size());
}

QVariant RomListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_names.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return host::DisplayFileName(m_names.at(index.row()));
    case FileNameRole:
        return m_names.at(index.row()).toString();
    case Qt::ToolTipRole:
        return toolTip ? toolTip(index.row()) : QVariant();
    default:
        return FavouriteMarkData(isFavourite(index.row()), role);
    }
}

} // namespace vantro
