/*
 * A proxy over a flat, one-column source list that shows some of its rows: those whose case-folded
 * text contains the case-folded filter text and that the row rule keeps. The rule's rank can
 * reorder them, and with lines set each group of rows shows as one row. m_rows maps proxy rows to
 * source rows, ascending unless ranked, with m_proxyOf holding the inverse when ranked. While
 * nothing filters, the mapping is the identity and the source's inserts and removals pass through
 * unchanged. Folded texts are cached in m_folded and kept in step with the source; every other
 * change of the shown rows is a layout change that remaps persistent indexes.
 */
#include "app/lists/list_filter_model.h"

#include <QStringMatcher>

#include <algorithm>
#include <limits>

namespace vantro {

void ListFilterModel::setSourceModel(QAbstractItemModel* source) {
    // The whole switch is one reset, so views never see the old rows mapped onto the new source.
    beginResetModel();
    // The connections to the previous source are dropped first; only the ones made here are held.
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    refold();
    if (source) {
        using M = QAbstractItemModel;
        // A handler of the source's top-level rows only: the list is flat.
        const auto topLevel = [this](void (ListFilterModel::*handler)(RowChange, int, int),
                                     RowChange change) {
            return [this, handler, change](const QModelIndex& parent, int first, int last) {
                if (!parent.isValid())
                    (this->*handler)(change, first, last);
            };
        };
        m_connections = {
            connect(source, &M::modelAboutToBeReset, this, [this] { beginResetModel(); }),
            connect(source, &M::modelReset, this,
                    [this] {
                        // refold recomputes m_rows from the new contents before the reset ends, so
                        // views re-query a ready mapping.
                        refold();
                        endResetModel();
                    }),
            connect(source, &M::rowsAboutToBeInserted, this,
                    topLevel(&ListFilterModel::beforeRowChange, RowChange::Insert)),
            connect(source, &M::rowsInserted, this,
                    topLevel(&ListFilterModel::afterRowChange, RowChange::Insert)),
            connect(source, &M::rowsAboutToBeRemoved, this,
                    topLevel(&ListFilterModel::beforeRowChange, RowChange::Remove)),
            connect(source, &M::rowsRemoved, this,
                    topLevel(&ListFilterModel::afterRowChange, RowChange::Remove)),
            connect(source, &M::layoutAboutToBeChanged, this, [this] { beginStructureChange(); }),
            connect(source, &M::layoutChanged, this,
                    [this] {
                        // The source's own layout change is wrapped as a structure change:
                        // persistent indexes are captured through source indexes before it and
                        // mapped back after the rows are recomputed.
                        refold();
                        endStructureChange();
                    }),
            connect(source, &M::dataChanged, this, &ListFilterModel::onDataChanged),
        };
    }
    endResetModel();
}

void ListFilterModel::setFilterText(const QString& text) {
    const bool wasFiltering = m_filtering;
    if (text == m_text)
        return;
    // Compared folded, so "Mario" and "MARIO" filter alike; the previous folded text decides below
    // whether the rows can only narrow.
    const QString previous = std::exchange(m_foldedText, text.toCaseFolded());
    m_text = text;
    // Nothing was filtered before and nothing will be, so no layout change is needed.
    if (!wasFiltering && text.isEmpty())
        return;
    // Narrowing is allowed when the new folded text contains the old one: every row that contains
    // "mar" also contains "ma", so the rows shown for "ma" can just be thinned. Any other change
    // recomputes from all source rows.
    relayout(wasFiltering && !m_text.isEmpty() && m_foldedText.contains(previous));
}

void ListFilterModel::setRowRule(RowRule rule) {
    const bool hadRule = hasRowRule();
    m_rule = std::move(rule);
    // Relayouts when a rule is set, replaced or removed; nothing when there was none before and is
    // none now.
    if (hadRule || hasRowRule())
        relayout(false);
}

// For a rule whose results changed without the rule itself being replaced.
void ListFilterModel::rowRuleChanged() {
    if (hasRowRule())
        relayout(false);
}

void ListFilterModel::setLines(Lines lines) {
    const bool hadLines = groupsLines();
    m_lines = std::move(lines);
    if (hadLines || groupsLines())
        relayout(false);
}

// Called when the lines callback gives other answers; nothing to redo when no lines are set.
void ListFilterModel::linesChanged() {
    if (groupsLines())
        relayout(false);
}

void ListFilterModel::relayout(bool narrow) {
    emit layoutAboutToBeChanged();
    // The source does not change here: the persistent indexes are remapped by source row.
    const QModelIndexList before = persistentIndexList();
    QList<int> rows;
    rows.reserve(before.size());
    for (const QModelIndex& index : before)
        rows.append(sourceRow(index.row()));
    // Filtering is on when any of the text, the rule or the lines narrows or reorders the rows.
    m_filtering = !m_text.isEmpty() || hasRowRule() || groupsLines();
    if (m_filtering) {
        computeRows(narrow);
    } else {
        // Unfiltered, the mapping is the identity and the row table's memory is given back.
        m_rows.clear();
        m_rows.shrink_to_fit();
        m_proxyOf.clear();
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = proxyRow(rows[i]);
        after.append(row < 0 ? QModelIndex() : createIndex(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

int ListFilterModel::sourceRow(int row) const {
    if (row < 0 || row >= rowCount())
        return -1;
    // m_rows holds one source row for each proxy row.
    return m_filtering ? m_rows[static_cast<std::size_t>(row)] : row;
}

int ListFilterModel::proxyRow(int sourceRow) const {
    if (sourceRow < 0 || sourceRow >= sourceRowCount())
        return -1;
    if (!m_filtering)
        return sourceRow;
    // When ranked, m_rows is not in source order, so the inverse table is used; a source row
    // beyond it is not shown.
    if (m_rule.rank)
        return std::size_t(sourceRow) < m_proxyOf.size() ? m_proxyOf[std::size_t(sourceRow)] : -1;
    // Unranked, m_rows is ascending, so a binary search finds the proxy row.
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), sourceRow);
    return at != m_rows.end() && *at == sourceRow ? static_cast<int>(at - m_rows.begin()) : -1;
}

int ListFilterModel::sourceRowCount() const {
    return sourceModel() ? sourceModel()->rowCount() : 0;
}

QModelIndex ListFilterModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    const int row = sourceRow(proxyIndex.row());
    return row < 0 ? QModelIndex() : sourceModel()->index(row, proxyIndex.column());
}

QModelIndex ListFilterModel::mapFromSource(const QModelIndex& sourceIndex) const {
    // An index of any other model maps to nothing.
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel())
        return {};
    const int row = proxyRow(sourceIndex.row());
    return row < 0 ? QModelIndex() : createIndex(row, sourceIndex.column());
}

QModelIndex ListFilterModel::index(int row, int column, const QModelIndex& parent) const {
    // A flat list of one column; the view asks for every row, so this stays cheap.
    if (parent.isValid() || row < 0 || column != 0 || row >= rowCount())
        return {};
    return createIndex(row, column);
}

QModelIndex ListFilterModel::parent(const QModelIndex& /*child*/) const {
    return {};
}

int ListFilterModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return m_filtering ? static_cast<int>(m_rows.size()) : sourceRowCount();
}

int ListFilterModel::columnCount(const QModelIndex& parent) const {
    // One column while a source is set, none without one.
    return parent.isValid() || !sourceModel() ? 0 : 1;
}

bool ListFilterModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && rowCount() > 0;
}

QString ListFilterModel::foldedText(int sourceRow) const {
    QString text = sourceModel()->data(sourceModel()->index(sourceRow, 0)).toString();
    // Most names are ASCII: fold them in place, without the Unicode tables.
    char16_t* unit = reinterpret_cast<char16_t*>(text.data());
    char16_t* const end = unit + text.size();
    for (; unit != end && *unit < 0x80; ++unit)
        if (*unit >= u'A' && *unit <= u'Z')
            *unit = static_cast<char16_t>(*unit + (u'a' - u'A'));
    // Only a name with a non-ASCII unit goes through toCaseFolded, which folds the lowered prefix
    // to itself; "Mario.nes" reaches its end and is returned as "mario.nes".
    return unit == end ? text : text.toCaseFolded();
}

void ListFilterModel::ensureFolded() {
    // Built once after each refold and only when a filter text needs it; from then on, row and
    // data changes keep it in step.
    if (m_foldedValid)
        return;
    const int count = sourceRowCount();
    m_folded.clear();
    m_folded.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row)
        m_folded.push_back(foldedText(row));
    m_foldedValid = true;
}

void ListFilterModel::computeRows(bool narrow) {
    const bool byText = !m_foldedText.isEmpty();
    if (byText)
        ensureFolded();
    // Case-sensitive because both the cached texts and m_foldedText are already folded.
    const QStringMatcher matcher(m_foldedText, Qt::CaseSensitive);
    const auto matches = [&](int row) {
        return (!byText ||
                matcher.indexIn(QStringView(m_folded[static_cast<std::size_t>(row)])) >= 0) &&
               (!m_rule.keep || m_rule.keep(row));
    };
    // The rank tables belong to the previous result and are rebuilt below when needed.
    m_proxyOf.clear();
    m_lineRank.clear();
    if (m_lines) {
        // A line shows for every row of its group: the rows shown so far are not enough.
        computeLines(matches);
    } else if (narrow) {
        // Thins the current m_rows in place, keeping their order, without testing again the rows
        // it already left out.
        m_rows.erase(
            std::remove_if(m_rows.begin(), m_rows.end(), [&](int row) { return !matches(row); }),
            m_rows.end());
    } else {
        m_rows.clear();
        const int count = sourceRowCount();
        for (int row = 0; row < count; ++row)
            if (matches(row))
                m_rows.push_back(row);
    }
    // Ranking reorders whatever rows the path above produced.
    if (m_rule.rank)
        rankRows();
}

// Each group shows once: at its line row when it has one, even if that row does not pass, else at
// its first passing row, with the highest rank among its passing rows. For example, group 0 with
// line row 2 and row 5, where only row 5 passes, shows as row 2 with row 5's rank. Rows in no
// group show alone when they pass.
void ListFilterModel::computeLines(const std::function<bool(int)>& passes) {
    struct Group {
        int line = -1;       ///< the group's line row, when listed
        int firstShown = -1; ///< its first row that passes; -1: the group is not shown
        qint64 rank = std::numeric_limits<qint64>::min();
    };
    std::vector<Group> groups;
    std::vector<std::pair<int, qint64>> alone; ///< rows of their own that pass, with their ranks
    const int count = sourceRowCount();
    for (int row = 0; row < count; ++row) {
        const LineOf of = m_lines(row);
        if (of.group < 0) {
            if (passes(row))
                alone.emplace_back(row, m_rule.rank ? m_rule.rank(row) : 0);
            continue;
        }
        if (std::size_t(of.group) >= groups.size())
            groups.resize(std::size_t(of.group) + 1);
        Group& group = groups[std::size_t(of.group)];
        // The first row marked as the line is kept, whether or not it passes.
        if (of.line && group.line < 0)
            group.line = row;
        if (!passes(row))
            continue;
        if (group.firstShown < 0)
            group.firstShown = row;
        if (m_rule.rank)
            group.rank = std::max(group.rank, m_rule.rank(row));
    }
    std::vector<std::pair<int, qint64>> shown = std::move(alone);
    for (const Group& group : groups)
        if (group.firstShown >= 0)
            shown.emplace_back(group.line >= 0 ? group.line : group.firstShown, group.rank);
    // Sorting the pairs by row puts the shown rows in ascending source order, as the unranked
    // binary search in proxyRow needs; the rows are unique, so the rank never decides.
    std::sort(shown.begin(), shown.end());
    m_rows.clear();
    m_rows.reserve(shown.size());
    for (const auto& [row, rank] : shown) {
        m_rows.push_back(row);
        // m_lineRank runs parallel to m_rows and is read by rankRows.
        if (m_rule.rank)
            m_lineRank.push_back(rank);
    }
}

void ListFilterModel::rankRows() {
    std::vector<std::pair<qint64, int>> ranked;
    ranked.reserve(m_rows.size());
    for (std::size_t shown = 0; shown < m_rows.size(); ++shown) {
        const int row = m_rows[shown];
        // A group's rank from computeLines when there is one, else the rule's rank of the row
        // itself.
        ranked.emplace_back(m_lineRank.empty() ? m_rule.rank(row) : m_lineRank[shown], row);
    }
    // Highest rank first; the sort is stable, so equal ranks keep the order m_rows had.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Every source row starts as not shown (-1), then each shown row gets its place.
    m_proxyOf.assign(static_cast<std::size_t>(sourceRowCount()), -1);
    for (std::size_t shown = 0; shown < ranked.size(); ++shown) {
        m_rows[shown] = ranked[shown].second;
        m_proxyOf[static_cast<std::size_t>(ranked[shown].second)] = static_cast<int>(shown);
    }
    m_lineRank.clear();
}

void ListFilterModel::beginStructureChange() {
    emit layoutAboutToBeChanged();
    // Each proxy index is paired with its source index held as a persistent index, which the
    // source moves through its own change; endStructureChange maps them back.
    m_changingProxy = persistentIndexList();
    m_changingSource.clear();
    m_changingSource.reserve(m_changingProxy.size());
    for (const QModelIndex& index : std::as_const(m_changingProxy))
        m_changingSource.append(QPersistentModelIndex(mapToSource(index)));
}

void ListFilterModel::endStructureChange() {
    QModelIndexList after;
    after.reserve(m_changingProxy.size());
    for (const QPersistentModelIndex& source : std::as_const(m_changingSource))
        after.append(mapFromSource(source));
    // A row that left the source, or is no longer shown, maps back to an invalid index.
    changePersistentIndexList(m_changingProxy, after);
    m_changingProxy.clear();
    m_changingSource.clear();
    emit layoutChanged();
}

// Clears the text cache and recomputes the rows without emitting anything, so each caller wraps
// this in its own reset or structure change.
void ListFilterModel::refold() {
    m_foldedValid = false;
    m_folded.clear();
    if (m_filtering)
        computeRows(false);
}

void ListFilterModel::beforeRowChange(RowChange change, int first, int last) {
    // While filtering, proxy rows do not match source rows one to one, so an insert or removal
    // becomes a layout change; otherwise it passes through as the same rows.
    if (m_filtering)
        beginStructureChange();
    else if (change == RowChange::Insert)
        beginInsertRows({}, first, last);
    else
        beginRemoveRows({}, first, last);
}

void ListFilterModel::afterRowChange(RowChange change, int first, int last) {
    // The cache stays valid after the filter is cleared, so it is kept in step whether or not
    // filtering: new rows get their folded texts at the same place, and removed rows lose theirs.
    if (m_foldedValid && change == RowChange::Insert) {
        std::vector<QString> added;
        for (int row = first; row <= last; ++row)
            added.push_back(foldedText(row));
        m_folded.insert(m_folded.begin() + first, std::make_move_iterator(added.begin()),
                        std::make_move_iterator(added.end()));
    } else if (m_foldedValid) {
        m_folded.erase(m_folded.begin() + first, m_folded.begin() + last + 1);
    }
    if (!m_filtering) {
        if (change == RowChange::Insert)
            endInsertRows();
        else
            endRemoveRows();
        return;
    }
    // A filtered list recomputes from all source rows, since inserted rows may pass and the row
    // numbers after a change shift.
    computeRows(false);
    endStructureChange();
}

void ListFilterModel::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QList<int>& roles) {
    if (topLeft.parent().isValid())
        return;
    // Only a change of the texts (or of everything) changes what the filter compares.
    const bool textsChanged = roles.isEmpty() || roles.contains(Qt::DisplayRole);
    if (m_foldedValid && textsChanged)
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            m_folded[static_cast<std::size_t>(row)] = foldedText(row);
    if (!m_filtering) {
        // Unfiltered, proxy and source rows are the same, so the range passes through unchanged.
        emit dataChanged(index(topLeft.row(), topLeft.column()),
                         index(bottomRight.row(), bottomRight.column()), roles);
        return;
    }
    // A changed row that is shown stays shown until the filter text changes: an entry does not
    // vanish under the user's eyes while it is being renamed.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        // Shown rows need not be next to each other, so each is signalled alone; a changed row
        // that is hidden signals nothing.
        const int shown = proxyRow(row);
        if (shown >= 0)
            emit dataChanged(index(shown, topLeft.column()), index(shown, bottomRight.column()),
                             roles);
    }
}

} // namespace vantro
