#pragma once

#include "common/runtime_error.h"
#include "host/host.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

namespace vantro {

/// One row of the title table: a listed ROM file and the title it is shown under.
struct CaptionEntry {
    QString Caption;  ///< the title shown in the title list
    QString FileName; ///< the ROM's file name as listed, without folder; empty: the entry is free
};

/// The fixed number of entries in the title table.
inline constexpr int CaptionTableSize = 1000;

/// The title table. After a load the used entries are exactly 0..n-1, every later one is free.
using CustomCaptions = std::array<CaptionEntry, CaptionTableSize>;

/// The settings store's section that keeps each file's title under the file's exact name.
inline const QString CustomCaptionsSection = QStringLiteral("CustomCaptions");

/// Index of the first of all entries whose FileName (`Method` "filename") or Caption (`Method`
/// "title") equals `Text` ignoring letter case; `Method` itself is matched ignoring case.
/// An empty `Text` finds the first free entry. Gives -1 when nothing matches or the method is
/// neither word.
int CustomCaptions_SearchIndex(const CustomCaptions& captions, QStringView Method,
                               QStringView Text);

/// Index of the used entry whose FileName is exactly `fileName` (letter case counts: on Linux
/// another case names another file), or -1.
int IndexOfFileName(const CustomCaptions& captions, const QString& fileName);

/// The entries CustomCaptions_SearchIndex(captions, u"title", title) gives, found through one
/// table made once from `captions` instead of a pass over the whole table for each title: for a
/// list that shows many titles at once. Valid while the table stays as it was.
class TitleIndex {
public:
    explicit TitleIndex(const CustomCaptions& captions);
    /// The first entry whose title equals `title` ignoring letter case, or -1.
    int entryOf(QStringView title) const;

private:
    QHash<QString, int> m_firstByLowerCased;
};

/// Empties the table, then fills entry i with item i of `fileListItems` and its title from the
/// store (the file name itself when none is stored). More items than the table holds give the
/// "File Count Exceeds Max" information box, and only the first CaptionTableSize are loaded.
/// Store errors pass to the caller.
void LoadCustomCaptions(CustomCaptions& captions, const QStringList& fileListItems,
                        host::Host& host);

/// Makes titles that are equal ignoring letter case distinct by appending " (2)", " (3)", ...
/// to the later ones, over the entries before the first empty Caption. Later passes compare
/// against titles already numbered by earlier ones. A number that would give the title of an
/// entry at or before the one being compared is skipped for the next free one, so that
/// afterwards no two of these titles are equal ignoring letter case.
void CustomCaptions_TagDuplicates(CustomCaptions& captions);

/// The number of used entries: the index of the first free entry, or CaptionTableSize.
int UsedCount(const CustomCaptions& captions);

/// The titles of the used entries in table order: what the title list shows (it sorts them).
QStringList TitleListItems(const CustomCaptions& captions);

/// True when `title` equals, ignoring letter case, the Caption of a used entry; such a title
/// may not be given to any entry.
bool CaptionExists(const CustomCaptions& captions, QStringView title);

/// Writes the title of every used entry to the store under its file name, without committing.
void WriteCustomCaptions(const CustomCaptions& captions, host::SettingsStore& store);

/// Writes the title of every used entry to the store under its file name and commits once.
/// A store that cannot be written gives one warning box naming it and the reason; nothing is
/// thrown.
void SaveCustomCaptions(const CustomCaptions& captions, host::Host& host);

/// The warning box for titles that could not be written to the store (style 48, title AppTitle),
/// naming the store's location and the reason.
void WarnTitlesNotSaved(host::Host& host, const RuntimeError& error);

} // namespace vantro
