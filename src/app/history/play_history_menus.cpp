#include "app/history/play_history_menus.h"

#include "app/base/program_state.h"
#include "app/history/play_history_ui.h"
#include "app/lists/file_list_box.h"
#include "app/lists/followed_listing.h"
#include "app/lists/list_filter.h"
#include "app/lists/list_filter_model.h"
#include "app/lists/rom_list_pane.h"
#include "app/lists/sorted_list_box.h"
#include "common/runtime_error.h"
#include "history/game_history.h"
#include "host/dialogs.h"
#include "settings/app_settings.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <cstdio>

namespace vantro {

namespace {

const QString ViewNames[] = {QStringLiteral("All"), QStringLiteral("Favourites"),
                             QStringLiteral("Recent")};

} // namespace

PlayHistoryMenus::PlayHistoryMenus(QMainWindow& window, QMenu& options, QMenu& help,
                                   RomListPane& pane, ProgramState& state, host::Host& host)
    : QObject(&window), m_window(window), m_pane(pane), m_state(state), m_host(host) {
    m_history = new GameHistory(
        state.playHistoryFile, host.files, [this] { return m_state.settings.FilePattern; }, this);
    m_ui = new PlayHistoryUi(pane, state, host, *m_history);

    mnuView = new QMenu(QStringLiteral("&View"), &window);
    mnuView->setObjectName(QStringLiteral("mnuView"));
    window.menuBar()->insertMenu(help.menuAction(), mnuView);
    auto* group = new QActionGroup(mnuView);
    const auto add = [&](const char16_t* text, const char16_t* name, View view) {
        QAction* action = mnuView->addAction(QString::fromUtf16(text));
        action->setObjectName(QString::fromUtf16(name));
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, view] { setView(view); });
        return action;
    };
    mnuViewAll = add(u"&All ROMs", u"mnuViewAll", View::All);
    mnuViewFavourites = add(u"&Favourites", u"mnuViewFavourites", View::Favourites);
    mnuViewRecentlyPlayed =
        add(u"&Recently Played", u"mnuViewRecentlyPlayed", View::RecentlyPlayed);

    // Clearing comes after the commands on the ROMs, before the window's own settings.
    QAction* before = nullptr;
    for (QAction* action : options.actions())
        if (action->isSeparator()) {
            before = action;
            break;
        }
    mnuOptionsClearHistory = new QAction(QStringLiteral("&Clear Play History\u2026"), &options);
    mnuOptionsClearHistory->setObjectName(QStringLiteral("mnuOptionsClearHistory"));
    options.insertAction(before, mnuOptionsClearHistory);
    connect(mnuOptionsClearHistory, &QAction::triggered, m_ui, &PlayHistoryUi::clearAll);

    const QString kept = m_host.store.read(SettingsSection, ViewKey, ViewNames[0]);
    for (int n = 0; n < 3; ++n)
        if (kept == ViewNames[n])
            m_view = View(n);
    (m_view == View::All          ? mnuViewAll
     : m_view == View::Favourites ? mnuViewFavourites
                                  : mnuViewRecentlyPlayed)
        ->setChecked(true);
    applyView();

    // What the views show follows the history; the count follows what they show.
    connect(m_history, &GameHistory::changed, this, [this] {
        if (m_view == View::All)
            return;
        m_pane.flbRomFiles->filterModel()->rowRuleChanged();
        m_pane.lstRomFiles->filterModel()->rowRuleChanged();
    });
    for (ChoiceListView* list : {static_cast<ChoiceListView*>(m_pane.flbRomFiles),
                                 static_cast<ChoiceListView*>(m_pane.lstRomFiles)}) {
        connect(list->filterModel(), &QAbstractItemModel::layoutChanged, this,
                &PlayHistoryMenus::showCount);
        connect(list->filterModel(), &QAbstractItemModel::modelReset, this,
                &PlayHistoryMenus::showCount);
    }
    connect(&m_pane, &RomListPane::listingShown, this, &PlayHistoryMenus::showCount);
}

PlayHistoryMenus::~PlayHistoryMenus() = default;

void PlayHistoryMenus::openHistory() {
    // Told from this thread once the history was opened and read on its own.
    connect(
        m_history, &GameHistory::opened, this,
        [this](const QString& moved) {
            if (moved.isEmpty())
                return;
            m_host.dialogs.messageBox(
                QStringLiteral("The play history could not be read: it is damaged or was written "
                               "by a newer version of Vantro. It was kept as \"") +
                    moved + QStringLiteral("\", and a new play history was started."),
                host::BoxStyle::OkWarning, QStringLiteral("Play History"));
        },
        Qt::SingleShotConnection);
    m_history->open();
}

void KeepViewChoice(host::SettingsStore& store, const QString& key, const QString& value) {
    try {
        store.write(SettingsSection, key, value);
        store.commit();
    } catch (const RuntimeError& error) {
        std::fprintf(stderr, "vantro: the view chosen was not kept: %s\n",
                     error.description().toLocal8Bit().constData());
    }
}

void PlayHistoryMenus::setView(View view) {
    m_view = view;
    applyView();
    KeepViewChoice(m_host.store, ViewKey, ViewNames[int(view)]);
}

void PlayHistoryMenus::applyView() {
    ListFilterModel::RowRule fileRule;
    ListFilterModel::RowRule titleRule;
    if (m_view != View::All) {
        const bool favourites = m_view == View::Favourites;
        // The record of each source row's ROM, by its exact file name.
        const auto recordOf = [this](const QString& fileName) {
            const PlayHistoryUi::Rom rom = m_ui->romOf(fileName);
            return m_history->find(rom.fullPath, rom.sha1);
        };
        const auto keep = [favourites, recordOf](const QString& fileName) {
            if (fileName.isEmpty())
                return false;
            const std::optional<PlayRecord> record = recordOf(fileName);
            return record && (favourites ? record->favourite : record->plays > 0);
        };
        const auto fileName = [this](int row) {
            const host::NameList& names = m_pane.flbRomFiles->listedNames();
            return row < names.size() ? names.at(row).toString() : QString();
        };
        const auto titleFileName = [this](int row) {
            return m_ui->fileNameOfTitle(m_pane.lstRomFiles->itemText(row));
        };
        fileRule.keep = [keep, fileName](int row) { return keep(fileName(row)); };
        titleRule.keep = [keep, titleFileName](int row) { return keep(titleFileName(row)); };
        if (!favourites) {
            const auto rank = [recordOf](const QString& name) {
                const std::optional<PlayRecord> record = recordOf(name);
                return record ? record->lastPlayed.toSecsSinceEpoch() : qint64(0);
            };
            fileRule.rank = [rank, fileName](int row) { return rank(fileName(row)); };
            titleRule.rank = [rank, titleFileName](int row) { return rank(titleFileName(row)); };
        }
    }
    m_pane.flbRomFiles->filterModel()->setRowRule(fileRule);
    m_pane.lstRomFiles->filterModel()->setRowRule(titleRule);
    showCount();
}

void PlayHistoryMenus::showCount() {
    const bool titles = m_pane.titleView();
    ChoiceListView* list = titles ? static_cast<ChoiceListView*>(m_pane.lstRomFiles)
                                  : static_cast<ChoiceListView*>(m_pane.flbRomFiles);
    auto* panel = m_window.findChild<QLabel*>(QStringLiteral("pRomCount"));
    if (panel == nullptr || (titles ? m_pane.titleFilter : m_pane.fileFilter)->isOpen())
        return;
    const ListFilterModel* model = list->filterModel();
    QString count;
    if (model->hasRowRule() || model->groupsLines())
        count = QStringLiteral("File Count: %1 of %2")
                    .arg(model->rowCount())
                    .arg(model->sourceRowCount());
    else if (panel->text() == m_countWritten) // the whole list again, after a part of it
        count = FileCountText(m_pane.flbRomFiles->items().size(), titles);
    else
        return; // the list's own count stands
    m_countWritten = count;
    panel->setText(count);
}

} // namespace vantro
