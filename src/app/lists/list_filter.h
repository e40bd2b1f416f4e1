#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace vantro {

class ChoiceListView;

/// Type to filter for one ROM list. A printable character typed in the list (a space excepted)
/// opens a one-line field along the list's bottom edge holding it; the list then shows only the
/// entries that contain the field's text, ignoring letter case. Arrow and page keys, Enter, F2 and
/// F5 in the field act on the list as if typed there; Escape clears and closes the field. While the
/// field is open the count panel reads "File Count: <shown> of <all>" (CountPanel).
class ListFilter final : public QObject {
    Q_OBJECT
public:
    ListFilter(ChoiceListView& list, const QString& fieldName);

    QLineEdit* field() const { return m_field; }
    bool isOpen() const { return m_open; }
    /// Opens the field (if it is closed) and adds `text` at its end. The field's text never
    /// begins with a space: spaces at its start are left out, and spaces alone open nothing.
    void type(const QString& typed);
    /// Clears and closes the field: the whole list shows again, the chosen entry stays chosen
    /// and in view, and the list gets the focus back.
    void close();

signals:
    /// The field opened, closed or filtered anew: the count follows.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void apply(const QString& text);
    bool listKey(QEvent* event);
    bool fieldKey(QEvent* event);

    ChoiceListView& m_list;
    QLineEdit* m_field = nullptr;
    bool m_open = false;
};

} // namespace vantro
