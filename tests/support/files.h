#pragma once

// Files and folders made for a test on the real disk.

#include <QByteArray>
#include <QString>

namespace vantro::testing {

/// Creates or replaces the file at the exact bytes `path` with `content`, with plain POSIX calls
/// (a forked child may call it); false when it cannot.
bool PutFile(const QByteArray& path, const QByteArray& content);

/// Creates or replaces the file at the exact bytes `path` with `content`; fails the test when
/// it cannot.
void WriteFile(const QByteArray& path, const QByteArray& content = {});

/// The same for a path as a text, whose names may carry bytes that are not UTF-8 (see
/// host::EncodeFileName).
void WriteFile(const QString& path, const QByteArray& content = {});

/// Makes `folder` and the folders above it, where missing; fails the test when it cannot.
void MakeFolder(const QString& folder);

} // namespace vantro::testing
