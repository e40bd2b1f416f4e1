#pragma once

#include "host/settings_store.h"
#include "titles/custom_captions.h"

#include <QStringList>

namespace vantro {

/// What the title list must lose and gain after FollowCustomCaptions.
struct TitleChanges {
    QStringList removed; ///< titles of the ROMs that left the table
    QStringList added;   ///< titles of the ROMs that came into it
};

/// Brings the title table up to date with a new listing of the ROM folder, as the folder
/// changes under a running window. A ROM that stays keeps its title exactly, whatever it is (one
/// the user edited this run, or one numbered before). A new ROM gets the title a reload of the
/// table would give it: its title from the store, or its file name, numbered as
/// CustomCaptions_TagDuplicates numbers it; when that title equals (ignoring letter case) one a
/// staying ROM keeps, the new ROM is numbered instead, with the first free " (n)" from 2 on. The
/// used entries stay 0..n-1 in listing order; a listing longer than the table fills it, without
/// a box. Store errors pass to the caller.
TitleChanges FollowCustomCaptions(CustomCaptions& captions, const QStringList& fileListItems,
                                  host::SettingsStore& store);

} // namespace vantro
