/*
 * Builds Zip or 7z archives in memory with libarchive's writer, one entry per ArchiveFile in
 * order, a trailing "/" making an entry a folder. The output goes into a buffer sized in advance
 * and is trimmed to the bytes written. Every libarchive call that can refuse is checked with a
 * non-fatal expectation, so a refusal fails the test and the function still returns. FindBytes
 * returns where a byte sequence occurs in such bytes.
 */
#include "support/test_archives.h"

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <clocale> // newlocale, uselocale

namespace vantro::testing {

QByteArray MakeArchive(ArchiveFormat format, const std::vector<ArchiveFile>& files,
                       const char* options, const char* passphrase) {
    // libarchive converts names through the thread's locale: UTF-8 whatever the test's locale.
    static const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    // uselocale changes only the calling thread's locale and returns the earlier one, which is put
    // back after the writer is freed.
    const locale_t previous = uselocale(utf8);
    archive* writer = archive_write_new();
    if (format == ArchiveFormat::Zip)
        archive_write_set_format_zip(writer);
    else
        archive_write_set_format_7zip(writer);
    if (options != nullptr)
        EXPECT_EQ(archive_write_set_options(writer, options), ARCHIVE_OK)
            << archive_error_string(writer);
    if (passphrase != nullptr)
        EXPECT_EQ(archive_write_set_passphrase(writer, passphrase), ARCHIVE_OK);

    // archive_write_open_memory writes into a fixed buffer, so it must be big enough beforehand:
    // twice each content plus its name and 512 bytes, plus 4096 overall. Two 100-byte files named
    // "a.nes" give 4096 + 2 × (200 + 5 + 512) = 5530.
    qsizetype room = 4096;
    for (const ArchiveFile& file : files)
        room += 2 * file.content.size() + file.name.size() + 512;
    QByteArray bytes(room, '\0');
    // libarchive sets `used` to the number of bytes written so far, which is only final after the
    // close.
    size_t used = 0;
    EXPECT_EQ(archive_write_open_memory(writer, bytes.data(), size_t(bytes.size()), &used),
              ARCHIVE_OK);
    for (const ArchiveFile& file : files) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, file.name.constData());
        // A folder entry gets directory type and 0755 permissions, and no data is written for it.
        const bool folder = file.name.endsWith('/');
        archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, folder ? 0755 : 0644);
        archive_entry_set_size(entry, file.content.size());
        EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << archive_error_string(writer);
        if (!folder)
            EXPECT_EQ(archive_write_data(writer, file.content.data(), size_t(file.content.size())),
                      file.content.size())
                << archive_error_string(writer);
        archive_entry_free(entry);
    }
    // Closing writes the archive's closing records into the buffer; before it the archive is
    // incomplete.
    EXPECT_EQ(archive_write_close(writer), ARCHIVE_OK) << archive_error_string(writer);
    archive_write_free(writer);
    uselocale(previous);
    // Drops the unused zero bytes left after the archive.
    bytes.truncate(qsizetype(used));
    return bytes;
}

qsizetype FindBytes(const QByteArray& bytes, QByteArrayView part) {
    const qsizetype at = bytes.indexOf(part);
    // The part is printed in hex because it may hold bytes that are not printable; on a miss -1 is
    // still returned.
    EXPECT_GE(at, 0) << "not found: " << part.toByteArray().toHex().constData();
    return at;
}

} // namespace vantro::testing
