#pragma once

#include <QString>

class QWidget;

namespace vantro {

namespace host {
class FileSystem;
}

/// The folder browser of systems with POSIX calls. It lists folders through `files`
/// (FileSystem::listFolders), by the exact bytes of their names, so a folder whose name is not
/// valid UTF-8 can be chosen (see host/file_names.h). It opens at `startFolder` (relative to the
/// current folder; a missing one at its nearest existing parent), else at `lastFolder` while that
/// is a folder, else at the current folder, and offers the home folder and `startFolder` as
/// places. `showHidden` says whether hidden folders show, and takes what the user chose. Gives
/// the chosen folder, or an empty text when cancelled.
QString BrowseFolders(host::FileSystem& files, const QString& title, const QString& startFolder,
                      const QString& lastFolder, bool& showHidden, QWidget* owner);

} // namespace vantro
