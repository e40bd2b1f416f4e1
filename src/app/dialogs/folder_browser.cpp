#include "app/dialogs/folder_browser.h"

#include "common/runtime_error.h"
#include "host/file_names.h"
#include "host/file_system.h"

#include <QCheckBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStringListModel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantro {

namespace {

// The folder browser lists folders by the exact bytes of their names. Qt's own file dialog
// cannot offer a folder whose name is not valid UTF-8: Qt 6 leaves such names out of every
// listing (QDir, and the QFileSystemModel of its own dialog), and the desktop's dialogs hand
// the choice back through a QString or a local-file QUrl, which turn the stray bytes into
// U+FFFD. Names here are texts in the lossless form of host/file_names.h all the way.

bool isFolder(const QString& path) {
    struct stat info {};
    return ::stat(host::EncodeFileName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString currentFolder(host::FileSystem& files) {
    try {
        return files.currentFolder();
    } catch (const RuntimeError&) {
        return QStringLiteral("/");
    }
}

/// The home folder in the lossless form: $HOME, else the user's entry in the password file.
QString homeFolder() {
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty())
        if (const passwd* user = ::getpwuid(::getuid()))
            home = user->pw_dir;
    return home.isEmpty() ? QStringLiteral("/") : host::DecodeFileName(home);
}

bool isHiddenName(QStringView name) {
    return name.startsWith(u'.');
}

/// The names of the folders in `folder`, hidden ones only when `hiddenToo`, in the lossless form.
/// Links to folders count as folders. An unreadable folder has none.
QStringList subfolderNames(host::FileSystem& files, const QString& folder, bool hiddenToo) {
    try {
        return files.listFolders(folder, hiddenToo).toStringList();
    } catch (const RuntimeError&) {
        return {};
    }
}

QString childPath(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

/// `path` as an absolute path without "." and ".." parts: "~" stands for the home folder, and a
/// relative path is taken from `base`.
QString absolutePath(const QString& path, const QString& base) {
    QString full = path;
    if (full == u'~' || full.startsWith(QStringLiteral("~/")))
        full = homeFolder() + full.mid(1);
    else if (!full.startsWith(u'/'))
        full = childPath(base, full);
    return QDir::cleanPath(full);
}

/// The folder itself when it exists, else its nearest parent that does.
QString nearestFolder(QString folder) {
    while (folder != u'/' && !isFolder(folder))
        folder = QDir::cleanPath(folder + QStringLiteral("/.."));
    return folder;
}

/// An item of the folder tree. Folders are listed as file managers list them: without regard
/// to case first.
class FolderItem final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem& other) const override {
        const int order = text(0).compare(other.text(0), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : text(0) < other.text(0);
    }
};

/// A tree of the file system's folders from "/", a location line that takes a typed path, the
/// places (the home folder and the folder the browser was opened for), a check box (and Ctrl+H)
/// that shows the hidden folders, OK and Cancel. Each item keeps its folder's path in the
/// lossless form and shows its name with U+FFFD for the bytes that are not text; an item's
/// sub-folders are read when it is first expanded. The chosen folder is the one the location
/// line names: the current item's, or the path typed there, whose folder the tree then shows as
/// its current item. Enter chooses a path that names a folder, also while the completion list
/// shows.
class FolderBrowser final : public QDialog {
public:
    FolderBrowser(host::FileSystem& files, const QString& title, const QString& startFolder,
                  const QString& boxFolder, bool showHidden, QWidget* parent)
        : QDialog(parent), m_files(files), m_location(new QLineEdit(this)),
          m_places(new QListWidget(this)), m_tree(new QTreeWidget(this)),
          m_showHidden(new QCheckBox(QStringLiteral("Show Hidden Folders"), this)),
          m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
          m_completions(new QStringListModel(this)) {
        setObjectName(QStringLiteral("FolderBrowser"));
        setWindowTitle(title);

        auto* locationLabel = new QLabel(QStringLiteral("&Location:"), this);
        locationLabel->setBuddy(m_location);
        m_location->setObjectName(QStringLiteral("txtLocation"));
        auto* completer = new QCompleter(m_completions, m_location);
        completer->setCaseSensitivity(Qt::CaseSensitive);
        m_location->setCompleter(completer);
        // Installed after the completer's own filter, so it sees the completion list's keys first.
        completer->popup()->installEventFilter(this);

        m_places->setObjectName(QStringLiteral("lstPlaces"));
        m_places->setAccessibleName(QStringLiteral("Places"));
        m_places->setFixedWidth(120);
        addPlace(QStringLiteral("Home"), homeFolder());
        if (!boxFolder.isEmpty() && boxFolder != homeFolder())
            addPlace(boxFolder == u'/' ? boxFolder
                                       : host::DisplayFileName(boxFolder.section(u'/', -1)),
                     boxFolder);

        m_tree->setObjectName(QStringLiteral("folderTree"));
        m_tree->setAccessibleName(QStringLiteral("Folders"));
        m_tree->setHeaderHidden(true);
        m_tree->setColumnCount(1);

        m_showHidden->setObjectName(QStringLiteral("chkShowHidden"));
        m_showHidden->setAccessibleDescription(QStringLiteral("Ctrl+H"));
        m_showHidden->setChecked(showHidden);
        auto* toggleHidden = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);

        auto* locationRow = new QHBoxLayout;
        locationRow->addWidget(locationLabel);
        locationRow->addWidget(m_location);
        auto* folders = new QHBoxLayout;
        folders->addWidget(m_places);
        folders->addWidget(m_tree);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(m_showHidden);
        bottom->addStretch();
        bottom->addWidget(m_buttons);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(locationRow);
        layout->addLayout(folders);
        layout->addLayout(bottom);
        resize(520, 440);
        setTabOrder(m_location, m_places);
        setTabOrder(m_places, m_tree);
        setTabOrder(m_tree, m_showHidden);
        setTabOrder(m_showHidden, m_buttons);

        connect(m_tree, &QTreeWidget::itemExpanded, this, &FolderBrowser::fill);
        connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            if (item != nullptr && !m_followingTyped)
                showLocation(item->data(0, PathRole).toString());
        });
        connect(m_location, &QLineEdit::textChanged, this, &FolderBrowser::locationChanged);
        connect(m_places, &QListWidget::currentItemChanged, this, &FolderBrowser::goToPlace);
        connect(m_places, &QListWidget::itemClicked, this, &FolderBrowser::goToPlace);
        connect(m_showHidden, &QCheckBox::toggled, this, &FolderBrowser::applyHidden);
        connect(toggleHidden, &QShortcut::activated, m_showHidden, &QCheckBox::toggle);
        connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* root = new FolderItem(m_tree, {QStringLiteral("/")});
        root->setData(0, PathRole, QStringLiteral("/"));
        root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        goTo(startFolder);
        m_tree->setFocus();
    }

    /// The path of the folder chosen, in the lossless form.
    QString chosen() const { return m_chosen; }

    /// Whether the hidden folders are shown.
    bool showsHidden() const { return m_showHidden->isChecked(); }

protected:
    /// Enter in the completion list, with none of its entries taken, is Enter on the typed path:
    /// a path that names a folder is chosen at once. The completer would only close its list.
    bool eventFilter(QObject* watched, QEvent* event) override {
        QAbstractItemView* popup = m_location->completer()->popup();
        if (watched != popup || event->type() != QEvent::KeyPress)
            return QDialog::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!enter || !plain || popup->selectionModel()->hasSelection() || !isFolder(m_chosen))
            return false;
        popup->hide();
        accept();
        return true;
    }

private:
    static constexpr int PathRole = Qt::UserRole;
    static constexpr int FilledRole = Qt::UserRole + 1;
    static constexpr int KeptRole = Qt::UserRole + 2; ///< shown even while hidden ones are not

    void addPlace(const QString& name, const QString& folder) {
        auto* place = new QListWidgetItem(name, m_places);
        place->setData(PathRole, folder);
        place->setToolTip(host::DisplayFileName(folder));
    }

    void goToPlace(QListWidgetItem* place) {
        if (place != nullptr)
            goTo(place->data(PathRole).toString());
    }

    /// Makes the item of `folder` (an absolute path) current and expanded, at the top of the view.
    void goTo(const QString& folder) {
        QTreeWidgetItem* item = reveal(folder);
        item->setExpanded(true); // its sub-folders are the likeliest choices
        m_tree->setCurrentItem(item);
        m_tree->scrollToItem(item, QAbstractItemView::PositionAtTop); // its sub-folders below
    }

    /// Shows `folder` in the location line as the folder chosen; paths typed there next are taken
    /// from it.
    void showLocation(const QString& folder) {
        const QSignalBlocker quiet(m_location);
        m_location->setText(folder);
        m_base = folder;
        setChosen(folder);
    }

    /// Makes the item of the typed `folder` current, leaving the location line as typed.
    void followTyped(const QString& folder) {
        m_followingTyped = true;
        QTreeWidgetItem* item = reveal(folder);
        m_tree->setCurrentItem(item);
        m_tree->scrollToItem(item);
        m_followingTyped = false;
    }

    void setChosen(const QString& folder) {
        m_chosen = folder;
        m_buttons->button(QDialogButtonBox::Ok)->setEnabled(isFolder(folder));
    }

    /// A path typed or pasted: it is what OK chooses, and its folder's sub-folders complete it.
    void locationChanged(const QString& text) {
        // Relative to the folder the line showed before typing, not to the tree's current item,
        // which follows what is typed.
        const QString base = m_base.isEmpty() ? QStringLiteral("/") : m_base;
        setChosen(text.isEmpty() ? QString() : absolutePath(text, base));
        if (isFolder(m_chosen))
            followTyped(m_chosen);
        const qsizetype slash = text.lastIndexOf(u'/');
        const QString typedFolder = text.left(slash + 1);
        const bool hiddenToo = showsHidden() || isHiddenName(QStringView(text).mid(slash + 1));
        QStringList completions;
        const QString folder = typedFolder.isEmpty() ? base : absolutePath(typedFolder, base);
        for (const QString& name : subfolderNames(m_files, folder, hiddenToo))
            completions << typedFolder + name;
        completions.sort(Qt::CaseInsensitive);
        m_completions->setStringList(completions);
    }

    /// Adds the item's sub-folders once, sorted as they are shown.
    void fill(QTreeWidgetItem* item) {
        if (item->data(0, FilledRole).toBool())
            return;
        item->setData(0, FilledRole, true);
        const QString folder = item->data(0, PathRole).toString();
        // Hidden ones too: they are hidden in the tree, and shown again without a new listing.
        for (const QString& name : subfolderNames(m_files, folder, true))
            addChild(item, name);
        item->sortChildren(0, Qt::AscendingOrder);
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }

    QTreeWidgetItem* addChild(QTreeWidgetItem* parent, const QString& name) const {
        auto* child = new FolderItem(parent, QStringList{host::DisplayFileName(name)});
        child->setData(0, PathRole, childPath(parent->data(0, PathRole).toString(), name));
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        child->setHidden(isHiddenName(name) && !showsHidden());
        return child;
    }

    /// Shows or hides the hidden folders listed so far, except those on the way to a folder
    /// gone to; a current folder that is hidden gives way to its nearest shown parent.
    void applyHidden(bool show) {
        std::vector<QTreeWidgetItem*> items{m_tree->topLevelItem(0)};
        while (!items.empty()) {
            QTreeWidgetItem* item = items.back();
            items.pop_back();
            for (int i = 0; i < item->childCount(); ++i) {
                QTreeWidgetItem* child = item->child(i);
                const QString name = child->data(0, PathRole).toString().section(u'/', -1);
                child->setHidden(!show && isHiddenName(name) && !child->data(0, KeptRole).toBool());
                items.push_back(child);
            }
        }
        QTreeWidgetItem* current = m_tree->currentItem();
        QTreeWidgetItem* shown = current;
        for (QTreeWidgetItem* up = current; up != nullptr; up = up->parent())
            if (up->isHidden())
                shown = up->parent();
        if (shown != current) {
            m_tree->setCurrentItem(shown);
            m_tree->scrollToItem(shown);
        }
    }

    /// Expands the tree down to `folder` (an absolute path) and gives its item; the items on the
    /// way stay shown even when they are hidden folders, and one not listed is added. Parts that
    /// do not exist end the walk early.
    QTreeWidgetItem* reveal(const QString& folder) {
        QTreeWidgetItem* item = m_tree->topLevelItem(0);
        for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
            fill(item);
            const QString path = childPath(item->data(0, PathRole).toString(), part);
            if (!isFolder(path))
                break;
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < item->childCount() && next == nullptr; ++i)
                if (item->child(i)->data(0, PathRole).toString() == path)
                    next = item->child(i);
            if (next == nullptr) {
                next = addChild(item, part);
                item->sortChildren(0, Qt::AscendingOrder);
            }
            next->setData(0, KeptRole, true);
            next->setHidden(false);
            item->setExpanded(true);
            item = next;
        }
        return item;
    }

    host::FileSystem& m_files;
    QLineEdit* m_location;
    QListWidget* m_places;
    QTreeWidget* m_tree;
    QCheckBox* m_showHidden;
    QDialogButtonBox* m_buttons;
    QStringListModel* m_completions;
    QString m_chosen;
    QString m_base; ///< the folder relative paths typed in the location line start from
    bool m_followingTyped = false; ///< the tree goes to a typed folder: the line stays as typed
};

} // namespace

QString BrowseFolders(host::FileSystem& files, const QString& title, const QString& startFolder,
                      const QString& lastFolder, bool& showHidden, QWidget* owner) {
    QString start;
    QString boxFolder;
    if (!startFolder.isEmpty()) {
        boxFolder = absolutePath(startFolder, currentFolder(files));
        start = nearestFolder(boxFolder);
    } else {
        start = !lastFolder.isEmpty() && isFolder(lastFolder) ? lastFolder : currentFolder(files);
    }
    FolderBrowser browser(files, title, start, boxFolder, showHidden, owner);
    QString folder = browser.exec() == QDialog::Accepted ? browser.chosen() : QString();
    showHidden = browser.showsHidden();
    return folder;
}

} // namespace vantro
