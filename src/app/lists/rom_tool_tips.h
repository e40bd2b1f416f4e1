#pragma once

#include "host/file_system.h"
#include "titles/custom_captions.h"

#include <QString>

#include <functional>

namespace vantro {

class FileListBox;
class RomIdentities;
class SortedListBox;

/// Gives the tooltip of a list entry from the entry's exact text; an empty text shows none.
using ToolTipSource = std::function<QString(const QString& text)>;

/// `tip` with `line` added at its end; a tip made into markup (a text the tooltip would take for
/// markup is escaped, see ConnectRomToolTips) keeps its form.
QString AppendToolTipLine(const QString& tip, const QString& line);

/// Gives both ROM lists tooltips that tell what each ROM file says about itself (see RomFacts)
/// and, where `identities` has DATs, which game it is ("Checking…" until it is known). An archive
/// listed by `filePattern` is described by the ROM inside it. A file's first bytes are read only
/// when its tooltip is about to show. In the title view the ROM's file name comes first; the
/// title is found in `captions`. `captions`, `identities` and `filePattern` must outlive the
/// lists.
void ConnectRomToolTips(FileListBox& fileList, SortedListBox& titleList,
                        const CustomCaptions& captions, host::FileSystem& files,
                        const RomIdentities& identities, const QString& filePattern);

} // namespace vantro
