/*
 * Gives the file list and the title list their shared way of choosing one row. The model is shown
 * through a ListFilterModel, and rows are translated between the filter and the model, so callers
 * deal only in model rows. Selection and current-row changes post a check, run after the event
 * under way, that drops a current row which is not selected; taking the focus runs that check at
 * once. The model's resets, insertions and removals update the empty hint, which paintEvent draws
 * together with the focus frame.
 */
#include "app/lists/choice_list_view.h"

#include "app/base/focus_frame.h"
#include "app/lists/list_filter_model.h"

#include <QKeyEvent>
#include <QPainter>

#include <utility>

namespace vantro {

ChoiceListView::ChoiceListView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true); // keeps long lists fast to lay out
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ChoiceListView::setChoiceModel(QAbstractItemModel* model) {
    // The filter belongs to this view; the source model stays the subclass's.
    m_filter = new ListFilterModel(this);
    m_filter->setSourceModel(model);
    setModel(m_filter);
    // chosen fires on every change of the selection, including a clear to nothing, as when a
    // removed row clears it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ChoiceListView::chosen);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ChoiceListView::checkCurrentLater);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ChoiceListView::checkCurrentLater);
    // Only the source model's row count decides the hint, so the filter's own changes are not
    // watched.
    connect(model, &QAbstractItemModel::modelReset, this, &ChoiceListView::emptinessChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ChoiceListView::emptinessChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ChoiceListView::emptinessChanged);
}

void ChoiceListView::setEmptyHint(const QString& hint) {
    // The same hint again changes neither the description nor the drawing.
    if (hint == m_emptyHint)
        return;
    m_emptyHint = hint;
    emptinessChanged();
}

bool ChoiceListView::showsEmptyHint() const {
    // Before setChoiceModel runs, m_filter is null and no hint shows.
    return !m_emptyHint.isEmpty() && m_filter != nullptr &&
           m_filter->sourceModel()->rowCount() == 0;
}

void ChoiceListView::emptinessChanged() {
    const QString description = showsEmptyHint() ? m_emptyHint : QString();
    // The description is written only when it differs, but the viewport repaints either way so the
    // drawn hint appears or goes.
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
    viewport()->update();
}

void ChoiceListView::paintEvent(QPaintEvent* event) {
    // The rows are drawn first, then the frame and the hint go on top of them in the viewport.
    QListView::paintEvent(event);
    QPainter painter(viewport());
    if (hasFocus()) {
        // The style draws no focus on a list's frame: a line in the highlight colour along the
        // inside of the list shows where the keys go.
        DrawFocusFrame(painter, *this, viewport()->rect());
    }
    if (!showsEmptyHint())
        return;
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // The margin is half a line's height on each side: 8 pixels for a 16-pixel line.
    const int margin = fontMetrics().height() / 2;
    painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
                     Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, m_emptyHint);
}

int ChoiceListView::chosenIndex() const {
    const QModelIndex current = currentIndex();
    // A row that is current but not selected counts as nothing chosen. A chosen row is turned from
    // the filter's row into the model's row.
    return current.isValid() && selectionModel()->isSelected(current)
               ? m_filter->sourceRow(current.row())
               : -1;
}

void ChoiceListView::setChosenIndex(int index) {
    // For -1, or for a row the filter hides, the index is invalid and the selection is cleared
    // instead.
    const QModelIndex shown = m_filter->index(m_filter->proxyRow(index), 0);
    if (shown.isValid())
        setCurrentIndex(shown);
    else
        selectionModel()->clear(); // nothing chosen, and no row looks current
}

void ChoiceListView::chooseShownRow(int row) {
    const QModelIndex index = m_filter->index(row, 0);
    // ClearAndSelect makes the row both current and the only selected one, so chosenIndex reports
    // it.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void ChoiceListView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    dropCurrentUnlessChosen(); // at once: a key pressed next must not start from that row
    viewport()->update();
}

void ChoiceListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    const QModelIndex current = currentIndex();
    // Only a current row inside the removed range under the same parent clears the selection, and
    // it does so before the base class moves the current row to a neighbour.
    if (current.isValid() && current.parent() == parent && current.row() >= start &&
        current.row() <= end)
        selectionModel()->clear();
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void ChoiceListView::keyPressEvent(QKeyEvent* event) {
    // Keypad keys count as plain, so Home and End on the number pad act the same.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int rows = m_filter->rowCount();
    // When the filter shows no rows, every key goes to the base class.
    if (plain && rows > 0) {
        const QModelIndex current = currentIndex();
        switch (event->key()) {
        case Qt::Key_Home:
            chooseShownRow(0);
            event->accept();
            return;
        case Qt::Key_End:
            chooseShownRow(rows - 1);
            event->accept();
            return;
        case Qt::Key_Space:
            // Space selects the current row, which can be current without being selected.
            chooseShownRow(current.isValid() ? current.row() : 0);
            event->accept();
            return;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

void ChoiceListView::checkCurrentLater() {
    // exchange sets the flag and returns its old value, so while one check is posted, further
    // requests add nothing.
    if (std::exchange(m_currentCheckPosted, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before the check, so a change the check itself causes can post a
            // new one.
            m_currentCheckPosted = false;
            dropCurrentUnlessChosen();
        },
        Qt::QueuedConnection);
}

void ChoiceListView::dropCurrentUnlessChosen() {
    const QModelIndex current = currentIndex();
    // clearCurrentIndex leaves the selection as it is; only the focus outline goes.
    if (current.isValid() && !selectionModel()->isSelected(current))
        selectionModel()->clearCurrentIndex();
}

void ChoiceListView::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    // Repainting removes the focus frame.
    viewport()->update();
}

void ChoiceListView::setBottomMargin(int pixels) {
    // Only the bottom margin is set; the others become 0.
    setViewportMargins(0, 0, 0, pixels);
}

} // namespace vantro
