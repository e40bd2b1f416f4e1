#include "app/lists/sorted_list_box.h"

#include "host/file_names.h"

#include <QKeyEvent>

#include <algorithm>

namespace vantro {

namespace {

bool lessIgnoringCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

void SortedTextModel::clear() {
    beginResetModel();
    m_texts.clear();
    endResetModel();
}

void SortedTextModel::setTexts(const QStringList& texts) {
    beginResetModel();
    m_texts = texts;
    // A stable sort keeps texts equal but for case in the order they were added.
    std::stable_sort(m_texts.begin(), m_texts.end(), lessIgnoringCase);
    endResetModel();
}

int SortedTextModel::add(const QString& text) {
    const auto at = std::upper_bound(m_texts.begin(), m_texts.end(), text, lessIgnoringCase);
    const int row = static_cast<int>(at - m_texts.begin());
    beginInsertRows({}, row, row);
    m_texts.insert(row, text);
    endInsertRows();
    return row;
}

void SortedTextModel::remove(int row) {
    if (row < 0 || row >= m_texts.size())
        return;
    beginRemoveRows({}, row, row);
    m_texts.remove(row);
    endRemoveRows();
}

void SortedTextModel::replace(int row, const QString& text) {
    if (row < 0 || row >= m_texts.size())
        return;
    m_texts[row] = text;
    emit dataChanged(index(row), index(row));
}

int SortedTextModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_texts.size());
}

QVariant SortedTextModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_texts.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return host::DisplayFileName(m_texts.at(index.row()));
    if (role == Qt::ToolTipRole && toolTipSource)
        return toolTipSource(m_texts.at(index.row()));
    return FavouriteMarkData(markSource, m_texts.at(index.row()), role);
}

void SortedTextModel::marksChanged() {
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1),
                         {FavouriteRole, Qt::AccessibleDescriptionRole});
}

SortedListBox::SortedListBox(QWidget* parent) : ChoiceListView(parent) {
    setChoiceModel(&m_model);
}

QString SortedListBox::itemText(int index) const {
    const QStringList& texts = m_model.texts();
    return index >= 0 && index < texts.size() ? texts.at(index) : QString();
}

void SortedListBox::keyPressEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat() && !m_pressedKeys.contains(event->key()))
        m_pressedKeys.append(event->key());
    ChoiceListView::keyPressEvent(event);
}

void SortedListBox::keyReleaseEvent(QKeyEvent* event) {
    QListView::keyReleaseEvent(event);
    if (event->isAutoRepeat() || !m_pressedKeys.removeOne(event->key()))
        return;
    emit keyReleased(event->key(), event->modifiers());
}

void SortedListBox::focusOutEvent(QFocusEvent* event) {
    // Keys still down when the focus leaves (to a box, say) belong to whatever gets it.
    m_pressedKeys.clear();
    ChoiceListView::focusOutEvent(event);
}

} // namespace vantro
