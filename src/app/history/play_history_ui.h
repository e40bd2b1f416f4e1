#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace vantro {

class GameHistory;
class RomListPane;
namespace host {
struct Host;
}

/// What both ROM lists do with the play history: the favourite mark drawn after the text (the
/// lists' model says which ROMs carry it), `Favourite` (a tick, Ctrl+D) and `Forget Play History`
/// in the lists' menus, and clearing the whole history. A ROM is named by its full path and, once
/// the identification has read it, its headerless SHA-1, both as the lists' model knows them.
class PlayHistoryUi final : public QObject {
    Q_OBJECT
public:
    PlayHistoryUi(RomListPane& pane, host::Host& host, GameHistory& history);

    /// Marks the chosen ROM a favourite, or unmarks it.
    void toggleFavourite();
    /// Forgets the chosen ROM's play history, once the user agreed.
    void forgetChosen();
    /// Forgets the whole play history, once the user agreed.
    void clearAll();

    /// The ROM `fileName` of the folder shown, as the history knows it.
    struct Rom {
        QString fullPath;
        QByteArray sha1; ///< empty while not known
    };
    Rom romOf(const QString& fileName) const;

private:
    void connectMarks();
    void connectMenus();

    RomListPane& m_pane;
    host::Host& m_host;
    GameHistory& m_history;
};

} // namespace vantro
