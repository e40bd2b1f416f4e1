/*
 * Keeps the title list's texts in case-insensitive order and pairs each text with the ROM file
 * name a callback gives for it. Each title's row in the ROM list model is looked up lazily and
 * cached. Any change to the texts, or to the ROM model's rows, marks that cache stale. The rows
 * are used for favourite marks and tooltips. SortedListBox shows the model and reports releases
 * only of keys it saw pressed.
 */
#include "app/lists/sorted_list_box.h"

#include "app/lists/rom_list_model.h"
#include "host/file_names.h"

#include <QKeyEvent>

#include <algorithm>

namespace vantro {

namespace {

// Used both to sort and to find where add inserts, so the two orders agree; "apple" sorts before
// "Banana" although 'B' comes before 'a' in code points.
bool lessIgnoringCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

void SortedTextModel::clear() {
    beginResetModel();
    m_texts.clear();
    m_fileNames.clear();
    m_romRowsStale = true;
    endResetModel();
}

void SortedTextModel::setTexts(const QStringList& texts) {
    beginResetModel();
    m_texts = texts;
    // A stable sort keeps texts equal but for case in the order they were added.
    std::stable_sort(m_texts.begin(), m_texts.end(), lessIgnoringCase);
    // The file names are worked out after sorting, so m_fileNames[i] always belongs to m_texts[i].
    m_fileNames = fileNamesOf(m_texts);
    m_romRowsStale = true;
    endResetModel();
}

int SortedTextModel::add(const QString& text) {
    // upper_bound puts the text after any text equal to it but for case, as the stable sort would.
    // For example, adding "B" to ["a","B","b"] gives row 3.
    const auto at = std::upper_bound(m_texts.begin(), m_texts.end(), text, lessIgnoringCase);
    const int row = static_cast<int>(at - m_texts.begin());
    beginInsertRows({}, row, row);
    m_texts.insert(row, text);
    m_fileNames.insert(row, fileNamesOf({text}).value(0));
    m_romRowsStale = true;
    endInsertRows();
    return row;
}

void SortedTextModel::remove(int row) {
    if (row < 0 || row >= m_texts.size())
        return;
    beginRemoveRows({}, row, row);
    m_texts.remove(row);
    m_fileNames.remove(row);
    m_romRowsStale = true;
    endRemoveRows();
}

// The row keeps its place; nothing is sorted here.
void SortedTextModel::replace(int row, const QString& text) {
    if (row < 0 || row >= m_texts.size())
        return;
    m_texts[row] = text;
    m_fileNames[row] = fileNamesOf({text}).value(0);
    m_romRowsStale = true;
    emit dataChanged(index(row), index(row));
}

void SortedTextModel::setRoms(const RomListModel& roms, FileNamesOf namesOf) {
    // The ROM model is kept by pointer and must outlive this model.
    m_roms = &roms;
    m_fileNamesOf = std::move(namesOf);
    // The ROMs' rows move with their listing: each title's row there is found again.
    connect(&roms, &QAbstractItemModel::modelReset, this, &SortedTextModel::romsChanged);
    connect(&roms, &QAbstractItemModel::rowsInserted, this, &SortedTextModel::romsChanged);
    connect(&roms, &QAbstractItemModel::rowsRemoved, this, &SortedTextModel::romsChanged);
    connect(&roms, &QAbstractItemModel::layoutChanged, this, &SortedTextModel::romsChanged);
    connect(&roms, &RomListModel::factsChanged, this, &SortedTextModel::factsChanged);
    beginResetModel();
    // The titles already present get their file names from the new callback.
    m_fileNames = fileNamesOf(m_texts);
    m_romRowsStale = true;
    endResetModel();
}

QStringList SortedTextModel::fileNamesOf(const QStringList& titles) const {
    if (!m_fileNamesOf)
        return QStringList(titles.size(), QString());
    return m_fileNamesOf(titles);
}

void SortedTextModel::romsChanged() {
    m_romRowsStale = true;
    factsChanged();
}

void SortedTextModel::factsChanged() {
    // An empty model is skipped, since index(-1) would be invalid. Only the favourite and
    // accessibility roles are refreshed, because the texts are unchanged.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1),
                         {FavouriteRole, Qt::AccessibleDescriptionRole});
}

QString SortedTextModel::fileNameAt(int row) const {
    return row >= 0 && row < m_fileNames.size() ? m_fileNames.at(row) : QString();
}

int SortedTextModel::romRowAt(int row) const {
    if (m_roms == nullptr || row < 0 || row >= m_fileNames.size())
        return -1;
    // The whole cache is rebuilt on the first call after any change. For three titles where the
    // second has no file name, it becomes [rowOf(n0), -1, rowOf(n2)].
    if (m_romRowsStale) {
        m_romRows.assign(std::size_t(m_fileNames.size()), -1);
        for (qsizetype i = 0; i < m_fileNames.size(); ++i)
            if (!m_fileNames.at(i).isEmpty())
                m_romRows[std::size_t(i)] = m_roms->rowOf(m_fileNames.at(i));
        m_romRowsStale = false;
    }
    return m_romRows[std::size_t(row)];
}

int SortedTextModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_texts.size());
}

QVariant SortedTextModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_texts.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return host::DisplayFileName(m_texts.at(index.row()));
    case FileNameRole:
        return fileNameAt(index.row());
    case Qt::ToolTipRole:
        return toolTip ? toolTip(index.row()) : QVariant();
    default: {
        const int romRow = romRowAt(index.row());
        // romRowAt returns -1 when m_roms is null, so m_roms is only dereferenced once a row was
        // found.
        return FavouriteMarkData(romRow >= 0 && m_roms->isFavourite(romRow), role);
    }
    }
}

SortedListBox::SortedListBox(QWidget* parent) : ChoiceListView(parent) {
    setChoiceModel(&m_model);
}

QString SortedListBox::itemText(int index) const {
    const QStringList& texts = m_model.texts();
    return index >= 0 && index < texts.size() ? texts.at(index) : QString();
}

void SortedListBox::keyPressEvent(QKeyEvent* event) {
    // Each key is recorded once, on its first press; auto-repeat does not add it again.
    if (!event->isAutoRepeat() && !m_pressedKeys.contains(event->key()))
        m_pressedKeys.append(event->key());
    ChoiceListView::keyPressEvent(event);
}

void SortedListBox::keyReleaseEvent(QKeyEvent* event) {
    QListView::keyReleaseEvent(event);
    // A key pressed elsewhere and released here is not reported, because it was never recorded.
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
