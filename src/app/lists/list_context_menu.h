#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QAction;
class QMenu;
class QMimeData;
class QPoint;

namespace vantro {

class ChoiceListView;

namespace host {
class Dialogs;
}

/// The `file:` URL of the absolute path `path` (a name as DecodeFileName makes it): every byte of
/// the path, valid UTF-8 or not, is kept in the URL's percent-encoding.
QUrl LocalFileUrl(const QString& path);

/// What goes to the clipboard for the file at `path`: the path as text, as the user sees it
/// (DisplayFileName), and its `file:` URL as text/uri-list, which keeps the exact bytes.
QMimeData* PathMimeData(const QString& path);

/// The chosen ROM of a list: its folder and its exact file name (empty when none is chosen).
struct ChosenRom {
    QString folder;
    QString fileName;
    /// The folder with its separator and the name.
    QString fullPath() const;
};

/// The menu of a ROM list, opened by a right click on an entry (which chooses it first), by the
/// Menu key or by Shift+F10 (at the chosen entry): Launch, Edit Title (when the list has one),
/// Open Containing Folder and Copy Full Path.
class ListContextMenu final : public QObject {
    Q_OBJECT
public:
    struct Commands {
        std::function<void()> launch;
        std::function<void()> editTitle; ///< empty: the list has no Edit Title
        std::function<ChosenRom()> chosenRom;
    };
    /// Opens a folder's URL in the desktop's file manager; gives false when it could not.
    using UrlOpener = std::function<bool(const QUrl&)>;

    ListContextMenu(ChoiceListView& list, Commands commands, host::Dialogs& dialogs);

    /// Replaces the desktop's way of opening a folder (QDesktopServices::openUrl).
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    /// The menu while it is open, else nothing.
    QMenu* menu() const { return m_menu; }
    /// The separator before the commands on the ROM's folder: a feature's commands on the ROM
    /// itself go before it, insertAction(folderCommands(), …).
    QAction* folderCommands() const { return m_folderCommands; }

    /// Opens the menu for the chosen entry at `globalPos`; nothing when no entry is chosen.
    void popup(const QPoint& globalPos);
    /// Opens the menu at the chosen entry.
    void popupAtChosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openFolder();
    void copyFullPath();

    ChoiceListView& m_list;
    Commands m_commands;
    host::Dialogs& m_dialogs;
    UrlOpener m_openUrl;
    QMenu* m_menu = nullptr;
    QAction* m_folderCommands = nullptr;
};

} // namespace vantro
