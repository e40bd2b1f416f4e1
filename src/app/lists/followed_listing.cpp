#include "app/lists/followed_listing.h"

#include "app/lists/count_panel.h"
#include "app/lists/file_list_box.h"
#include "app/lists/sorted_list_box.h"
#include "common/runtime_error.h"
#include "titles/follow_titles.h"

namespace vantro {

TitlesFollowed ShowFollowedListing(const host::NameList& names, FileListBox& files,
                                   SortedListBox* titles, CustomCaptions& captions,
                                   host::SettingsStore& store, CountPanel& count,
                                   bool titlesBehind) {
    const bool sameFiles = names == files.items();
    if (sameFiles && !titlesBehind)
        return TitlesFollowed::Yes;
    if (!sameFiles) {
        // The count first: a filter open on a list writes its own count over it as the rows
        // change, and puts this one back when it closes.
        count.setListedCount(names.size());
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
