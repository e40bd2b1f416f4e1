/*
 * Writes the count panel from the list in use, which is asked for afresh on each show(). While a
 * filter is open, a row rule applies or lines are grouped, the panel shows the filter model's
 * shown rows of its source rows. Otherwise it shows the count last given to setListedCount,
 * through FileCountText.
 */
#include "app/lists/count_panel.h"

#include "app/lists/list_filter.h"
#include "app/lists/list_filter_model.h"
#include "titles/custom_captions.h"

#include <QLabel>

namespace vantro {

QString FileCountText(qsizetype fileCount, bool titleView) {
    // Only the title view caps the count; the file view always shows the full number.
    if (titleView && fileCount > CaptionTableSize)
        return QStringLiteral("File Count: %1 of %2").arg(CaptionTableSize).arg(fileCount);
    return QStringLiteral("File Count: ") + QString::number(fileCount);
}

CountPanel::CountPanel(QLabel& panel, std::function<ListInUse()> listInUse, QObject* parent)
    : QObject(parent), m_panel(panel), m_listInUse(std::move(listInUse)) {}

void CountPanel::setListedCount(qsizetype count) {
    m_listed = count;
    show();
}

void CountPanel::show() {
    const ListInUse list = m_listInUse();
    const ListFilterModel* model = list.model;
    const bool part = model != nullptr && ((list.filter != nullptr && list.filter->isOpen()) ||
                                           model->hasRowRule() || model->groupsLines());
    const QString text = part ? QStringLiteral("File Count: %1 of %2")
                                    .arg(model->rowCount())
                                    .arg(model->sourceRowCount())
                              : FileCountText(m_listed, list.titleView);
    // Unchanged text is not set again.
    if (m_panel.text() != text)
        m_panel.setText(text);
}

} // namespace vantro
