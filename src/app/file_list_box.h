#pragma once

#include "host/file_pattern.h"
#include "host/file_system.h"

#include "app/choice_list_view.h"

#include <QAbstractListModel>

namespace vantro {

/// The names shown by a FileListBox: exact names inside, displayable text outside.
class FileNameModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setNames(QStringList names);
    const QStringList& names() const { return m_names; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList m_names;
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

    /// Reads the folder again.
    void refresh();

    int count();
    /// The exact names of all items, in order.
    QStringList items();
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
    host::FilePattern m_pattern{QStringLiteral("*")};
    QString m_folder;
    bool m_dirty = true;
};

} // namespace vantro
