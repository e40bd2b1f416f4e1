/*
 * Keeps the file names of one folder that match a pattern and shows them in a choice list.
 * FileListBox lists them through the given FileSystem into FileNameModel, which shows each stored
 * name through host::DisplayFileName. Listing is lazy: setPattern and refresh mark the list stale,
 * and count, items, itemText, setChosenIndex and showing the box relist it first, while setFolder
 * lists at once.
 */
#include "app/file_list_box.h"

#include "common/runtime_error.h"
#include "host/file_names.h"

#include <QKeyEvent>

namespace vantro {

void FileNameModel::setNames(QStringList names) {
    beginResetModel();
    m_names = std::move(names);
    endResetModel();
}

int FileNameModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_names.size());
}

QVariant FileNameModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_names.size())
        return {};
    // The stored names keep their listed form; only the text that is shown and read aloud is
    // converted.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return host::DisplayFileName(m_names.at(index.row()));
    return {};
}

FileListBox::FileListBox(host::FileSystem& files, QWidget* parent)
    : ChoiceListView(parent), m_files(files), m_folder(files.currentFolder()) {
    setChoiceModel(&m_model);
}

void FileListBox::setPattern(const QString& pattern) {
    m_pattern = host::FilePattern(pattern);
    m_dirty = true;
}

void FileListBox::setFolder(const QString& folder) {
    // Lists before storing the folder, so a listing that throws leaves both the folder and the
    // names as they were.
    QStringList names = host::ListMatchingFiles(m_files, folder, m_pattern);
    m_folder = folder;
    m_model.setNames(std::move(names));
    m_dirty = false;
}

void FileListBox::refresh() {
    m_dirty = true;
    ensureListed();
}

void FileListBox::ensureListed() {
    if (!m_dirty)
        return;
    // Cleared before listing, so a listing that fails is not tried again on each later call.
    m_dirty = false;
    try {
        m_model.setNames(host::ListMatchingFiles(m_files, m_folder, m_pattern));
    } catch (const RuntimeError&) {
        m_model.setNames({}); // a folder that went away lists nothing
    }
}

int FileListBox::count() {
    ensureListed();
    return static_cast<int>(m_model.names().size());
}

QStringList FileListBox::items() {
    ensureListed();
    return m_model.names();
}

QString FileListBox::itemText(int index) {
    ensureListed();
    const QStringList& names = m_model.names();
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

void FileListBox::setChosenIndex(int index) {
    ensureListed();
    ChoiceListView::setChosenIndex(index);
}

void FileListBox::keyPressEvent(QKeyEvent* event) {
    QListView::keyPressEvent(event);
    emit keyPressed(event->key(), event->modifiers());
}

void FileListBox::showEvent(QShowEvent* event) {
    ensureListed();
    QListView::showEvent(event);
}

} // namespace vantro
