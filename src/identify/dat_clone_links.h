#pragma once

// The parent/clone links between the games of one DAT, for the two readers.

#include "identify/dat_file.h"

#include <QList>
#include <QString>

#include <vector>

namespace vantro {

/// The games of one DAT with the links they write, noted in the order read and followed once the
/// whole DAT is read, since a clone may come before its parent.
class DatCloneLinks {
public:
    /// Notes the next game: its ROMs are those of the reader's list from `firstRom` up to the
    /// first ROM of the next game noted. `cloneOf` names its parent game, `cloneOfId` gives the
    /// `id` of its parent game; either may be empty.
    void addGame(qsizetype firstRom, const QString& name, const QString& id, const QString& cloneOf,
                 const QString& cloneOfId);

    /// Sets the parent of each ROM of `roms` (see DatRom::parent) and tells whether some game
    /// got one. A game's link is its `cloneOfId` when a game of the DAT has that id, else its
    /// `cloneOf`: a name that no game of the DAT has is still the parent (the DAT may leave the
    /// parent out), an id that no game has is no link, and a game named by itself is no link.
    /// Games of one name count as one game, whose link is the first that one of them writes: so
    /// they all get the same parent, and a parent never has a parent of its own. Links are
    /// followed to the top. Where they run in a circle, the member of the circle read first counts
    /// as the top, for the members and for every game that leads to the circle, so that the answer
    /// does not depend on where one starts; the top itself gets no parent. Time linear in the
    /// games (expected, through hashes).
    bool setParents(QList<DatRom>& roms) const;

private:
    struct Game {
        QString name;
        QString id;
        QString cloneOf;
        QString cloneOfId;
        qsizetype firstRom = 0;
    };
    std::vector<Game> m_games;
    bool m_anyLink = false; ///< some game writes a link; without one there is nothing to follow
};

} // namespace vantro
