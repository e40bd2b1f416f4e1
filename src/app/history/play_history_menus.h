#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;

namespace vantro {

class GameHistory;
class PlayHistoryUi;
class RomListPane;
struct ProgramState;
namespace host {
struct Host;
class SettingsStore;
} // namespace host

/// Keeps a choice made in the View menu in the settings store's section of the settings, at
/// once; a store that cannot be written is told on standard error (the choice still holds).
void KeepViewChoice(host::SettingsStore& store, const QString& key, const QString& value);

/// The window's play history: the history itself, what the lists show of it (PlayHistoryUi),
/// the `View` menu that shows all ROMs, the favourites or the ROMs played last, and
/// `Options → Clear Play History…`.
class PlayHistoryMenus final : public QObject {
    Q_OBJECT
public:
    enum class View { All, Favourites, RecentlyPlayed };
    /// Where the view chosen is kept, in the settings store's section of the settings.
    static inline const QString ViewKey = QStringLiteral("ListView");

    /// Adds `View` before `help` in `window`'s menu bar and the clearing to `options`.
    PlayHistoryMenus(QMainWindow& window, QMenu& options, QMenu& help, RomListPane& pane,
                     ProgramState& state, host::Host& host);
    ~PlayHistoryMenus() override;

    /// Starts reading the history off the window's thread (once the window shows); once it is
    /// read, a broken file that was moved aside is told in a box, this once.
    void openHistory();

    View view() const { return m_view; }
    /// Shows the ROMs of `view` in both lists and keeps the choice in the settings store.
    void setView(View view);
    GameHistory& history() const { return *m_history; }
    /// Writes the count panel while the list in use shows part of its files (a view, one line
    /// per game): "File Count: <shown> of <all>"; once it shows them all again, the list's own
    /// count. An open filter writes its own.
    void showCount();
    PlayHistoryUi& lists() const { return *m_ui; }

    QMenu* mnuView = nullptr;
    QAction* mnuViewAll = nullptr;
    QAction* mnuViewFavourites = nullptr;
    QAction* mnuViewRecentlyPlayed = nullptr;
    QAction* mnuOptionsClearHistory = nullptr;

private:
    void applyView();

    QMainWindow& m_window;
    RomListPane& m_pane;
    ProgramState& m_state;
    host::Host& m_host;
    GameHistory* m_history = nullptr;
    PlayHistoryUi* m_ui = nullptr;
    View m_view = View::All;
    QString m_countWritten; ///< the count this wrote last
};

} // namespace vantro
