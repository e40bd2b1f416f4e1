#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

namespace vantro {

/// The separator of folders in a path on this platform.
#ifdef Q_OS_WIN
inline const QString PathSeparator = QStringLiteral("\\");
#else
inline const QString PathSeparator = QStringLiteral("/");
#endif

/// 1-based position of the last occurrence of `find` in `text`, or 0 when there is none.
int InStrLast(QStringView text, QStringView find);

/// The text before the first NUL character, or the whole text when it holds none.
QString StripNull(const QString& text);

/// `text` with spaces (only spaces) removed from both ends.
QString TrimSpaces(QStringView text);

/// `folder` with the path separator appended when its last character is not one.
QString WithFinalSeparator(const QString& folder);

/// The part of `path` after its last separator (all of it when it holds none).
QString FileNamePart(const QString& path);

/// The part of `path` up to and including its last separator (empty when it holds none).
QString FolderPart(const QString& path);

/// Reads a decimal 16-bit integer: optional spaces and sign, then digits.
/// Throws error 6 (Overflow) when out of range, error 13 (Type mismatch) otherwise.
std::int16_t ParseInt16(QStringView text);

/// Reads a decimal 32-bit integer with the rules of ParseInt16.
std::int32_t ParseInt32(QStringView text);

/// Reads a flag: "True" or "False" in any letter case, or a decimal number (non-zero is true).
bool ParseFlag(QStringView text);

/// A flag as the program writes it: "True" or "False".
QString FlagText(bool flag);

} // namespace vantro
