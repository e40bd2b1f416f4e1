/*
 * Puts the play history's view choice and clear command into the window's menus and turns the
 * chosen view into row rules on both ROM lists' filter models. The constructor creates the
 * PlayHistoryUi, adds three checkable View actions in one group, inserts the clear action,
 * restores the view kept in the settings store and applies it. The menu actions go through setView
 * to applyView, which builds keep and rank rules from the play records the ROM model holds. The
 * title list's rules first map each title row to its ROM row. openHistory must be called for the
 * history to be read.
 */
#include "app/history/play_history_menus.h"

#include "app/base/program_state.h"
#include "app/base/view_choice.h"
#include "app/history/play_history_ui.h"
#include "app/lists/count_panel.h"
#include "app/lists/file_list_box.h"
#include "app/lists/list_filter_model.h"
#include "app/lists/rom_list_model.h"
#include "app/lists/rom_list_pane.h"
#include "app/lists/sorted_list_box.h"
#include "history/game_history.h"
#include "host/dialogs.h"
#include "settings/app_settings.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace vantro {

namespace {

// Indexed by int(View), so the order must match View::All, Favourites and RecentlyPlayed; the
// constructor's loop and setView both rely on it.
const QString ViewNames[] = {QStringLiteral("All"), QStringLiteral("Favourites"),
                             QStringLiteral("Recent")};

} // namespace

PlayHistoryMenus::PlayHistoryMenus(QMenu& view, QMenu& options, QAction& optionsBefore,
                                   RomListPane& pane, ProgramState& state, host::Host& host)
    : QObject(&pane), m_pane(pane), m_host(host), m_history(*state.history) {
    // PlayHistoryUi's constructor parents it to the pane, so the pane owns it.
    m_ui = new PlayHistoryUi(pane, host, m_history);

    mnuView = &view;
    // A QActionGroup is exclusive by default, so checking one view unchecks the other two.
    auto* group = new QActionGroup(mnuView);
    const auto add = [&](const char16_t* text, const char16_t* name, View view) {
        QAction* action = mnuView->addAction(QString::fromUtf16(text));
        action->setObjectName(QString::fromUtf16(name));
        action->setCheckable(true);
        group->addAction(action);
        // The view is captured by value, so each action sets its own view.
        connect(action, &QAction::triggered, this, [this, view] { setView(view); });
        return action;
    };
    mnuViewAll = add(u"&All ROMs", u"mnuViewAll", View::All);
    mnuViewFavourites = add(u"&Favourites", u"mnuViewFavourites", View::Favourites);
    mnuViewRecentlyPlayed =
        add(u"&Recently Played", u"mnuViewRecentlyPlayed", View::RecentlyPlayed);

    // Clearing comes after the commands on the ROMs, before the window's own settings.
    mnuOptionsClearHistory = new QAction(QStringLiteral("&Clear Play History\u2026"), &options);
    mnuOptionsClearHistory->setObjectName(QStringLiteral("mnuOptionsClearHistory"));
    options.insertAction(&optionsBefore, mnuOptionsClearHistory);
    connect(mnuOptionsClearHistory, &QAction::triggered, m_ui, &PlayHistoryUi::clearAll);

    // A missing or unknown kept name leaves m_view at All, because the loop below assigns only on
    // an exact match.
    const QString kept = m_host.store.read(SettingsSection, ViewKey, ViewNames[0]);
    // For example, a kept "Recent" matches at n == 2 and gives View::RecentlyPlayed.
    for (int n = 0; n < 3; ++n)
        if (kept == ViewNames[n])
            m_view = View(n);
    (m_view == View::All          ? mnuViewAll
     : m_view == View::Favourites ? mnuViewFavourites
                                  : mnuViewRecentlyPlayed)
        ->setChecked(true);
    applyView();

    // What the views show follows the ROMs' facts (their plays and favourites); the count
    // follows what they show.
    connect(&pane.flbRomFiles->roms(), &RomListModel::factsChanged, this, [this] {
        // In the All view no rule reads the facts, so there is nothing to run again.
        if (m_view == View::All)
            return;
        // The rules stay the same, but the facts they read have changed, so both filters are told
        // to apply them again.
        m_pane.flbRomFiles->filterModel()->rowRuleChanged();
        m_pane.lstRomFiles->filterModel()->rowRuleChanged();
    });
}

PlayHistoryMenus::~PlayHistoryMenus() = default;

void PlayHistoryMenus::openHistory() {
    // Told from this thread once the history was opened and read on its own.
    connect(
        &m_history, &GameHistory::opened, this,
        [this](const QString& moved) {
            // An empty name means the history was read in place; any other name is where the
            // unreadable file was moved.
            if (moved.isEmpty())
                return;
            m_host.dialogs.messageBox(
                QStringLiteral("The play history could not be read: it is damaged or was written "
                               "by a newer version of Vantro. It was kept as \"") +
                    moved + QStringLiteral("\", and a new play history was started."),
                host::BoxStyle::OkWarning, QStringLiteral("Play History"));
        },
        Qt::SingleShotConnection);
    // The connection is made before open, so the signal cannot be missed. Being single-shot, it
    // shows the box at most once per call.
    m_history.open();
}

void PlayHistoryMenus::setView(View view) {
    m_view = view;
    applyView();
    // The view's name, not its number, is what gets kept, so the restore in the constructor can
    // match it against ViewNames.
    KeepViewChoice(m_host.store, ViewKey, ViewNames[int(view)]);
}

void PlayHistoryMenus::applyView() {
    // For All, both rules stay default-constructed, with neither keep nor rank set.
    ListFilterModel::RowRule fileRule;
    ListFilterModel::RowRule titleRule;
    if (m_view != View::All) {
        const bool favourites = m_view == View::Favourites;
        // Each rule reads the facts the ROMs' model holds for the row: no look-up of its own.
        const RomListModel* roms = &m_pane.flbRomFiles->roms();
        const SortedTextModel* titles = &m_pane.lstRomFiles->titles();
        // A row with no ROM (romRow below 0) is dropped. Favourites keeps ROMs whose record is
        // marked favourite; Recently Played keeps ROMs played at least once.
        const auto keep = [roms, favourites](int romRow) {
            if (romRow < 0)
                return false;
            const std::optional<PlayRecord>& record = roms->factsAt(romRow).record;
            return record && (favourites ? record->favourite : record->plays > 0);
        };
        fileRule.keep = keep;
        // A title row is turned into its ROM row, so both lists filter on the same facts.
        titleRule.keep = [keep, titles](int row) { return keep(titles->romRowAt(row)); };
        if (!favourites) {
            // Ranks by the time last played, in seconds since the epoch; a row with no ROM or no
            // record ranks 0.
            const auto rank = [roms](int romRow) {
                if (romRow < 0)
                    return qint64(0);
                const std::optional<PlayRecord>& record = roms->factsAt(romRow).record;
                return record ? record->lastPlayed.toSecsSinceEpoch() : qint64(0);
            };
            fileRule.rank = rank;
            titleRule.rank = [rank, titles](int row) { return rank(titles->romRowAt(row)); };
        }
    }
    m_pane.flbRomFiles->filterModel()->setRowRule(fileRule);
    m_pane.lstRomFiles->filterModel()->setRowRule(titleRule);
    // The count panel is shown after every application of the rules, including the first one in
    // the constructor.
    m_pane.countPanel().show();
}

} // namespace vantro
