/*
 * A single-choice list that shows its model through a ListFilterModel, so chosen indices are
 * translated between filter rows and source rows; the chosen signal follows the selection.
 */
#include "app/choice_list_view.h"

#include "app/list_filter_model.h"

namespace vantro {

ChoiceListView::ChoiceListView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true); // keeps long lists fast to lay out
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ChoiceListView::setChoiceModel(QAbstractItemModel* model) {
    m_filter = new ListFilterModel(this);
    m_filter->setSourceModel(model);
    setModel(m_filter);
    // Connected after setModel, since setModel gives the view a new selection model.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ChoiceListView::chosen);
}

int ChoiceListView::chosenIndex() const {
    const QModelIndex current = currentIndex();
    // A current item that is not selected counts as no choice.
    return current.isValid() && selectionModel()->isSelected(current)
               ? m_filter->sourceRow(current.row())
               : -1;
}

void ChoiceListView::setChosenIndex(int index) {
    setCurrentIndex(m_filter->index(m_filter->proxyRow(index), 0));
}

void ChoiceListView::setBottomMargin(int pixels) {
    setViewportMargins(0, 0, 0, pixels);
}

} // namespace vantro
