#pragma once

#include <QListView>

namespace vantro {

/// A list in which one item at a time may be chosen, by mouse or keys; the common ground of the
/// file list and the title list.
class ChoiceListView : public QListView {
    Q_OBJECT
public:
    /// The chosen item, or -1 when none is chosen.
    int chosenIndex() const;
    /// Chooses item `index` (none for -1).
    void setChosenIndex(int index);

signals:
    /// The chosen item changed, by mouse or keys.
    void chosen();

protected:
    explicit ChoiceListView(QWidget* parent);
    /// Shows `model`, which the subclass owns; called once from the subclass's constructor.
    void setChoiceModel(QAbstractItemModel* model);
};

} // namespace vantro
