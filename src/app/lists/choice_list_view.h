#pragma once

#include <QListView>

namespace vantro {

class ListFilterModel;

/// A list in which one item at a time may be chosen, by mouse or keys; the common ground of the
/// file list and the title list. The list shows its model through a filter; rows given to and
/// by chosenIndex() and setChosenIndex() are the model's rows, whatever the filter shows.
class ChoiceListView : public QListView {
    Q_OBJECT
public:
    /// The chosen item, or -1 when none is chosen.
    int chosenIndex() const;
    /// Chooses item `index` (none for -1, or when the filter hides it).
    void setChosenIndex(int index);
    /// Chooses the row the filter shows at `row` (from 0) and scrolls it into view.
    void chooseShownRow(int row);
    /// The filter between the model and the list.
    ListFilterModel* filterModel() const { return m_filter; }
    /// Leaves `pixels` free below the list's rows and scroll bar (for the filter field).
    void setBottomMargin(int pixels);
    /// Shows `hint` in the list while its model has no rows at all (a filter that hides every
    /// row is not that), in the palette's placeholder colour, and gives it to screen readers as
    /// the list's description meanwhile. The hint is not an item: nothing can be chosen.
    void setEmptyHint(const QString& hint);
    const QString& emptyHint() const { return m_emptyHint; }
    /// True while the hint shows.
    bool showsEmptyHint() const;

signals:
    /// The chosen item changed, by mouse or keys.
    void chosen();

protected:
    explicit ChoiceListView(QWidget* parent);
    /// Shows `model`, which the subclass owns; called once from the subclass's constructor.
    void setChoiceModel(QAbstractItemModel* model);
    /// Draws the empty list's hint, and a frame in the highlight colour while the list has the
    /// keyboard focus.
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    /// A chosen row that goes leaves nothing chosen: the toolkit would choose its neighbour,
    /// a ROM the user did not choose.
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    /// Home and End choose the first and the last row shown, Space the current row (the first
    /// shown when none is current); other keys go to the list as usual.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void emptinessChanged();
    /// A row looks current (the focus outline) only while it is the chosen one: a current row
    /// that is not chosen (the toolkit makes the first row current when the list takes the
    /// focus; a chosen row that goes leaves its neighbour current) stops being current.
    void dropCurrentUnlessChosen();
    /// Looks at the current row once the event under way is over: a click makes its row current
    /// first and chooses it afterwards.
    void checkCurrentLater();

    ListFilterModel* m_filter = nullptr;
    QString m_emptyHint;
    bool m_currentCheckPosted = false;
};

} // namespace vantro
