#pragma once

#include "host/file_system.h"
#include "roms/file_pattern.h"

#include "app/lists/choice_list_view.h"
#include "app/lists/rom_list_model.h"

namespace vantro {

/// A list of the files of one folder whose names match a pattern, in name order.
/// Key presses and the chosen file are reported as signals.
class FileListBox final : public ChoiceListView {
    Q_OBJECT
public:
    /// Starts out showing the process's current folder.
    explicit FileListBox(host::FileSystem& files, QWidget* parent = nullptr);

    /// Sets the ";"-separated wildcards; the list follows at its next use.
    void setPattern(const QString& pattern);
    /// Shows `folder`. Throws error 76 when it does not exist (the list keeps its folder).
    void setFolder(const QString& folder);
    const QString& folder() const { return m_folder; }
    /// The ROMs the list shows, with their facts: the model both lists show.
    RomListModel& roms() { return m_model; }
    const RomListModel& roms() const { return m_model; }
    const FilePattern& pattern() const { return m_pattern; }

    /// Reads the folder again. The chosen file stays chosen while it is listed.
    void refresh();
    /// Shows `names`, a new listing of the folder made elsewhere (in the order of
    /// ListMatchingFiles). The chosen file stays chosen while it is listed.
    void followListing(host::NameList names);

    int count();
    /// The exact names the list holds now, in order, without listing the folder first.
    const host::NameList& listedNames() const { return m_model.names(); }
    /// The exact names of all items, in order.
    const host::NameList& items();
    /// The exact name of item `index`; empty for -1 or out of range.
    QString itemText(int index);
    /// Chooses item `index` once the folder is listed.
    void setChosenIndex(int index);

signals:
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ensureListed();
    host::FileSystem& m_files;
    RomListModel m_model;
    FilePattern m_pattern{QStringLiteral("*")};
    QString m_folder;
    bool m_dirty = true;
};

} // namespace vantro
