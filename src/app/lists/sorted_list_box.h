#pragma once

#include "app/lists/choice_list_view.h"

#include <QAbstractListModel>

#include <functional>
#include <vector>

namespace vantro {

class RomListModel;

/// The texts of a SortedListBox. Added texts go to their place in order ignoring letter case;
/// a text replaced in place keeps its place until the list is filled again. Where the texts are
/// titles of ROMs (setRoms), each row stands for the ROM its title names, found once when the
/// text is set, and shows that ROM's facts (the favourite mark, the tooltip) from the ROMs' model.
class SortedTextModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void clear();
    /// Adds every text of `texts` in order at once.
    void setTexts(const QStringList& texts);
    int add(const QString& text);
    void remove(int row);
    void replace(int row, const QString& text);
    const QStringList& texts() const { return m_texts; }

    /// Gives the exact file name of the ROM that each title of `titles` names (empty: none).
    using FileNamesOf = std::function<QStringList(const QStringList& titles)>;
    /// Shows the facts of the ROMs of `roms`, named by the titles through `fileNamesOf`.
    void setRoms(const RomListModel& roms, FileNamesOf fileNamesOf);
    /// The exact file name of the ROM that row `row` stands for; empty when none.
    QString fileNameAt(int row) const;
    /// The ROMs' model row of the ROM that row `row` stands for, or -1.
    int romRowAt(int row) const;
    /// Makes a row's tooltip; none when not set. Asked only when a tooltip is about to show.
    std::function<QString(int row)> toolTip;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList fileNamesOf(const QStringList& titles) const;
    void romsChanged();
    void factsChanged();

    QStringList m_texts;
    QStringList m_fileNames; ///< the ROM each text names, by row
    const RomListModel* m_roms = nullptr;
    FileNamesOf m_fileNamesOf;
    mutable std::vector<int> m_romRows; ///< each row's row in m_roms, found again when stale
    mutable bool m_romRowsStale = true;
};

/// A list box sorted by text ignoring letter case. It reports key releases only for keys that
/// were also pressed while it had the focus, so a key released after a box closes is not acted on.
class SortedListBox final : public ChoiceListView {
    Q_OBJECT
public:
    explicit SortedListBox(QWidget* parent = nullptr);

    void clear() { m_model.clear(); }
    void setTexts(const QStringList& texts) { m_model.setTexts(texts); }
    void addItem(const QString& text) { m_model.add(text); }
    /// Takes out item `index`; nothing for -1 or out of range.
    void removeItem(int index) { m_model.remove(index); }
    int count() const { return static_cast<int>(m_model.texts().size()); }
    /// The text of item `index`; empty for -1 or out of range.
    QString itemText(int index) const;
    /// The row of the item whose text is exactly `text`, or -1.
    int rowOf(const QString& text) const { return int(m_model.texts().indexOf(text)); }
    /// Replaces the text of item `index` where it stands.
    void setItemText(int index, const QString& text) { m_model.replace(index, text); }
    /// The titles and the ROM each stands for.
    SortedTextModel& titles() { return m_model; }
    const SortedTextModel& titles() const { return m_model; }

signals:
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    SortedTextModel m_model;
    QList<int> m_pressedKeys;
};

} // namespace vantro
