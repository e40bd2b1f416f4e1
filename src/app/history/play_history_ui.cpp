/*
 * Adds the play history to both ROM lists: a star drawn after favourite entries, Favourite and
 * Forget Play History entries in each list's context menu, a Ctrl+D key on each list, and
 * confirmed forgetting. Each command reads the chosen ROM from the pane and turns its file name
 * into a full path and SHA-1 through romOf. It then calls the history with that pair. The menus'
 * tick and enabled state are read again from the history each time a menu is about to show.
 */
#include "app/history/play_history_ui.h"

#include "app/lists/file_list_box.h"
#include "app/lists/rom_list_model.h"
#include "app/lists/rom_list_pane.h"
#include "app/lists/sorted_list_box.h"
#include "common/text.h"
#include "history/game_history.h"
#include "host/dialogs.h"
#include "host/file_names.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

namespace vantro {

namespace {

/// The mark drawn after a favourite's text.
const QString FavouriteMark = QStringLiteral("\u2605");

/// Draws each entry as the list always does, and the favourite mark at its right end.
class FavouriteMarkDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base class draws the entry as usual; the star is then drawn over the same rectangle,
    // aligned right and inset by the width of one space.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(FavouriteRole).toBool())
            return;
        // Saving and restoring keeps the pen change from reaching later painting done with the
        // same painter.
        painter->save();
        // On selected rows the highlighted-text colour is used, so the star matches the selected
        // text over the highlight.
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const int margin = option.fontMetrics.horizontalAdvance(u' ');
        painter->drawText(option.rect.adjusted(0, 0, -margin, 0), Qt::AlignRight | Qt::AlignVCenter,
                          FavouriteMark);
        painter->restore();
    }
};

} // namespace

// Parented to the pane, which therefore owns this object.
PlayHistoryUi::PlayHistoryUi(RomListPane& pane, host::Host& host, GameHistory& history)
    : QObject(&pane), m_pane(pane), m_host(host), m_history(history) {
    connectMarks();
    connectMenus();
}

PlayHistoryUi::Rom PlayHistoryUi::romOf(const QString& fileName) const {
    const RomListModel& roms = m_pane.flbRomFiles->roms();
    // An empty name gives row -1 without a look-up, and so does a name the model does not hold.
    // Either way the SHA-1 stays empty.
    const int row = fileName.isEmpty() ? -1 : roms.rowOf(fileName);
    // The full path is the shown folder passed through WithFinalSeparator, followed by the file
    // name.
    return {WithFinalSeparator(m_pane.flbRomFiles->folder()) + fileName,
            row < 0 ? QByteArray() : roms.factsAt(row).sha1};
}

void PlayHistoryUi::connectMarks() {
    // Each delegate is parented to its list.
    for (ChoiceListView* list : {static_cast<ChoiceListView*>(m_pane.flbRomFiles),
                                 static_cast<ChoiceListView*>(m_pane.lstRomFiles)})
        list->setItemDelegate(new FavouriteMarkDelegate(list));
}

void PlayHistoryUi::connectMenus() {
    // Both menus get their own separate actions, but both are wired to the same slots.
    for (ListContextMenu* listMenu : {m_pane.fileMenu, m_pane.titleMenu}) {
        QMenu* menu = listMenu->menu();
        menu->addSeparator();
        QAction* favourite = menu->addAction(QStringLiteral("F&avourite"));
        favourite->setObjectName(QStringLiteral("mnuListFavourite"));
        favourite->setCheckable(true);
        favourite->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
        favourite->setShortcutContext(Qt::WidgetShortcut); // shown here; the list's key below
        connect(favourite, &QAction::triggered, this, &PlayHistoryUi::toggleFavourite);
        QAction* forget = menu->addAction(QStringLiteral("Forget Play &History"));
        forget->setObjectName(QStringLiteral("mnuListForgetHistory"));
        connect(forget, &QAction::triggered, this, &PlayHistoryUi::forgetChosen);
        // The tick and the enabled state are read each time the menu opens, because the history
        // can change between showings.
        connect(menu, &QMenu::aboutToShow, this, [this, favourite, forget] {
            const ChosenRom chosen = m_pane.chosenRom();
            const Rom rom = romOf(chosen.fileName);
            favourite->setChecked(m_history.isFavourite(rom.fullPath, rom.sha1));
            // Forget is enabled only while the history holds a record for this path and SHA-1.
            forget->setEnabled(m_history.find(rom.fullPath, rom.sha1).has_value());
        });
    }
    // Ctrl+D on either list.
    for (ChoiceListView* list : {static_cast<ChoiceListView*>(m_pane.flbRomFiles),
                                 static_cast<ChoiceListView*>(m_pane.lstRomFiles)}) {
        // Each list gets its own action with a widget shortcut, so Ctrl+D fires only while that
        // list has focus.
        auto* key = new QAction(list);
        key->setObjectName(QStringLiteral("actFavouriteKey"));
        key->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
        key->setShortcutContext(Qt::WidgetShortcut);
        list->addAction(key);
        connect(key, &QAction::triggered, this, &PlayHistoryUi::toggleFavourite);
    }
}

void PlayHistoryUi::toggleFavourite() {
    const ChosenRom chosen = m_pane.chosenRom();
    // With nothing chosen, the history is left as it is.
    if (chosen.fileName.isEmpty())
        return;
    const Rom rom = romOf(chosen.fileName);
    // The current state is read first and its opposite is written.
    m_history.setFavourite(rom.fullPath, rom.sha1, !m_history.isFavourite(rom.fullPath, rom.sha1));
}

void PlayHistoryUi::forgetChosen() {
    const ChosenRom chosen = m_pane.chosenRom();
    if (chosen.fileName.isEmpty())
        return;
    // The ROM is named before the box: the list may change while it is open.
    const Rom rom = romOf(chosen.fileName);
    const int answer = m_host.dialogs.messageBox(
        QStringLiteral("Forget how often and how long \"") +
            host::DisplayFileName(chosen.fileName) +
            QStringLiteral("\" was played, and whether it is a favourite?"),
        host::BoxStyle::OkCancelQuestion, QStringLiteral("Forget Play History"));
    // Any answer other than Ok leaves the history as it is.
    if (answer == host::BoxResult::Ok)
        m_history.forget(rom.fullPath, rom.sha1);
}

// This does not depend on a chosen ROM, so it works even when the lists are empty.
void PlayHistoryUi::clearAll() {
    const int answer = m_host.dialogs.messageBox(
        QStringLiteral("Forget the play history of every ROM: how often and how long each was "
                       "played, and the favourites?"),
        host::BoxStyle::OkCancelQuestion, QStringLiteral("Clear Play History"));
    if (answer == host::BoxResult::Ok)
        m_history.forgetAll();
}

} // namespace vantro
