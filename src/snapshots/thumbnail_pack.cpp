/*
 * Builds what is needed to find a ROM's thumbnail pack pictures, and reads a PNG's size from its
 * first bytes. PackRoots gives the roots, PackSystems the system folders and PackNames or
 * PackNamesOf the candidate names. A PackQuery carries all three to FindPackPicture, which joins
 * them into paths. The roots must end in "/", as PackRoots makes them, because FindPackPicture
 * appends the system name directly.
 */
#include "snapshots/thumbnail_pack.h"

#include "snapshots/snapshot_lookup.h"

#include <QtEndian>

namespace vantro {

// Logo breaks out to the return after the switch, so every path of the function returns a folder.
QString PackKindFolder(PackKind kind) {
    switch (kind) {
    case PackKind::Snap:
        return QStringLiteral("Named_Snaps");
    case PackKind::Title:
        return QStringLiteral("Named_Titles");
    case PackKind::BoxArt:
        return QStringLiteral("Named_Boxarts");
    case PackKind::Logo:
        break;
    }
    return QStringLiteral("Named_Logos");
}

QString PackKindText(PackKind kind) {
    switch (kind) {
    case PackKind::Snap:
        return QStringLiteral("In-game snap");
    case PackKind::Title:
        return QStringLiteral("Title screen");
    case PackKind::BoxArt:
        return QStringLiteral("Box art");
    case PackKind::Logo:
        break;
    }
    return QStringLiteral("Logo");
}

// Each listed character is swapped one for one, so the length stays: "Tom & Jerry: Go" becomes
// "Tom _ Jerry_ Go".
QString PackFileName(QStringView name) {
    QString fitted = name.toString();
    for (QChar& c : fitted) {
        if (QStringView(u"&*/:`\"<>?\\|").contains(c))
            c = u'_';
    }
    return fitted;
}

// Duplicates are judged on fitted names, so "A:B" and "A/B" both become "A_B" and are kept once;
// empty game or parent arguments are dropped.
QStringList PackNames(const QString& game, const QString& romFileName, const QString& parent) {
    QStringList names;
    const auto add = [&](const QString& name) {
        const QString fitted = PackFileName(name);
        if (!fitted.isEmpty() && !names.contains(fitted))
            names.append(fitted);
    };
    add(game);
    // When RomBaseName gives nothing, the file name is tried as it stands.
    add(RomBaseName(romFileName).value_or(romFileName));
    add(parent);
    add(CutGameName(game)); // the whole name when it has no " (": then already there
    return names;
}

QStringList PackNamesOf(const Identification* identification, const QString& romFileName) {
    using Verdict = Identification::Verdict;
    // With no identification, or a ROM not in the DAT, only the ROM's file name is a candidate.
    if (identification == nullptr || identification->verdict == Verdict::NotInDat)
        return PackNames(QString(), romFileName);
    // Only a verified ROM passes its group as parent; a ROM the entry merely names adds its game
    // alone.
    return PackNames(identification->game, romFileName,
                     identification->verdict == Verdict::Verified ? identification->group
                                                                  : QString());
}

QStringList PackSystems(const QString& system, const QStringList& loaded) {
    if (!system.isEmpty())
        return {system};
    QStringList systems;
    for (const QString& name : loaded) {
        if (!name.isEmpty() && !systems.contains(name))
            systems.append(name);
    }
    // Never empty, so FindPackPicture always has a system to try.
    if (systems.isEmpty())
        systems.append(DefaultPackSystem);
    return systems;
}

std::optional<QString> FindPackPicture(host::FileSystem& files, const PackQuery& query,
                                       PackKind kind) {
    // Built once, since the kind is the same for every root and system.
    const QString kindFolder = PackKindFolder(kind) + u'/';
    for (const QString& root : query.roots) {
        for (const QString& system : query.systems) {
            // A system name is a folder name: one holding "/" or naming "." or ".." is none.
            if (system.contains(u'/') || system == u"." || system == u"..")
                continue;
            const QString folder = root + system + u'/' + kindFolder;
            const std::optional<host::FileFacts> folderFacts = files.fileFacts(folder);
            // One probe per system folder: a missing folder, or a path that is a regular file,
            // skips all its names.
            if (!folderFacts || folderFacts->regular)
                continue;
            for (const QString& name : query.names) {
                // Names are tried in PackNames order; a directory with the picture's name is
                // passed over.
                const QString path = folder + name + QStringLiteral(".png");
                const std::optional<host::FileFacts> facts = files.fileFacts(path);
                if (facts && facts->regular)
                    return path;
            }
        }
    }
    return std::nullopt;
}

std::optional<QSize> PngSize(QByteArrayView head) {
    static constexpr char Start[] = "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR";
    // The literal's terminating null is dropped; the nulls inside it count, since sizeof includes
    // them.
    const QByteArrayView start(Start, sizeof(Start) - 1);
    if (head.size() < PngHeadSize || head.first(start.size()) != start)
        return std::nullopt;
    // Width and height sit at bytes 16 and 20, big-endian; the bytes 00 00 01 00 give 256.
    const auto number = [&](qsizetype at) { return qFromBigEndian<quint32>(head.data() + at); };
    const quint32 width = number(16);
    const quint32 height = number(20);
    // PNG allows at most 2^31 - 1 a side.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return std::nullopt;
    // The bound checked above keeps both values positive as int.
    return QSize(int(width), int(height));
}

QStringList PackRoots(const QString& userRoot, const QString& snapshotFolder,
                      const QStringList& otherRoots) {
    QStringList roots;
    const auto add = [&](const QString& root) {
        if (root.isEmpty())
            return;
        // The "/" is added only when missing, so "a" and "a/" count as one root.
        const QString withSeparator = root.endsWith(u'/') ? root : root + u'/';
        if (!roots.contains(withSeparator))
            roots.append(withSeparator);
    };
    add(userRoot);
    add(snapshotFolder);
    for (const QString& root : otherRoots)
        add(root);
    return roots;
}

} // namespace vantro
