#pragma once

#include "host/file_system.h"
#include "titles/custom_captions.h"

#include <QString>

#include <functional>

namespace vantro {

class FileListBox;
class SortedListBox;

/// Gives the tooltip of a list entry from the entry's exact text; an empty text shows none.
using ToolTipSource = std::function<QString(const QString& text)>;

/// Gives both ROM lists tooltips that tell what each ROM file says about itself (see RomFacts).
/// A file's first bytes are read only when its tooltip is about to show. In the title view the
/// ROM's file name comes first; the title is found in `captions`, which must outlive the lists.
void ConnectRomToolTips(FileListBox& fileList, SortedListBox& titleList,
                        const CustomCaptions& captions, host::FileSystem& files);

} // namespace vantro
