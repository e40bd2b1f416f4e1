#pragma once

#include "app/lists/list_filter_model.h"
#include "host/name_list.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace vantro {

class RomListPane;

/// One line per game in both ROM lists: the versions of a game that the DATs identify stand
/// behind one line, the version ChooseGameLines picks. What is kept answers for a ROM by its folder
/// and file name (a row counts only while the list shows the folder and the row the name they
/// showed when the lines were made, and a title by its text), so the lines follow the listing, the
/// identification, the titles and the play history as they change; the chosen ROM is always its
/// game's line, so nothing moves the user's choice. As a new listing does, new lines wait while a
/// box, dialog or menu is open. Off, the lists show every file.
class GameLines final : public QObject {
    Q_OBJECT
public:
    /// While the ROMs are being checked, the lines follow the results at most this often, in
    /// milliseconds; otherwise at once (once the event under way is over).
    static constexpr int WhileCheckingMs = 250;

    /// Groups the ROMs that `pane` lists, with the facts its model knows of them.
    explicit GameLines(RomListPane& pane, QObject* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    const QStringList& preferredRegions() const { return m_regions; }
    void setPreferredRegions(const QStringList& regions);

    /// The file names of the versions that the line of `fileName` stands for besides it, in
    /// list order; none when it stands alone or the lines are off.
    QStringList otherVersions(const QString& fileName) const;
    /// Makes the version `fileName` its game's line and chooses it. False when it is no longer
    /// listed.
    bool chooseVersion(const QString& fileName);

    /// Groups the listed ROMs again now.
    void regroup();

signals:
    /// The lines were made again.
    void regrouped();

private:
    void regroupSoon();
    /// Groups again with `pinned` (a file name) as its game's line.
    void regroupPinning(const QString& pinned);
    /// The line of the file list's row `row`; a row of its own when the row holds another name
    /// than when the lines were made.
    ListFilterModel::LineOf lineOfRow(int row) const;
    /// True while the file list shows the folder the lines were made for.
    bool madeForShownFolder() const;
    void setModelsLines(bool on);

    RomListPane& m_pane;
    bool m_on = false;
    QStringList m_regions;
    QString m_folder;                                ///< the file list's folder, as grouped
    host::NameList m_listed;                         ///< the file list's names, as grouped
    std::vector<ListFilterModel::LineOf> m_rowLines; ///< the line of each of them
    std::vector<std::vector<int>> m_groupRows;       ///< each group's rows, in list order
    QTimer m_soon;
};

} // namespace vantro
