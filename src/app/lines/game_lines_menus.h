#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace vantro {

class GameLines;
class ListContextMenu;
class RomListPane;
struct ProgramState;
namespace host {
struct Host;
}

/// One line per game as the user turns it on and sees it: `View → One Line per Game` (a tick)
/// and `View → Preferred Regions…`, both kept in the settings store; the lines' tooltips, which
/// list the other versions; and `Other Versions ▸` in the lists' menus, whose entries launch a
/// version as Enter would.
class GameLinesMenus final : public QObject {
    Q_OBJECT
public:
    /// Where the tick and the regions are kept, in the settings store's section of the settings.
    static inline const QString OnKey = QStringLiteral("OneLinePerGame");
    static inline const QString RegionsKey = QStringLiteral("PreferredRegions");

    /// Adds its entries to the end of the View menu `view`, Other Versions to the lists' menus
    /// and the other versions to the lists' tooltips; reads the kept tick and regions.
    GameLinesMenus(QMenu& view, RomListPane& pane, ProgramState& state, host::Host& host);

    GameLines& lines() const { return *m_lines; }
    /// Turns the lines on or off and keeps the choice.
    void setOn(bool on);
    /// Asks for the preferred regions in a box and keeps them.
    void editRegions();
    /// Chooses the version `fileName` as its game's line and launches it.
    void launchVersion(const QString& fileName);

    QAction* mnuViewOneLinePerGame = nullptr;
    QAction* mnuViewPreferredRegions = nullptr;

private:
    void addOtherVersions(ListContextMenu& listMenu, bool titles);
    void connectToolTips();
    /// How the view in use names the ROM `fileName`: its file name, or its title.
    QString shownName(const QString& fileName, bool titles) const;

    RomListPane& m_pane;
    ProgramState& m_state;
    host::Host& m_host;
    GameLines* m_lines = nullptr;
};

} // namespace vantro
