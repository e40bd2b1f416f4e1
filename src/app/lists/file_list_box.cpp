/*
 * Lists a folder's matching files lazily. setPattern only marks the list dirty, and ensureListed
 * reads the folder at the next count, items, itemText, setChosenIndex or showing. setFolder and
 * refresh read at once, and followListing takes a listing made elsewhere while keeping the chosen
 * file chosen by its name.
 */
#include "app/lists/file_list_box.h"

#include "common/runtime_error.h"
#include "host/file_names.h"

#include <QKeyEvent>

#include <algorithm>

namespace vantro {

FileListBox::FileListBox(host::FileSystem& files, QWidget* parent)
    : ChoiceListView(parent), m_files(files), m_folder(files.currentFolder()) {
    setChoiceModel(&m_model);
}

void FileListBox::setPattern(const QString& pattern) {
    m_pattern = FilePattern(pattern);
    m_dirty = true;
}

void FileListBox::setFolder(const QString& folder) {
    // The folder is read before anything changes, so when ListMatchingFiles throws, the folder and
    // the names stay as they were.
    host::NameList names = ListMatchingFiles(m_files, folder, m_pattern);
    m_folder = folder;
    m_dirty = false; // before the names go in: a view that asks at once must not list again
    m_model.setNames(std::move(names));
}

void FileListBox::refresh() {
    host::NameList names;
    try {
        names = ListMatchingFiles(m_files, m_folder, m_pattern);
    } catch (const RuntimeError&) {
        // a folder that went away lists nothing
    }
    followListing(std::move(names)); // the chosen file stays chosen while it is listed
}

void FileListBox::followListing(host::NameList names) {
    // On a list that is not dirty, a true from stepTo means the new names are already in and
    // nothing more is done.
    if (!m_dirty && m_model.stepTo(names))
        return;
    // The chosen name is taken before the names change; a dirty list has no choice worth keeping.
    const int chosen = m_dirty ? -1 : chosenIndex();
    const QString chosenName = chosen < 0 ? QString() : m_model.names().at(chosen).toString();
    m_dirty = false;
    m_model.setNames(std::move(names));
    if (!chosenName.isEmpty())
        ChoiceListView::setChosenIndex(int(m_model.names().indexOf(chosenName)));
}

void FileListBox::ensureListed() {
    if (!m_dirty)
        return;
    m_dirty = false;
    try {
        m_model.setNames(ListMatchingFiles(m_files, m_folder, m_pattern));
    } catch (const RuntimeError&) {
        m_model.setNames({}); // a folder that went away lists nothing
    }
}

int FileListBox::count() {
    ensureListed();
    return static_cast<int>(m_model.names().size());
}

const host::NameList& FileListBox::items() {
    ensureListed();
    return m_model.names();
}

QString FileListBox::itemText(int index) {
    ensureListed();
    const host::NameList& names = m_model.names();
    return index >= 0 && index < names.size() ? names.at(index).toString() : QString();
}

void FileListBox::setChosenIndex(int index) {
    ensureListed();
    ChoiceListView::setChosenIndex(index);
}

void FileListBox::keyPressEvent(QKeyEvent* event) {
    ChoiceListView::keyPressEvent(event);
    // The key goes to the list first and then out as a signal, whether the list used it or not.
    emit keyPressed(event->key(), event->modifiers());
}

void FileListBox::showEvent(QShowEvent* event) {
    ensureListed();
    QListView::showEvent(event);
}

} // namespace vantro
