#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace vantro {

/// The size and hashes of one run of bytes.
struct HashedBytes {
    qint64 size = 0;
    quint32 crc32 = 0;
    QByteArray sha1; ///< 20 raw bytes

    friend bool operator==(const HashedBytes&, const HashedBytes&) = default;
};

/// The hashes of a ROM in both forms that DATs list: its whole bytes, and, when it starts with
/// a 16-byte iNES header, the bytes after that header.
struct RomHashes {
    HashedBytes whole;
    std::optional<HashedBytes> withoutHeader;

    friend bool operator==(const RomHashes&, const RomHashes&) = default;
};

/// Hashes a ROM's bytes in both forms. Pure; safe from any thread.
RomHashes HashRom(QByteArrayView bytes);

} // namespace vantro
