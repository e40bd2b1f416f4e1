#include "app/history/play_history_ui.h"

#include "app/lists/file_list_box.h"
#include "app/lists/rom_list_pane.h"
#include "app/lists/rom_tool_tips.h"
#include "app/lists/sorted_list_box.h"
#include "app/base/program_state.h"
#include "common/text.h"
#include "history/game_history.h"
#include "history/play_history_text.h"
#include "host/dialogs.h"
#include "host/file_names.h"
#include "identify/rom_identities.h"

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

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(FavouriteRole).toBool())
            return;
        painter->save();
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

QByteArray PlaySha1Of(const RomScan& scan) {
    if (scan.outcome != RomScan::Outcome::Hashed)
        return {};
    const RomHashes& hashes = scan.hashes;
    return hashes.withoutHeader ? hashes.withoutHeader->sha1 : hashes.whole.sha1;
}

PlayHistoryUi::PlayHistoryUi(RomListPane& pane, ProgramState& state, host::Host& host,
                             GameHistory& history)
    : QObject(&pane), m_pane(pane), m_state(state), m_host(host), m_history(history) {
    connectToolTips();
    connectMarks();
    connectMenus();
}

PlayHistoryUi::Rom PlayHistoryUi::romOf(const QString& fileName) const {
    const QString folder = m_pane.flbRomFiles->folder();
    Rom rom{WithFinalSeparator(folder) + fileName, {}};
    // Only a result of this folder, for the file as it is now, names its game.
    const std::optional<RomIdentity> identity = m_pane.identities().find(folder, fileName);
    if (identity && identity->scan.outcome == RomScan::Outcome::Hashed &&
        m_host.files.fileFacts(rom.fullPath) == identity->scan.facts)
        rom.sha1 = PlaySha1Of(identity->scan);
    return rom;
}

QString PlayHistoryUi::fileNameOfTitle(const QString& title) const {
    if (title.isEmpty())
        return {};
    const int index = CustomCaptions_SearchIndex(m_state.captions, u"title", title);
    return index < 0 ? QString() : m_state.captions[std::size_t(index)].FileName;
}

void PlayHistoryUi::connectToolTips() {
    // Without a history (none is kept where the program set no place for it) nothing is said.
    const auto line = [this](const QString& fileName) {
        if (m_history.path().isEmpty())
            return QString();
        m_history.refresh(); // a session that just ended shows at once
        const Rom rom = romOf(fileName);
        return PlayHistoryText(m_history.find(rom.fullPath, rom.sha1));
    };
    FileListBox& files = *m_pane.flbRomFiles;
    files.setToolTipSource([line, inner = files.toolTipSource()](const QString& name) {
        return AppendToolTipLine(inner ? inner(name) : QString(), line(name));
    });
    SortedListBox& titles = *m_pane.lstRomFiles;
    titles.setToolTipSource([this, line, inner = titles.toolTipSource()](const QString& title) {
        const QString tip = inner ? inner(title) : QString();
        const QString fileName = fileNameOfTitle(title);
        return fileName.isEmpty() ? tip : AppendToolTipLine(tip, line(fileName));
    });
}

void PlayHistoryUi::connectMarks() {
    const auto favourite = [this](const QString& fileName) {
        const Rom rom = romOf(fileName);
        return m_history.isFavourite(rom.fullPath, rom.sha1);
    };
    m_pane.flbRomFiles->setMarkSource(favourite);
    m_pane.lstRomFiles->setMarkSource([this, favourite](const QString& title) {
        const QString fileName = fileNameOfTitle(title);
        return !fileName.isEmpty() && favourite(fileName);
    });
    for (ChoiceListView* list : {static_cast<ChoiceListView*>(m_pane.flbRomFiles),
                                 static_cast<ChoiceListView*>(m_pane.lstRomFiles)})
        list->setItemDelegate(new FavouriteMarkDelegate(list));
    connect(&m_history, &GameHistory::changed, this, [this] {
        m_pane.flbRomFiles->marksChanged();
        m_pane.lstRomFiles->marksChanged();
    });
}

void PlayHistoryUi::connectMenus() {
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
        connect(menu, &QMenu::aboutToShow, this, [this, favourite, forget] {
            const ChosenRom chosen = m_pane.chosenRom();
            const Rom rom = romOf(chosen.fileName);
            favourite->setChecked(m_history.isFavourite(rom.fullPath, rom.sha1));
            forget->setEnabled(m_history.find(rom.fullPath, rom.sha1).has_value());
        });
    }
    // Ctrl+D on either list.
    for (ChoiceListView* list : {static_cast<ChoiceListView*>(m_pane.flbRomFiles),
                                 static_cast<ChoiceListView*>(m_pane.lstRomFiles)}) {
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
    if (chosen.fileName.isEmpty())
        return;
    const Rom rom = romOf(chosen.fileName);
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
    if (answer == host::BoxResult::Ok)
        m_history.forget(rom.fullPath, rom.sha1);
}

void PlayHistoryUi::clearAll() {
    const int answer = m_host.dialogs.messageBox(
        QStringLiteral("Forget the play history of every ROM: how often and how long each was "
                       "played, and the favourites?"),
        host::BoxStyle::OkCancelQuestion, QStringLiteral("Clear Play History"));
    if (answer == host::BoxResult::Ok)
        m_history.forgetAll();
}

} // namespace vantro
