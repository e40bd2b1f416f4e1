#include "identify/archive_rom.h"

#include "host/file_names.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <clocale> // newlocale, uselocale
#include <limits>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vantro {

namespace {

using Problem = ArchiveRom::Problem;

// libarchive converts entry names through the calling thread's locale; in the "C" locale it
// cannot convert a name that is not ASCII (a 7z name comes out empty). So the thread reads in
// C.UTF-8 whatever the program's locale is, and goes back to its own locale afterwards.
class Utf8NamesOnThisThread {
public:
    Utf8NamesOnThisThread() {
        static const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
        if (utf8 != nullptr)
            m_previous = uselocale(utf8);
    }
    ~Utf8NamesOnThisThread() {
        if (m_previous != nullptr)
            uselocale(m_previous);
    }
    Utf8NamesOnThisThread(const Utf8NamesOnThisThread&) = delete;
    Utf8NamesOnThisThread& operator=(const Utf8NamesOnThisThread&) = delete;

private:
    locale_t m_previous = nullptr;
};

struct ReaderFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using Reader = std::unique_ptr<archive, ReaderFree>;

// A reader of the zip or 7z archive in `bytes`. Zip is read by its central directory only (the
// seekable reader): a zip cut short, which has none, is damaged.
Reader openReader(QByteArrayView bytes) {
    Reader reader(archive_read_new());
    archive_read_support_format_zip_seekable(reader.get());
    archive_read_support_format_7zip(reader.get());
    archive_read_open_memory(reader.get(), bytes.data(), size_t(bytes.size()));
    return reader;
}

QString errorText(archive* reader) {
    const char* message = archive_error_string(reader);
    return message != nullptr ? QString::fromUtf8(message) : QStringLiteral("unreadable");
}

// The entry's path inside the archive: its UTF-8 form, else its stored bytes as they are.
QString entryName(archive_entry* entry) {
    const char* name = archive_entry_pathname_utf8(entry);
    if (name == nullptr)
        name = archive_entry_pathname(entry);
    return name != nullptr ? host::DecodeFileName(name) : QString();
}

// An empty zip is its end record alone, which the seekable reader does not take for a zip.
bool isEmptyZip(QByteArrayView bytes) {
    return bytes.size() >= 22 && bytes.startsWith(QByteArrayView("PK\x05\x06")) && bytes[10] == 0 &&
           bytes[11] == 0;
}

struct Entry {
    int index = 0;         ///< among all entries, in the archive's order
    qint64 sizeBefore = 0; ///< the declared sizes of the regular files before it, added up
    QString name;
    std::optional<qint64> declaredSize;
    bool encrypted = false;
};

// A failure of the archive's list of entries: an encrypted list, or damage.
ArchiveRom listFailure(archive* reader) {
    ArchiveRom rom;
    // libarchive 3.6 crashes when asked before it recognised the format.
    if (archive_format(reader) != 0 && archive_read_has_encrypted_entries(reader) > 0) {
        rom.problem = Problem::Encrypted;
    } else {
        rom.problem = Problem::Damaged;
        rom.detail = errorText(reader);
    }
    return rom;
}

struct Listing {
    std::vector<Entry> files;
    bool sevenZip = false;
};

// The regular files of the archive, or the failure of its list. Listing decompresses no entry's
// data (libarchive's 7z reader only notes what a skipped entry would cost).
std::variant<Listing, ArchiveRom> listFiles(QByteArrayView bytes) {
    const Reader reader = openReader(bytes);
    Listing listing;
    std::vector<Entry>& files = listing.files;
    qint64 sizeBefore = 0;
    archive_entry* entry = nullptr;
    for (int index = 0;; ++index) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) {
            listing.sevenZip = archive_format(reader.get()) == ARCHIVE_FORMAT_7ZIP;
            return listing;
        }
        if (status < ARCHIVE_WARN) // a warning is about a name that did not convert
            return listFailure(reader.get());
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        // libarchive gives sizes as signed numbers: a negative one counts as unknown.
        const bool sized = archive_entry_size_is_set(entry) != 0 && archive_entry_size(entry) >= 0;
        const std::optional<qint64> size =
            sized ? std::optional<qint64>(archive_entry_size(entry)) : std::nullopt;
        files.push_back(
            {index, sizeBefore, entryName(entry), size, archive_entry_is_encrypted(entry) != 0});
        // Sizes past any real archive's saturate instead of overflowing.
        sizeBefore +=
            std::min(size.value_or(0), std::numeric_limits<qint64>::max() / 2 - sizeBefore);
    }
}

// Reads the data of the entry at `index`, the ROM of `rom`.
void readRom(QByteArrayView bytes, const Entry& rom, qint64 maxRomSize, ArchiveRom& result) {
    const Reader reader = openReader(bytes);
    archive_entry* entry = nullptr;
    for (int index = 0; index <= rom.index; ++index) {
        if (archive_read_next_header(reader.get(), &entry) < ARCHIVE_WARN) {
            result.problem = Problem::Damaged;
            result.detail = errorText(reader.get());
            return;
        }
    }
    // One byte more than the ROM may have shows a header that understates its size.
    QByteArray data(std::min(rom.declaredSize.value_or(64 * 1024), maxRomSize) + 1,
                    Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == data.size()) {
            if (total > maxRomSize)
                break;
            data.resize(std::min(total * 2, maxRomSize + 1));
        }
        const la_ssize_t count =
            archive_read_data(reader.get(), data.data() + total, size_t(data.size() - total));
        if (count == 0)
            break;
        if (count < 0) {
            if (archive_entry_is_encrypted(entry) != 0) {
                result.problem = Problem::Encrypted;
            } else {
                result.problem = Problem::Damaged;
                result.detail = errorText(reader.get());
            }
            return;
        }
        total += count;
    }
    if (total > maxRomSize) {
        result.problem = Problem::TooLarge;
        result.romSize = total;
        return;
    }
    data.truncate(total);
    result.bytes = data;
    result.romSize = total;
}

} // namespace

ArchiveRom ReadArchiveRom(QByteArrayView archive,
                          const std::function<bool(QStringView entryName)>& isRomName,
                          qint64 maxRomSize, qint64 maxUnpacked) {
    ArchiveRom result;
    if (isEmptyZip(archive)) {
        result.problem = Problem::NoRom;
        return result;
    }
    const Utf8NamesOnThisThread utf8Names;
    auto listed = listFiles(archive);
    if (auto* failure = std::get_if<ArchiveRom>(&listed))
        return *failure;
    const std::vector<Entry>& files = std::get<Listing>(listed).files;
    const bool sevenZip = std::get<Listing>(listed).sevenZip;

    std::vector<const Entry*> roms;
    for (const Entry& file : files)
        if (isRomName(file.name))
            roms.push_back(&file);
    if (roms.empty() && files.size() == 1)
        roms.push_back(&files.front());

    for (const Entry* rom : roms)
        result.romNames.append(rom->name);
    if (roms.empty()) {
        result.problem = Problem::NoRom;
        return result;
    }
    if (roms.size() > 1) {
        result.problem = Problem::SeveralRoms;
        return result;
    }
    const Entry& rom = *roms.front();
    if (rom.encrypted) {
        result.problem = Problem::Encrypted;
    } else if (rom.declaredSize.value_or(0) > maxRomSize) {
        result.problem = Problem::TooLarge;
        result.romSize = *rom.declaredSize;
    } else if (const qint64 cost =
                   (sevenZip ? rom.sizeBefore : 0) + rom.declaredSize.value_or(maxRomSize);
               cost > maxUnpacked) {
        result.problem = Problem::TooCostly;
        result.romSize = rom.declaredSize.value_or(0);
    } else {
        readRom(archive, rom, maxRomSize, result);
    }
    return result;
}

} // namespace vantro
