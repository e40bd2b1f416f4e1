#include "app/lists/followed_listing.h"

#include "app/lists/file_list_box.h"
#include "app/lists/sorted_list_box.h"
#include "common/runtime_error.h"
#include "titles/follow_titles.h"

#include <QLabel>

namespace vantro {

QString FileCountText(qsizetype fileCount, bool titleView) {
    if (titleView && fileCount > CaptionTableSize)
        return QStringLiteral("File Count: %1 of %2").arg(CaptionTableSize).arg(fileCount);
    return QStringLiteral("File Count: ") + QString::number(fileCount);
}

TitlesFollowed ShowFollowedListing(const host::NameList& names, FileListBox& files,
                                   SortedListBox* titles, CustomCaptions& captions,
                                   host::SettingsStore& store, QLabel& countPanel,
                                   bool titlesBehind) {
    const bool sameFiles = names == files.items();
    if (sameFiles && !titlesBehind)
        return TitlesFollowed::Yes;
    if (!sameFiles) {
        // The count first: a filter open on a list writes its own count over it as the rows
        // change, and puts this one back when it closes.
        countPanel.setText(FileCountText(names.size(), titles != nullptr));
        files.followListing(names);
    }
    if (titles == nullptr)
        return TitlesFollowed::Yes;
    TitleChanges changes;
    try {
        changes = FollowCustomCaptions(captions, names.toStringList(), store);
    } catch (const RuntimeError&) {
        return TitlesFollowed::Behind; // a store that cannot be read now: the titles stay
    }
    for (const QString& title : changes.removed)
        titles->removeItem(titles->rowOf(title));
    for (const QString& title : changes.added)
        titles->addItem(title);
    return TitlesFollowed::Yes;
}

} // namespace vantro
