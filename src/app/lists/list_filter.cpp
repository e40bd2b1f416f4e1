#include "app/lists/list_filter.h"

#include "app/lists/choice_list_view.h"
#include "app/lists/list_filter_model.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace vantro {

namespace {

/// Keys that, typed in the field, act on the list as if typed there.
bool isListKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
    case Qt::Key_F5:
        return true;
    default:
        return false;
    }
}

/// True for text typed without Ctrl, Alt or Meta that holds only printable characters.
bool isPrintableTyping(const QKeyEvent& event) {
    if (event.text().isEmpty() ||
        (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QList<uint> characters = event.text().toUcs4();
    return std::all_of(characters.begin(), characters.end(),
                       [](uint c) { return QChar::isPrint(static_cast<char32_t>(c)); });
}

/// `text` without the spaces it begins with: a filter never begins with a space, which the
/// field would show as nothing.
QString WithoutLeadingSpaces(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

} // namespace

ListFilter::ListFilter(ChoiceListView& list, const QString& fieldName)
    : QObject(&list), m_list(list), m_field(new QLineEdit(list.parentWidget())) {
    m_field->setObjectName(fieldName);
    m_field->setAccessibleName(QStringLiteral("Filter"));
    m_field->setToolTip(
        QStringLiteral("Shows the entries that contain this text. Escape shows them all."));
    m_field->setAccessibleDescription(m_field->toolTip());
    m_field->hide();
    m_list.installEventFilter(this);
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &ListFilter::apply);
}

void ListFilter::type(const QString& typed) {
    const QString text = m_open ? typed : WithoutLeadingSpaces(typed);
    if (text.isEmpty())
        return;
    if (!m_open) {
        m_open = true;
        place();
        m_field->setVisible(!m_list.isHidden());
        m_list.setBottomMargin(m_field->height());
    }
    m_field->end(false);
    m_field->insert(text);
    m_field->setFocus(Qt::OtherFocusReason);
}

void ListFilter::close() {
    if (!m_open)
        return;
    m_open = false;
    m_field->clear(); // shows the whole list again
    if (m_field->hasFocus())
        m_list.setFocus(Qt::OtherFocusReason);
    m_field->hide();
    m_list.setBottomMargin(0);
    if (m_list.currentIndex().isValid())
        m_list.scrollTo(m_list.currentIndex());
    emit changed();
}

void ListFilter::apply(const QString& text) {
    const QString trimmed = WithoutLeadingSpaces(text);
    if (trimmed.size() != text.size()) {
        // Typed, pasted or left by a deletion at the start: taken out again, the cursor kept on
        // the same character. The change comes back here with the text it leaves.
        const int cursor =
            std::max(0, m_field->cursorPosition() - int(text.size() - trimmed.size()));
        m_field->setText(trimmed);
        m_field->setCursorPosition(cursor);
        return;
    }
    ListFilterModel* model = m_list.filterModel();
    model->setFilterText(text);
    if (!m_open)
        return;
    // The chosen entry went (or none was chosen): the first shown one is chosen, and the list's
    // `chosen` signal shows its snapshot as a click would.
    if (m_list.chosenIndex() < 0 && model->rowCount() > 0)
        m_list.setCurrentIndex(model->index(0, 0));
    if (m_list.currentIndex().isValid())
        m_list.scrollTo(m_list.currentIndex());
    emit changed();
}

void ListFilter::place() {
    const int height = m_field->sizeHint().height();
    const int frame = m_list.frameWidth();
    const QRect list = m_list.geometry();
    m_field->setGeometry(list.x() + frame, list.y() + list.height() - frame - height,
                         std::max(0, list.width() - 2 * frame), height);
    m_field->raise();
}

bool ListFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field)
        return fieldKey(event);
    if (watched != &m_list)
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        if (m_open)
            place();
        return false;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        m_field->setVisible(m_open && !m_list.isHidden());
        return false;
    case QEvent::KeyPress:
        return listKey(event);
    case QEvent::InputMethod: {
        // Text an input method commits to the list filters too, as typing does.
        const auto& input = static_cast<const QInputMethodEvent&>(*event);
        if (input.commitString().isEmpty() || !input.preeditString().isEmpty())
            return false;
        type(input.commitString());
        return true;
    }
    default:
        return false;
    }
}

bool ListFilter::listKey(QEvent* event) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (m_open && key.key() == Qt::Key_Escape) {
        close();
        return true;
    }
    // Printable typing filters; it takes the place of the list's jump to a starting letter. A
    // space does not begin a filter: Space on the list chooses the current row.
    if (!isPrintableTyping(key) || (!m_open && WithoutLeadingSpaces(key.text()).isEmpty()))
        return false;
    type(key.text());
    return true;
}

bool ListFilter::fieldKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        if (event->type() == QEvent::KeyPress)
            close();
        return true;
    }
    if (!isListKey(key->key()))
        return false;
    QCoreApplication::sendEvent(&m_list, event);
    return true;
}

} // namespace vantro
