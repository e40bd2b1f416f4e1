#pragma once

#include "host/file_system.h"

namespace vantro::host {

/// A file system that passes every call to another one: the base of the file systems that look
/// at or change a few calls of another (count them, hold them, note what they list) and override
/// only those. A call added to FileSystem is added here, so that it is passed on by every one
/// of them. Safe from any thread as far as the inner file system is.
class ForwardingFileSystem : public FileSystem {
public:
    /// Passes every call to `inner`, which must outlive this object.
    explicit ForwardingFileSystem(FileSystem& inner) : m_inner(inner) {}

    QString currentFolder() override { return m_inner.currentFolder(); }
    void changeDrive(const QString& path) override { m_inner.changeDrive(path); }
    void changeFolder(const QString& folder) override { m_inner.changeFolder(folder); }
    NameList listFiles(const QString& folder) override { return m_inner.listFiles(folder); }
    NameList listBrokenLinks(const QString& folder) override {
        return m_inner.listBrokenLinks(folder);
    }
    NameList listFolders(const QString& folder, bool hiddenToo) override {
        return m_inner.listFolders(folder, hiddenToo);
    }
    bool exists(const QString& path) override { return m_inner.exists(path); }
    qint64 folderStamp(const QString& folder) override { return m_inner.folderStamp(folder); }
    QByteArray readFile(const QString& path) override { return m_inner.readFile(path); }
    std::optional<FileFacts> fileFacts(const QString& path) override {
        return m_inner.fileFacts(path);
    }
    FileHead readFileHead(const QString& path, qsizetype count) override {
        return m_inner.readFileHead(path, count);
    }
    void writeFile(const QString& path, const QByteArray& content) override {
        m_inner.writeFile(path, content);
    }
    void makeFolder(const QString& folder) override { m_inner.makeFolder(folder); }

protected:
    /// The file system every call is passed to.
    FileSystem& inner() const { return m_inner; }

private:
    FileSystem& m_inner;
};

} // namespace vantro::host
