#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

namespace vantro {

/// The size and hashes of one run of bytes.
struct HashedBytes {
    qint64 size = 0;
    quint32 crc32 = 0;
    QByteArray sha1; ///< 20 raw bytes; empty when it was not worth computing (see HashRom)

    friend bool operator==(const HashedBytes&, const HashedBytes&) = default;
};

/// The hashes of a ROM in both forms that DATs list: its whole bytes, and, when it starts with
/// a 16-byte iNES header, the bytes after that header.
struct RomHashes {
    HashedBytes whole;
    std::optional<HashedBytes> withoutHeader;

    friend bool operator==(const RomHashes&, const RomHashes&) = default;
};

/// Whether the whole bytes of a ROM with a header are worth a SHA-1, told from their size and
/// CRC32: only when a DAT lists an entry with both can the SHA-1 match one.
using WantsWholeSha1 = std::function<bool(qint64 size, quint32 crc32)>;

/// Hashes a ROM's bytes in both forms, reading them once for the CRC32s. The SHA-1 of the ROM's
/// identity (its bytes without the header, or its whole bytes when it has none) is always
/// computed; the SHA-1 of the whole bytes of a ROM with a header only when `wantsWholeSha1`
/// says so, or always when it is empty. Pure; safe from any thread.
RomHashes HashRom(QByteArrayView bytes, const WantsWholeSha1& wantsWholeSha1 = {});

/// The CRC-32 of `bytes`, continuing `crc` (that of the bytes before them).
quint32 Crc32Of(QByteArrayView bytes, quint32 crc = 0);

} // namespace vantro
