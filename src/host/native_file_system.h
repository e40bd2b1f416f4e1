#pragma once

#include "host/file_system.h"

namespace vantro::host {

/// The operating system's folders and files. On Linux it works on the exact bytes of every
/// name (see file_names.h), so names that are not valid UTF-8 are listed and opened as they are;
/// the toolkit-only form (VANTRO_QT_ONLY_HOST) lists none of them. It keeps no state: every call is
/// safe from any thread (see FileSystem for the current folder).
class NativeFileSystem final : public FileSystem {
public:
    QString currentFolder() override;
    void changeDrive(const QString& path) override;
    void changeFolder(const QString& folder) override;
    NameList listFiles(const QString& folder) override;
    NameList listBrokenLinks(const QString& folder) override;
    NameList listFolders(const QString& folder, bool hiddenToo) override;
    bool exists(const QString& path) override;
    qint64 folderStamp(const QString& folder) override;
    QByteArray readFile(const QString& path) override;
    std::optional<FileFacts> fileFacts(const QString& path) override;
    FileHead readFileHead(const QString& path, qsizetype count) override;
    void writeFile(const QString& path, const QByteArray& content) override;
    void makeFolder(const QString& folder) override;
};

} // namespace vantro::host
