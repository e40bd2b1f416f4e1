/*
 * Wires one line per game into the window. The constructor makes the GameLines and reads the kept
 * regions and tick from the settings store. It then adds the two View entries, puts an Other
 * Versions submenu in both list menus and hands the tooltips a function that lists other versions.
 * setOn keeps the tick, the lines and the store in step, and editRegions does the same for the
 * regions. The submenus are rebuilt each time their menu is about to show, so they follow the
 * chosen ROM and whether the lines are on, and each entry goes through launchVersion.
 */
#include "app/lines/game_lines_menus.h"

#include "app/base/program_state.h"
#include "app/base/view_choice.h"
#include "app/lines/game_lines.h"
#include "app/lists/count_panel.h"
#include "app/lists/file_list_box.h"
#include "app/lists/list_context_menu.h"
#include "app/lists/rom_list_pane.h"
#include "app/lists/rom_tool_tips.h"
#include "app/lists/sorted_list_box.h"
#include "common/app_identity.h"
#include "common/text.h"
#include "host/dialogs.h"
#include "host/file_names.h"
#include "identify/game_versions.h"
#include "settings/app_settings.h"

#include <QAction>
#include <QMenu>

namespace vantro {

GameLinesMenus::GameLinesMenus(QMenu& view, RomListPane& pane, ProgramState& state,
                               host::Host& host)
    : QObject(&pane), m_pane(pane), m_state(state), m_host(host) {
    m_lines = new GameLines(pane, this);
    // When no regions are kept, or none parse, setPreferredRegions is not called and the lines
    // keep the regions they start with.
    const QString regions = m_host.store.read(SettingsSection, RegionsKey, QString());
    if (!ParseRegionList(regions).isEmpty())
        m_lines->setPreferredRegions(ParseRegionList(regions));

    view.addSeparator();
    mnuViewOneLinePerGame = view.addAction(QStringLiteral("One &Line per Game"));
    mnuViewOneLinePerGame->setObjectName(QStringLiteral("mnuViewOneLinePerGame"));
    mnuViewOneLinePerGame->setCheckable(true);
    // triggered carries the action's new checked state, which becomes setOn's argument.
    connect(mnuViewOneLinePerGame, &QAction::triggered, this, &GameLinesMenus::setOn);
    mnuViewPreferredRegions = view.addAction(QStringLiteral("Preferred Re&gions\u2026"));
    mnuViewPreferredRegions->setObjectName(QStringLiteral("mnuViewPreferredRegions"));
    connect(mnuViewPreferredRegions, &QAction::triggered, this, &GameLinesMenus::editRegions);

    // The file list's menu names versions by file name, and the title list's by title (see
    // shownName).
    addOtherVersions(*pane.fileMenu, false);
    addOtherVersions(*pane.titleMenu, true);
    connectToolTips();
    // The count reads lines of files while the lines are on, and the list's own count after.
    connect(m_lines, &GameLines::regrouped, &pane.countPanel(), &CountPanel::show);

    // With no kept value the lines start off. The tick and the lines are set directly rather than
    // through setOn, so nothing is written back to the store at start-up.
    const bool on = ParseFlag(m_host.store.read(SettingsSection, OnKey, FlagText(false)));
    mnuViewOneLinePerGame->setChecked(on);
    m_lines->setOn(on);
}

// When the tick itself triggers this, setChecked repeats the state the action already has; when it
// is called from elsewhere, it brings the tick in line.
void GameLinesMenus::setOn(bool on) {
    mnuViewOneLinePerGame->setChecked(on);
    m_lines->setOn(on);
    KeepViewChoice(m_host.store, OnKey, FlagText(on));
}

void GameLinesMenus::editRegions() {
    const QString answer = m_host.dialogs.inputBox(
        QStringLiteral("The regions whose versions of a game you prefer, the first one most, "
                       "separated by commas:"),
        QStringLiteral("Preferred Regions"), RegionListText(m_lines->preferredRegions()));
    // An empty answer is also a cancelled box: the regions stay.
    const QStringList regions = ParseRegionList(answer);
    // An unchanged list writes nothing, so OK on the same regions leaves the store alone.
    if (regions.isEmpty() || regions == m_lines->preferredRegions())
        return;
    m_lines->setPreferredRegions(regions);
    KeepViewChoice(m_host.store, RegionsKey, RegionListText(regions));
}

// In the title view a file with an entry in the captions table is named by its caption; otherwise,
// and always in the file view, it is named by its display file name.
QString GameLinesMenus::shownName(const QString& fileName, bool titles) const {
    if (titles) {
        const int entry = IndexOfFileName(m_state.captions, fileName);
        if (entry >= 0)
            return m_state.captions[std::size_t(entry)].Caption;
    }
    return host::DisplayFileName(fileName);
}

void GameLinesMenus::addOtherVersions(ListContextMenu& listMenu, bool titles) {
    QMenu* menu = listMenu.menu();
    auto* versions = new QMenu(QStringLiteral("Other &Versions"), menu);
    versions->setObjectName(QStringLiteral("mnuListOtherVersions"));
    // After the commands on the ROM itself, before the folder's.
    QAction* entry = menu->insertMenu(listMenu.folderCommands(), versions);
    // The submenu is rebuilt on every showing of its parent menu. It is cleared first so the
    // previous showing's entries go, and it is hidden altogether while the lines are off.
    connect(menu, &QMenu::aboutToShow, this, [this, versions, entry, titles] {
        versions->clear();
        entry->setVisible(m_lines->isOn());
        if (!m_lines->isOn())
            return;
        // Each entry holds its version's file name: the lists may change while the menu is open.
        for (const QString& fileName : m_lines->otherVersions(m_pane.chosenRom().fileName)) {
            QString text = shownName(fileName, titles);
            // A single & would mark a shortcut letter, so it is doubled to show as itself: "Tom &
            // Jerry" becomes "Tom && Jerry". replace changes text in place.
            QAction* version = versions->addAction(text.replace(u'&', QStringLiteral("&&")));
            connect(version, &QAction::triggered, this,
                    [this, fileName] { launchVersion(fileName); });
        }
        // With no other versions the entry still shows but cannot be opened.
        entry->setEnabled(!versions->isEmpty());
    });
}

void GameLinesMenus::launchVersion(const QString& fileName) {
    // The name was taken when the menu showed, so the file may have left the folder since; a false
    // result is reported to the user and nothing is launched.
    if (!m_lines->chooseVersion(fileName)) {
        m_host.dialogs.messageBox(QStringLiteral("\"") + host::DisplayFileName(fileName) +
                                      QStringLiteral("\" is no longer in the ROM folder."),
                                  host::BoxStyle::Ok, AppTitle);
        return;
    }
    emit m_pane.launchRequested();
}

void GameLinesMenus::connectToolTips() {
    // The tooltips get the same list as the Other Versions menu: each other version of fileName,
    // named by shownName for the view asking.
    m_pane.toolTips().setOtherVersions([this](const QString& fileName, bool titles) {
        QStringList others = m_lines->otherVersions(fileName);
        for (QString& other : others)
            other = shownName(other, titles);
        return others;
    });
}

} // namespace vantro
