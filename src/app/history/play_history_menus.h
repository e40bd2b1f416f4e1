#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace vantro {

class GameHistory;
class PlayHistoryUi;
class RomListPane;
struct ProgramState;
namespace host {
struct Host;
} // namespace host

/// The play history in the window: what the lists do with it (PlayHistoryUi), the `View` menu's
/// entries that show all ROMs, the favourites or the ROMs played last, and
/// `Options → Clear Play History…`. The history itself is the program's (ProgramState).
class PlayHistoryMenus final : public QObject {
    Q_OBJECT
public:
    enum class View { All, Favourites, RecentlyPlayed };
    /// Where the view chosen is kept, in the settings store's section of the settings.
    static inline const QString ViewKey = QStringLiteral("ListView");

    /// Adds the views to the View menu `view`, and the clearing to `options` before
    /// `optionsBefore`.
    PlayHistoryMenus(QMenu& view, QMenu& options, QAction& optionsBefore, RomListPane& pane,
                     ProgramState& state, host::Host& host);
    ~PlayHistoryMenus() override;

    /// Starts reading the history off the window's thread (once the window shows); once it is
    /// read, a broken file that was moved aside is told in a box, this once.
    void openHistory();

    View view() const { return m_view; }
    /// Shows the ROMs of `view` in both lists and keeps the choice in the settings store.
    void setView(View view);
    GameHistory& history() const { return m_history; }
    PlayHistoryUi& lists() const { return *m_ui; }

    QMenu* mnuView = nullptr;
    QAction* mnuViewAll = nullptr;
    QAction* mnuViewFavourites = nullptr;
    QAction* mnuViewRecentlyPlayed = nullptr;
    QAction* mnuOptionsClearHistory = nullptr;

private:
    void applyView();

    RomListPane& m_pane;
    host::Host& m_host;
    GameHistory& m_history;
    PlayHistoryUi* m_ui = nullptr;
    View m_view = View::All;
};

} // namespace vantro
