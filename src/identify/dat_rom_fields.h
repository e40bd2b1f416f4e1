#pragma once

// The ROM fields that both forms of DAT write the same way, for the two readers.

#include "identify/dat_file.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace vantro {

/// Sets the field `key` of `rom` from its written `value`: name, size (decimal), crc (1 to 8
/// hexadecimal digits), sha1 (40 hexadecimal digits) and status. Hex digits may be in either
/// case; an empty crc or sha1 counts as not given. Other keys are ignored. Gives the problem
/// when the value cannot be read; `rom` is then left as it was.
std::optional<QString> SetRomField(DatRom& rom, QStringView key, QStringView value);

/// The same for a key and value in UTF-8 bytes, read without making texts of them but for a
/// name or a status, which `decode` turns into text.
std::optional<QString> SetRomField(DatRom& rom, QByteArrayView key, QByteArrayView value,
                                   const std::function<QString(QByteArrayView)>& decode);

} // namespace vantro
