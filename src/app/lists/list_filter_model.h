#pragma once

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>

#include <functional>
#include <vector>

namespace vantro {

/// A flat list model shown through a filter: with an empty filter text it passes every row of
/// its source through unchanged; otherwise it shows, in source order, only the rows whose shown
/// text contains the filter text, ignoring letter case. The texts are case-folded once, at the
/// first filtering after the source was filled, and kept in step with the source's changes; a
/// filter text that extends the previous one only searches the rows shown so far. A row rule
/// can hide more rows and put the rows shown in another order. Lines can stand for several rows
/// each: only a group's line shows, for all the rows of its group.
class ListFilterModel final : public QAbstractProxyModel {
    Q_OBJECT
public:
    using QAbstractProxyModel::QAbstractProxyModel;

    /// Which source rows are shown besides those the filter text hides, and in which order.
    struct RowRule {
        std::function<bool(int sourceRow)> keep;   ///< empty: every row
        std::function<qint64(int sourceRow)> rank; ///< empty: source order; else highest first
    };
    /// Shows the rows as `rule` says from now on. The view keeps its current row wherever it is
    /// still shown.
    void setRowRule(RowRule rule);
    /// What the rule says of the rows changed: it is applied again.
    void rowRuleChanged();
    bool hasRowRule() const { return m_rule.keep || m_rule.rank; }

    /// Where a source row belongs when rows are grouped into lines.
    struct LineOf {
        int group = -1;   ///< -1: the row is a line of its own; else any number naming its group
        bool line = true; ///< the row is its group's line
    };
    using Lines = std::function<LineOf(int sourceRow)>;
    /// Groups the rows into lines as `lines` says from now on (empty: every row a line of its
    /// own). A group shows as its line's row where any row of the group is shown by the filter
    /// text and the row rule; its rank is the highest of those rows'. A group whose line is not
    /// listed shows as its first row shown, so no row is lost while the groups catch up with
    /// the source. The view keeps its current row wherever it is still shown.
    void setLines(Lines lines);
    /// What `lines` says of the rows changed: it is applied again.
    void linesChanged();
    bool groupsLines() const { return bool(m_lines); }

    void setSourceModel(QAbstractItemModel* source) override;

    /// Shows the rows that contain `text` (all rows for an empty text). The view keeps its
    /// current row wherever it is still shown.
    void setFilterText(const QString& text);
    const QString& filterText() const { return m_text; }
    bool isFiltering() const { return m_filtering; }

    /// The source row shown at `row`, or -1.
    int sourceRow(int row) const;
    /// The row that shows source row `sourceRow`, or -1 when it is filtered out.
    int proxyRow(int sourceRow) const;
    int sourceRowCount() const;

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

private:
    /// Computes the shown rows again, keeping the view's persistent indexes on their source
    /// rows; `narrow` as computeRows.
    void relayout(bool narrow);
    void ensureFolded();
    QString foldedText(int sourceRow) const;
    /// Recomputes the shown rows; `narrow` searches only the rows shown so far.
    void computeRows(bool narrow);
    /// Keeps in m_rows, in source order, the lines of the groups of which a row `passes`.
    void computeLines(const std::function<bool(int)>& passes);
    /// Puts the rows shown in the order of their ranks, highest first.
    void rankRows();
    void beginStructureChange();
    void endStructureChange();
    /// Forgets the folded texts and, while filtering, computes the shown rows again.
    void refold();
    enum class RowChange { Insert, Remove };
    /// Before the source inserts or removes its rows `first` to `last`.
    void beforeRowChange(RowChange change, int first, int last);
    /// After it did: the folded texts follow the source, then the shown rows do.
    void afterRowChange(RowChange change, int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles);

    QString m_text;
    QString m_foldedText;
    bool m_filtering = false;
    std::vector<int> m_rows;    ///< the source rows shown while filtering: ascending unless ranked
    std::vector<int> m_proxyOf; ///< while ranked, the shown row of each source row, or -1
    RowRule m_rule;
    Lines m_lines;
    std::vector<qint64> m_lineRank; ///< while grouped and ranked, the rank of each row shown
    std::vector<QString> m_folded;  ///< every source row's text, case-folded
    bool m_foldedValid = false;
    /// The source rows behind the view's persistent indexes during a change of the source.
    QModelIndexList m_changingProxy;
    QList<QPersistentModelIndex> m_changingSource;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vantro
