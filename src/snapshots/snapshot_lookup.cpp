#include "snapshots/snapshot_lookup.h"

#include "common/runtime_error.h"
#include "common/text.h"

namespace vantro {

std::optional<QString> RomBaseName(QStringView name) {
    const int dot = InStrLast(name, u".");
    if (dot == 0)
        return std::nullopt;
    return name.left(dot - 1).toString();
}

QString SnapshotSuffix(std::int16_t number) {
    if (number <= 1)
        return {};
    return QStringLiteral("_%1").arg(number, 2, 10, QChar(u'0'));
}

std::optional<QString> SnapshotFileName(QStringView name, std::int16_t number,
                                        QStringView extension) {
    const std::optional<QString> base = RomBaseName(name);
    if (!base)
        return std::nullopt;
    QString fileName = *base + SnapshotSuffix(number);
    fileName += extension;
    return fileName;
}

std::optional<QString> EmulatorSnapshotSuffix(std::int16_t number) {
    if (number < 0 || number > 100)
        return std::nullopt;
    return QStringLiteral("-%1").arg(number <= 1 ? 0 : number - 1);
}

std::optional<QString> EmulatorSnapshotFileName(QStringView name, std::int16_t number,
                                                QStringView extension) {
    const std::optional<QString> suffix = EmulatorSnapshotSuffix(number);
    const QString base = RomBaseName(name).value_or(name.toString());
    if (!suffix || name.isEmpty())
        return std::nullopt;
    QString fileName = base + *suffix;
    fileName += extension;
    return fileName;
}

std::int16_t NextSnapshotNumber(std::int16_t current, int button) {
    int next = current;
    if (button == 1)
        next = current + 1 > 99 ? 0 : current + 1;
    else if (button == 2)
        next = current - 1 < 0 ? 0 : current - 1;
    return static_cast<std::int16_t>(next);
}

QString SnapshotFolderIndex::resolve(const QString& path) {
    const QString folder = FolderPart(path);
    const QString name = path.mid(folder.size());
    refresh(folder);
    if (m_names.contains(name))
        return path;
    // An unchanged stamp does not prove an unchanged folder: times kept to 2 seconds, or
    // cached by a network file system, can stay the same over an added file. One probe of the
    // exact name finds a file added since the listing, without listing the folder again; it
    // also comes before a listed name in other letters, as it would in a new listing.
    if (m_files.exists(path))
        return path;
    const auto found = m_byFolded.constFind(name.toCaseFolded());
    if (found == m_byFolded.cend())
        throw RuntimeError::withNumber(ErrorNumber::FileNotFound, path);
    return folder + found.value();
}

std::optional<QString> SnapshotFolderIndex::listed(const QString& path) {
    const QString folder = FolderPart(path);
    const QString name = path.mid(folder.size());
    try {
        refresh(folder);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
    if (m_names.contains(name))
        return path;
    const auto found = m_byFolded.constFind(name.toCaseFolded());
    if (found == m_byFolded.cend())
        return std::nullopt;
    return folder + found.value();
}

void SnapshotFolderIndex::refresh(const QString& folder) {
    // A path without a folder part names a file in the current folder.
    const QString listed = folder.isEmpty() ? QStringLiteral(".") : folder;
    const qint64 stamp = m_files.folderStamp(listed);
    if (stamp == -1) {
        m_valid = false;
        throw RuntimeError::withNumber(ErrorNumber::PathNotFound, listed);
    }
    if (m_valid && folder == m_folder && stamp == m_stamp)
        return;

    m_valid = false;
    const host::NameList names = m_files.listFiles(listed);
    m_names.clear();
    m_byFolded.clear();
    m_names.reserve(names.size());
    m_byFolded.reserve(names.size());
    for (const QStringView view : names) {
        const QString name = view.toString();
        m_names.insert(name);
        const QString folded = name.toCaseFolded();
        const auto existing = m_byFolded.find(folded);
        if (existing == m_byFolded.end())
            m_byFolded.insert(folded, name);
        else if (name < existing.value())
            existing.value() = name;
    }
    m_folder = folder;
    m_stamp = stamp;
    m_valid = true;
}

} // namespace vantro
