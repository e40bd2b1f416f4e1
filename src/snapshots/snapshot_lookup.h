#pragma once

#include "host/file_system.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace vantro {

/// The picture formats tried for a snapshot, in order.
inline constexpr std::array<QStringView, 4> SnapshotExtensions{u".bmp", u".gif", u".jpg", u".png"};

/// A ROM file name without its last "." and what follows it ("Super.Game" for
/// "Super.Game.nes"); nothing when the name holds no ".".
std::optional<QString> RomBaseName(QStringView name);

/// The suffix of snapshot number `number`: empty for 1 and below, otherwise "_" and the number
/// with at least two digits ("_02", "_10", "_100").
QString SnapshotSuffix(std::int16_t number);

/// The snapshot file name (no folder) for ROM file `name`, picture `number` and `extension`:
/// base + suffix + extension; nothing when the name holds no ".".
std::optional<QString> SnapshotFileName(QStringView name, std::int16_t number,
                                        QStringView extension);

/// The suffix the emulator gives its own snapshot that stands for picture `number`: "-0" for 0
/// and 1, "-" and number - 1 for 2 to 100 ("-1", "-99"); nothing for other numbers.
std::optional<QString> EmulatorSnapshotSuffix(std::int16_t number);

/// The emulator's own snapshot file name (no folder) for ROM file `name`, picture `number` and
/// `extension`: the name without its extension (the whole name when it holds no ".") +
/// EmulatorSnapshotSuffix + extension; nothing for a number without suffix or an empty name.
std::optional<QString> EmulatorSnapshotFileName(QStringView name, std::int16_t number,
                                                QStringView extension);

/// The snapshot counter after a mouse button is released over the picture: the left button (1)
/// steps up and wraps to 0 after 99, the right button (2) steps down and stops at 0, any other
/// button leaves it.
std::int16_t NextSnapshotNumber(std::int16_t current, int button);

/// Finds snapshot files by name in a folder whose listing is read once and kept in memory.
/// The folder is read again when another folder is asked for or when its stamp changes, so a
/// lookup costs one stamp query, whatever the size of the folder, and one query of the exact
/// name when the listing does not hold it: a file added since the listing is found by its
/// exact name even when the folder's stamp did not change (coarse or cached folder times).
/// One added in other letters than those asked for is found once the stamp changes.
class SnapshotFolderIndex {
public:
    /// An index that reads folders through `files`.
    explicit SnapshotFolderIndex(host::FileSystem& files) : m_files(files) {}

    /// The path of the file `path` names: `path` itself when the listing holds that exact name
    /// or the file exists now, else the folder part of `path` joined with the listed file whose
    /// name equals it ignoring letter case (case folded; of several, the first in code-unit
    /// order). Throws error 76 when the folder does
    /// not exist, 53 when it holds no such file, and the listing's error when it cannot be read.
    QString resolve(const QString& path);

    /// The path of the file `path` names as the listing holds it (exactly, else ignoring letter
    /// case as resolve does); nothing when the listing does not hold it or the folder cannot be
    /// listed. Probes no file beyond the folder's stamp.
    std::optional<QString> listed(const QString& path);

    /// Lists the folder again on the next lookup, whatever its stamp says.
    void relist() { m_valid = false; }

private:
    void refresh(const QString& folder);

    host::FileSystem& m_files;
    bool m_valid = false;
    QString m_folder;
    qint64 m_stamp = -1;
    QSet<QString> m_names;              // exact names
    QHash<QString, QString> m_byFolded; // case-folded name -> listed name
};

} // namespace vantro
