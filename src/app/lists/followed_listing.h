#pragma once

// How the window shows a new listing of the ROM folder that the follow (FolderFollow) brought.

#include "host/name_list.h"
#include "host/settings_store.h"
#include "titles/custom_captions.h"

#include <QString>

namespace vantro {

class CountPanel;
class FileListBox;
class SortedListBox;

/// What became of the titles when a listing was shown.
enum class TitlesFollowed {
    Yes,   ///< the titles follow the listing (or there are none to follow)
    Behind ///< the store could not be read: the titles stay as they were, behind the listing
};

/// Shows a new listing of the ROM folder in the window: the count panel counts its files,
/// the file list takes the listing row by row, and when `titles` is given (the title view is in
/// use) the title table follows it (FollowCustomCaptions) and the title list loses and gains the
/// titles that left and came. The chosen entry of each list stays chosen while its ROM is
/// listed. A listing equal to what the file list shows changes nothing, unless `titlesBehind`
/// says that the titles did not follow the file list last time: they follow it now.
TitlesFollowed ShowFollowedListing(const host::NameList& names, FileListBox& files,
                                   SortedListBox* titles, CustomCaptions& captions,
                                   host::SettingsStore& store, CountPanel& count,
                                   bool titlesBehind = false);

} // namespace vantro
