#pragma once

#include "history/play_history.h"
#include "host/name_list.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>

#include <functional>
#include <optional>

namespace vantro {

class GameHistory;
class RomIdentities;

/// The model role that holds true for a ROM with the favourite mark.
inline constexpr int FavouriteRole = Qt::UserRole + 1;
/// The model role that holds a ROM's exact file name (Qt::DisplayRole holds it as shown).
inline constexpr int FileNameRole = Qt::UserRole + 2;

/// What the window knows of one listed ROM besides its name, found when the facts come (a
/// listing, a batch of identification results, a change of the play history), never when a row
/// is painted.
struct RomRowFacts {
    /// The SHA-1 by which the play history knows the ROM (that of its bytes without a header);
    /// empty while the identification has not read it.
    QByteArray sha1;
    /// Its play record, found by that SHA-1, else by its path.
    std::optional<PlayRecord> record;
};

/// The SHA-1 by which the play history knows the ROM a scan read (RomRowFacts::sha1).
struct RomScan;
QByteArray PlaySha1Of(const RomScan& scan);

/// The ROMs of the folder shown: one row per listed file, in the order of ListMatchingFiles, with
/// every fact the window shows of it. Both ROM lists show it (the title view through its titles);
/// the favourite mark, the views, the tooltips and the play history read its facts by row or by
/// file name. The facts are kept only for the ROMs that have any, so a large folder without DATs
/// or history costs nothing more than its names.
class RomListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setNames(host::NameList names);
    /// Turns the names into `names` (both in the order of ListMatchingFiles) by taking out and
    /// putting in only the rows that changed, so that views keep their choice and place. False,
    /// changing nothing, when the names changed in too many places to be worth it.
    bool stepTo(const host::NameList& names);
    const host::NameList& names() const { return m_names; }
    /// The row of the ROM named exactly `fileName`, or -1 (a search of the ordered names).
    int rowOf(QStringView fileName) const;

    /// Where the facts come from: the identification's results (answering only for `folder()`)
    /// and the play history; either may be missing.
    struct Sources {
        const RomIdentities* identities = nullptr;
        const GameHistory* history = nullptr;
        std::function<QString()> folder; ///< the folder the names are of
    };
    void setSources(Sources sources);
    /// Finds every row's facts again from the sources, and tells the views which rows' facts
    /// changed.
    void refreshFacts();
    /// The facts of `row`; nothing known for a row that has none.
    const RomRowFacts& factsAt(int row) const;
    bool isFavourite(int row) const;

    /// Makes a row's tooltip; none when not set. Asked only when a tooltip is about to show.
    std::function<QString(int row)> toolTip;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    /// The facts of some rows changed (the views' rules may keep other rows now).
    void factsChanged();

private:
    /// Moves the facts of the rows from `row` on by `change` rows: rows put in (a positive
    /// change) or taken out (a negative one, whose facts go).
    void moveFacts(int row, int change);
    /// Every row's facts, from the sources.
    QHash<int, RomRowFacts> findFacts() const;

    host::NameList m_names;
    Sources m_sources;
    QHash<int, RomRowFacts> m_facts; ///< by row, only rows with facts
};

/// What the lists' models give for FavouriteRole and Qt::AccessibleDescriptionRole (the mark's
/// word for screen readers, "Favourite") of a ROM that is (`favourite`) or is not a favourite;
/// nothing for any other role.
QVariant FavouriteMarkData(bool favourite, int role);

} // namespace vantro
