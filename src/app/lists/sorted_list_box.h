#pragma once

#include "app/lists/choice_list_view.h"
#include "app/lists/rom_tool_tips.h"

#include <QAbstractListModel>

namespace vantro {

/// The texts of a SortedListBox. Added texts go to their place in order ignoring letter case;
/// a text replaced in place keeps its place until the list is filled again.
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
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// Gives each text's tooltip (Qt::ToolTipRole); none when not set.
    ToolTipSource toolTipSource;
    /// Tells which items carry the favourite mark (FavouriteRole); none when not set.
    MarkSource markSource;
    /// The marks changed: every item is asked again.
    void marksChanged();

private:
    QStringList m_texts;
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
    /// Gives each item's tooltip from its text.
    void setToolTipSource(ToolTipSource source) { m_model.toolTipSource = std::move(source); }
    const ToolTipSource& toolTipSource() const { return m_model.toolTipSource; }
    /// Tells which items carry the favourite mark, from their exact texts.
    void setMarkSource(MarkSource source) { m_model.markSource = std::move(source); }
    /// The marks changed: the list asks for them again.
    void marksChanged() { m_model.marksChanged(); }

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
