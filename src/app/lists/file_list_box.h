#pragma once

#include "host/file_system.h"
#include "roms/file_pattern.h"

#include "app/lists/choice_list_view.h"
#include "app/lists/rom_tool_tips.h"

#include <QAbstractListModel>

namespace vantro {

/// The names shown by a FileListBox: exact names inside, displayable text outside.
class FileNameModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setNames(host::NameList names);
    /// Turns the names into `names` (both in the order of ListMatchingFiles) by taking out and
    /// putting in only the rows that changed, so that views keep their choice and place. False,
    /// changing nothing, when the names changed in too many places to be worth it.
    bool stepTo(const host::NameList& names);
    const host::NameList& names() const { return m_names; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// Gives each name's tooltip (Qt::ToolTipRole); none when not set.
    ToolTipSource toolTipSource;
    /// Tells which items carry the favourite mark (FavouriteRole); none when not set.
    MarkSource markSource;
    /// The marks changed: every item is asked again.
    void marksChanged();

private:
    host::NameList m_names;
};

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
    /// Gives each file's tooltip from its exact name.
    void setToolTipSource(ToolTipSource source) { m_model.toolTipSource = std::move(source); }
    const ToolTipSource& toolTipSource() const { return m_model.toolTipSource; }
    /// Tells which items carry the favourite mark, from their exact texts.
    void setMarkSource(MarkSource source) { m_model.markSource = std::move(source); }
    /// The marks changed: the list asks for them again.
    void marksChanged() { m_model.marksChanged(); }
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
    FileNameModel m_model;
    FilePattern m_pattern{QStringLiteral("*")};
    QString m_folder;
    bool m_dirty = true;
};

} // namespace vantro
