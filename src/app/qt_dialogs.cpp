#include "app/qt_dialogs.h"

#include "app/session_end.h"

#include "host/app_identity.h"
#include "host/file_names.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#ifdef Q_OS_WIN
#include <QFileDialog>
#else
#include <cerrno>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantro {

namespace {

QWidget* owner() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

/// Message texts use CR LF between lines; the toolkit wants LF.
QString displayText(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

#ifndef Q_OS_WIN

// The folder browser lists folders by the exact bytes of their names. Qt's own file dialog
// cannot offer a folder whose name is not valid UTF-8: Qt 6 leaves such names out of every
// listing (QDir, and the QFileSystemModel of its own dialog), and the desktop's dialogs hand
// the choice back through a QString or a local-file QUrl, which turn the stray bytes into
// U+FFFD. Names here are texts in the lossless form of host/file_names.h all the way.

bool isFolder(const QString& path) {
    struct stat info {};
    return ::stat(host::EncodeFileName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString currentFolder() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return QStringLiteral("/");
        buffer.resize(buffer.size() * 2);
    }
    return host::DecodeFileName(QByteArrayView(buffer.data()));
}

/// The names of the folders in `folder` that are not hidden, in the lossless form. Links to
/// folders count as folders. An unreadable folder has none.
QStringList subfolderNames(const QString& folder) {
    DIR* dir = ::opendir(host::EncodeFileName(folder).constData());
    if (dir == nullptr)
        return {};
    QStringList names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue; // hidden, and "." and ".."
        bool folderEntry = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            folderEntry =
                ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (folderEntry)
            names.append(host::DecodeFileName(QByteArrayView(entry->d_name)));
    }
    ::closedir(dir);
    return names;
}

QString childPath(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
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

/// A tree of the file system's folders with OK and Cancel. Each item keeps its folder's path in
/// the lossless form and shows its name with U+FFFD for the bytes that are not text; an item's
/// sub-folders are read when it is first expanded.
class FolderBrowser final : public QDialog {
public:
    FolderBrowser(const QString& title, const QString& startFolder, QWidget* parent)
        : QDialog(parent), m_tree(new QTreeWidget(this)),
          m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
        setObjectName(QStringLiteral("FolderBrowser"));
        setWindowTitle(title);
        m_tree->setObjectName(QStringLiteral("folderTree"));
        m_tree->setAccessibleName(QStringLiteral("Folders"));
        m_tree->setHeaderHidden(true);
        m_tree->setColumnCount(1);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_tree);
        layout->addWidget(m_buttons);
        resize(360, 420);

        connect(m_tree, &QTreeWidget::itemExpanded, this, &FolderBrowser::fill);
        connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            m_buttons->button(QDialogButtonBox::Ok)->setEnabled(item != nullptr);
        });
        connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* root = new FolderItem(m_tree, {QStringLiteral("/")});
        root->setData(0, PathRole, QStringLiteral("/"));
        root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        QTreeWidgetItem* start = reveal(startFolder);
        start->setExpanded(true); // its sub-folders are the likeliest choices
        m_tree->setCurrentItem(start);
        m_tree->scrollToItem(start);
        m_tree->setFocus();
    }

    /// The path of the folder chosen (the current item), in the lossless form.
    QString chosen() const {
        const QTreeWidgetItem* item = m_tree->currentItem();
        return item != nullptr ? item->data(0, PathRole).toString() : QString();
    }

private:
    static constexpr int PathRole = Qt::UserRole;
    static constexpr int FilledRole = Qt::UserRole + 1;

    /// Adds the item's sub-folders once, sorted as they are shown.
    void fill(QTreeWidgetItem* item) {
        if (item->data(0, FilledRole).toBool())
            return;
        item->setData(0, FilledRole, true);
        const QString folder = item->data(0, PathRole).toString();
        for (const QString& name : subfolderNames(folder))
            addChild(item, name);
        item->sortChildren(0, Qt::AscendingOrder);
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }

    static QTreeWidgetItem* addChild(QTreeWidgetItem* parent, const QString& name) {
        auto* child = new FolderItem(parent, QStringList{host::DisplayFileName(name)});
        child->setData(0, PathRole, childPath(parent->data(0, PathRole).toString(), name));
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        return child;
    }

    /// Expands the tree down to `folder` (an absolute path) and gives its item; a hidden folder
    /// on the way is added where it is not listed. Parts that do not exist end the walk early.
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
            item->setExpanded(true);
            item = next;
        }
        return item;
    }

    QTreeWidget* m_tree;
    QDialogButtonBox* m_buttons;
};

#endif // Q_OS_WIN

} // namespace

int QtDialogs::messageBox(const QString& prompt, int style, const QString& title) {
    const OpenBox open(*this);
    QMessageBox box(owner());
    box.setWindowTitle(title.isEmpty() ? AppTitle : title);
    box.setText(displayText(prompt));
    box.setTextFormat(Qt::PlainText);
    switch (style) {
    case host::BoxStyle::AbortRetryIgnore:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
        box.setDefaultButton(QMessageBox::Abort);
        // Without this Qt would make Abort the escape button, so that Escape or the close box
        // would end the program; both count as the safe choice instead.
        box.setEscapeButton(QMessageBox::Ignore);
        break;
    case host::BoxStyle::RetryCancel:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Retry);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case host::BoxStyle::OkWarning:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case host::BoxStyle::OkInformation:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    const int pressed = box.exec();
    // The end of the session closes a box as its close box does, but never quits at once for
    // the user: the normal shutdown follows and saves.
    if (SessionEnd::closedBySessionEnd(box) &&
        (pressed == QMessageBox::Abort || pressed == QMessageBox::Cancel))
        return host::BoxResult::NoAnswer;
    switch (pressed) {
    case QMessageBox::Abort:
        return host::BoxResult::Abort;
    case QMessageBox::Retry:
        return host::BoxResult::Retry;
    case QMessageBox::Ignore:
        return host::BoxResult::Ignore;
    case QMessageBox::Cancel:
        return host::BoxResult::Cancel;
    default:
        // Ok, which is also what Escape and the close box give on the one-button boxes. (On the
        // others they press the escape button set above.)
        return host::BoxResult::Ok;
    }
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title,
                            const QString& defaultText) {
    const OpenBox open(*this);
    bool ok = false;
    const QString text =
        QInputDialog::getText(owner(), title.isEmpty() ? AppTitle : title, displayText(prompt),
                              QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

std::optional<QString> QtDialogs::browseForFolder(const QString& title) {
    const OpenBox open(*this);
#ifdef Q_OS_WIN
    // File names there are UTF-16, which a QString keeps exactly.
    const QString folder =
        QFileDialog::getExistingDirectory(owner(), title, m_lastFolder, QFileDialog::ShowDirsOnly);
#else
    const QString start =
        !m_lastFolder.isEmpty() && isFolder(m_lastFolder) ? m_lastFolder : currentFolder();
    FolderBrowser browser(title, start, owner());
    const QString folder = browser.exec() == QDialog::Accepted ? browser.chosen() : QString();
#endif
    if (folder.isEmpty())
        return std::nullopt;
    m_lastFolder = folder;
    return folder;
}

} // namespace vantro
