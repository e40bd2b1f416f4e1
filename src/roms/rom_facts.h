#pragma once

#include "host/file_system.h"

#include <QHash>
#include <QString>

namespace vantro {

/// What ROM files say about themselves, for their tooltips. The first bytes of a file are read
/// when it is first described and kept while the file's size and modification time stay the
/// same, so describing it again costs one look at its facts.
class RomFacts {
public:
    explicit RomFacts(host::FileSystem& files) : m_files(files) {}

    /// The description of the file at `path` (see DescribeRomFile); a missing file, one that is
    /// not a regular file or one that cannot be read says so.
    QString describe(const QString& path);

private:
    struct Entry {
        host::FileFacts facts;
        QByteArray head;
    };
    /// Files kept at most; beyond it the cache starts again.
    static constexpr qsizetype MaxEntries = 20000;

    host::FileSystem& m_files;
    QHash<QString, Entry> m_entries;
};

} // namespace vantro
