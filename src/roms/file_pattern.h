#pragma once

#include "host/file_system.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vantro {

/// A list of ";"-separated wildcards ("*.nes;*.fam"), matched ignoring letter case:
/// "*" stands for any run of characters, "?" for one character.
class FilePattern {
public:
    explicit FilePattern(const QString& patterns);

    /// True when `name` matches one of the wildcards.
    bool matches(QStringView name) const;

    /// True when `foldedName`, already passed through QString::toCaseFolded(), matches one of
    /// the wildcards; saves folding the same name twice.
    bool matchesFolded(QStringView foldedName) const;

    bool operator==(const FilePattern&) const = default;

private:
    std::vector<QString> m_wildcards; // case-folded
};

/// The names of the files in `folder` that match `pattern`, in name order ignoring letter case
/// (names equal but for case in their exact order). Errors as FileSystem::listFiles.
host::NameList ListMatchingFiles(host::FileSystem& files, const QString& folder,
                                 const FilePattern& pattern);

/// True when `a` comes before `b` in the order of ListMatchingFiles.
bool ListedBefore(QStringView a, QStringView b);

/// Appends `name` passed through QString::toCaseFolded() to `text`.
void AppendCaseFolded(QString& text, QStringView name);

} // namespace vantro
