#pragma once

#include "host/dialogs.h"
#include "host/native_file_system.h"

namespace vantro {

/// The boxes of the window toolkit, owned by the open dialog, else by the main window.
class NativeDialogs final : public host::Dialogs {
public:
    /// Boxes whose folder browser reads the folders through the operating system's file system.
    NativeDialogs();
    /// Boxes whose folder browser reads the folders through `files`, which outlives them.
    explicit NativeDialogs(host::FileSystem& files);
    NativeDialogs(const NativeDialogs&) = delete;
    NativeDialogs& operator=(const NativeDialogs&) = delete;

    int messageBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    /// Opens at `startFolder` (relative to the current folder; a missing one at its nearest
    /// existing parent), else at the folder chosen last, else at the current folder, and offers
    /// the home folder and `startFolder` as places. The path it gives carries names that are not
    /// valid UTF-8 losslessly (see host/file_names.h).
    std::optional<QString> browseForFolder(const QString& title,
                                           const QString& startFolder) override;

private:
    host::NativeFileSystem m_ownFiles; ///< read through when no file system was given
    host::FileSystem& m_files;         ///< what the folder browser reads the folders through
    QString m_lastFolder;              ///< the folder chosen last, empty before the first choice
    bool m_showHidden = false; ///< whether the browser shows hidden folders, kept for the run
};

} // namespace vantro
