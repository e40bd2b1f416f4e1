#pragma once

// Zip and 7z archives made in memory with libarchive's writer, so that tests need no archive
// files of their own.

#include <QByteArray>

#include <vector>

namespace vantro::testing {

/// One entry of an archive to make: a folder when its name ends in "/".
struct ArchiveFile {
    QByteArray name; ///< UTF-8
    QByteArray content;
};

enum class ArchiveFormat { Zip, SevenZip };

/// An archive of `files`, in this order. `options` go to archive_write_set_options (for example
/// "zip:compression=store" or "zip:encryption=zipcrypt"); a `passphrase` encrypts. Fails the
/// test when libarchive refuses.
QByteArray MakeArchive(ArchiveFormat format, const std::vector<ArchiveFile>& files,
                       const char* options = nullptr, const char* passphrase = nullptr);

/// Where `part` first occurs in `bytes`; fails the test when it does not.
qsizetype FindBytes(const QByteArray& bytes, QByteArrayView part);

} // namespace vantro::testing
