#include "app/choice_list_view.h"

namespace vantro {

ChoiceListView::ChoiceListView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true); // keeps long lists fast to lay out
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ChoiceListView::setChoiceModel(QAbstractItemModel* model) {
    setModel(model);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ChoiceListView::chosen);
}

int ChoiceListView::chosenIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void ChoiceListView::setChosenIndex(int index) {
    setCurrentIndex(model()->index(index, 0));
}

} // namespace vantro
