/*
 * Builds the menu of a ROM list and opens it from a right click on an entry, the Menu key or
 * Shift+F10, for the chosen entry only. Its entries call the Commands the owner gives. The folder
 * and path entries ask chosenRom() at the moment they run and do nothing when no file is chosen.
 * Paths become file: URLs byte for byte, both for the desktop's file manager and for the
 * clipboard.
 */
#include "app/lists/list_context_menu.h"

#include "app/lists/choice_list_view.h"
#include "common/app_identity.h"
#include "common/text.h"
#include "host/dialogs.h"
#include "host/file_names.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace vantro {

QUrl LocalFileUrl(const QString& path) {
    // Built from the bytes: QUrl::fromLocalFile would take the text as Unicode and lose the
    // bytes of a name that is not valid UTF-8.
    const QByteArray encoded = host::EncodeFileName(path).toPercentEncoding("/");
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + encoded, QUrl::StrictMode);
}

QMimeData* PathMimeData(const QString& path) {
    // Returned without a parent, so the caller owns it; copyFullPath hands it to the clipboard,
    // which takes ownership.
    auto* data = new QMimeData;
    data->setText(host::DisplayFileName(path));
    data->setUrls({LocalFileUrl(path)});
    return data;
}

QString ChosenRom::fullPath() const {
    return WithFinalSeparator(folder) + fileName;
}

// Parented to the list, as the menu is, so both go when the list does.
ListContextMenu::ListContextMenu(ChoiceListView& list, Commands commands, host::Dialogs& dialogs)
    : QObject(&list), m_list(list), m_commands(std::move(commands)), m_dialogs(dialogs),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      m_menu(new QMenu(&list)) {
    m_menu->setObjectName(list.objectName() + QStringLiteral("Menu"));
    m_menu->setAccessibleName(QStringLiteral("ROM"));
    // The & in each entry's text marks its mnemonic letter.
    const auto add = [this](const char16_t* text, const char16_t* name, auto slot) {
        QAction* action = m_menu->addAction(QString::fromUtf16(text));
        action->setObjectName(QString::fromUtf16(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // The keys that do the same on the list show beside the entries; inside the open menu they
    // act as well, and nowhere else.
    const auto showKey = [](QAction* action, const QKeySequence& key) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
    };
    showKey(add(u"&Launch", u"mnuListLaunch", [this] { m_commands.launch(); }),
            QKeySequence(Qt::Key_Enter));
    if (m_commands.editTitle)
        showKey(add(u"&Edit Title", u"mnuListEditTitle", [this] { m_commands.editTitle(); }),
                QKeySequence(Qt::Key_F2));
    m_folderCommands = m_menu->addSeparator();
    m_folderCommands->setObjectName(QStringLiteral("mnuListFolderCommands"));
    add(u"Open Containing &Folder", u"mnuListOpenFolder", [this] { openFolder(); });
    add(u"&Copy Full Path", u"mnuListCopyPath", [this] { copyFullPath(); });
    // The list gets the key presses and its viewport gets the mouse's context-menu events, so both
    // are watched.
    m_list.installEventFilter(this);
    m_list.viewport()->installEventFilter(this);
}

void ListContextMenu::popup(const QPoint& globalPos) {
    if (m_list.chosenIndex() < 0)
        return;
    m_menu->popup(globalPos);
}

void ListContextMenu::popupAtChosen() {
    const QModelIndex current = m_list.currentIndex();
    if (!current.isValid() || m_list.chosenIndex() < 0)
        return;
    m_list.scrollTo(current);
    const QRect item = m_list.visualRect(current);
    // Just below the item and indented by its height: for an item at left 0, top 40 and height 20,
    // the point is (20, 59) in viewport coordinates, since QRect::bottom() is top + height - 1.
    popup(m_list.viewport()->mapToGlobal(QPoint(item.left() + item.height(), item.bottom())));
}

bool ListContextMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        if (m_menu->isVisible())
            return true; // the Menu key's press opened it already
        // Only a mouse event on the viewport opens at the cursor; a keyboard request, or one that
        // reached the list itself, opens at the chosen entry.
        if (watched == m_list.viewport() && menuEvent->reason() == QContextMenuEvent::Mouse) {
            // A right click chooses the entry under the mouse; outside the entries it does nothing.
            const QModelIndex at = m_list.indexAt(menuEvent->pos());
            if (at.isValid()) {
                m_list.setCurrentIndex(at);
                popup(menuEvent->globalPos());
            }
        } else {
            popupAtChosen();
        }
        // Every context-menu event is consumed, a right click outside the entries included, so the
        // list's own handling never runs.
        return true;
    }
    if (watched == &m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored and Shift must be the only other modifier, so plain F10 or
        // Ctrl+Shift+F10 pass on to the list.
        const bool shiftF10 = key->key() == Qt::Key_F10 &&
                              (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
        if (key->key() != Qt::Key_Menu && !shiftF10)
            return false;
        if (!m_menu->isVisible())
            popupAtChosen();
        // Consumed even when the menu is already open, so the key never reaches the list.
        return true;
    }
    return false;
}

void ListContextMenu::openFolder() {
    const ChosenRom rom = m_commands.chosenRom();
    if (rom.fileName.isEmpty())
        return;
    const QString folder = WithFinalSeparator(rom.folder);
    // The folder's URL keeps its final separator; when the opener reports failure, a message box
    // names the folder as the user sees it.
    if (!m_openUrl(LocalFileUrl(folder)))
        m_dialogs.messageBox(QStringLiteral("Vantro could not open the folder \"") +
                                 host::DisplayFileName(folder) + QStringLiteral("\"."),
                             host::BoxStyle::Ok, AppTitle);
}

void ListContextMenu::copyFullPath() {
    const ChosenRom rom = m_commands.chosenRom();
    if (!rom.fileName.isEmpty())
        QGuiApplication::clipboard()->setMimeData(PathMimeData(rom.fullPath()));
}

} // namespace vantro
