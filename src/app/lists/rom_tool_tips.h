#pragma once

#include "host/file_system.h"
#include "titles/custom_captions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vantro {

class FileListBox;
class GameHistory;
class RomFacts;
class RomIdentities;
class SortedListBox;

/// The tooltips of both ROM lists, made here and nowhere else, line by line in this order: in
/// the title view the ROM's file name; which game it is, where there are DATs ("Checking…" until
/// it is known); what the ROM file says about itself (see RomFacts; an archive listed by the
/// pattern is described by the ROM inside it); its play ("Played 3 times, …", where a history is
/// kept); and the other versions its line stands for. A file's first bytes are read only when its
/// tooltip is about to show. A text the tooltip would take for markup shows as written.
class RomToolTips {
public:
    /// Gives `fileList` and `titleList` their tooltips. `identities`, `captions`, `filePattern`
    /// and `history` (none: no play line) must outlive the lists.
    RomToolTips(FileListBox& fileList, SortedListBox& titleList, host::FileSystem& files,
                const RomIdentities& identities, const QString& filePattern, GameHistory* history);

    /// The other versions that the line of the ROM `fileName` stands for, as the view in use
    /// names them (`titleView`); none when it stands alone.
    using OtherVersions = std::function<QStringList(const QString& fileName, bool titleView)>;
    void setOtherVersions(OtherVersions otherVersions) {
        m_otherVersions = std::move(otherVersions);
    }

    /// The tooltip of the file list's row `row`.
    QString ofFile(int row) const;
    /// The tooltip of the title list's row `row`.
    QString ofTitle(int row) const;

private:
    /// Every line after the title view's file name, of the ROM `fileName` (the file list's row
    /// `romRow`, or -1 when it does not list it).
    QString describe(const QString& fileName, int romRow, bool titleView) const;

    FileListBox& m_fileList;
    SortedListBox& m_titleList;
    host::FileSystem& m_files;
    const RomIdentities& m_identities;
    const QString& m_filePattern;
    GameHistory* m_history;
    std::shared_ptr<RomFacts> m_facts; ///< one cache of the files' first bytes for both views
    OtherVersions m_otherVersions;
};

} // namespace vantro
