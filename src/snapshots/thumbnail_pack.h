#pragma once

#include "host/file_system.h"
#include "identify/dat_index.h"

#include <QByteArrayView>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace vantro {

/// The kinds of picture a thumbnail pack holds, in the order the picture box shows them.
enum class PackKind : std::uint8_t { Snap, Title, BoxArt, Logo };
inline constexpr std::array<PackKind, 4> PackKinds{PackKind::Snap, PackKind::Title,
                                                   PackKind::BoxArt, PackKind::Logo};

/// The folder of a system folder that holds pictures of `kind` ("Named_Snaps", ...).
QString PackKindFolder(PackKind kind);
/// What a picture of `kind` is, as the user reads it ("In-game snap", "Box art", ...).
QString PackKindText(PackKind kind);

/// The system folder used when no DAT is loaded.
inline const QString DefaultPackSystem = QStringLiteral("Nintendo - Nintendo Entertainment System");

/// `name` made fit for a file as packs name their pictures: each of & * / : ` " < > ? \ |
/// becomes "_"; nothing else changes (letter case, spaces, brackets stay).
QString PackFileName(QStringView name);

/// The names a ROM's pictures may have in a pack, in the order tried, each once and none empty:
/// its own, the DAT's game name `game` (empty when the ROM was not identified) and the ROM file
/// name `romFileName` without its extension; then its game's, `parent` (the game at the head of
/// its DAT's parent/clone links; empty for none) and `game` cut before its first " ("
/// (CutGameName, as the versions of a game are grouped). Each is made fit for a file
/// (PackFileName).
QStringList PackNames(const QString& game, const QString& romFileName, const QString& parent = {});

/// PackNames for the ROM file `romFileName` as `identification` (null when it is not known yet)
/// names it: the game of an entry that verifies or names the ROM, and the group of one that
/// verifies it (Identification::group: the parent where the DAT links clones, else the cut name).
QStringList PackNamesOf(const Identification* identification, const QString& romFileName);

/// The system folders to look in: `system`, the one of the DAT that identified the ROM, alone;
/// for a ROM not identified (`system` empty) those of the loaded DATs `loaded`, or
/// DefaultPackSystem when none is loaded.
QStringList PackSystems(const QString& system, const QStringList& loaded);

/// What the picture box needs to find a ROM's pictures in the packs.
struct PackQuery {
    QStringList roots;   ///< pack roots, each with a final "/", in the order they are looked in
    QStringList systems; ///< see PackSystems
    QStringList names;   ///< see PackNames
};

/// The path of the picture of `kind` for `query`: the first of root / system / kind folder /
/// name + ".png" (roots outermost, then systems, then names) that is a regular file. A root or
/// system folder that is missing or cannot be read is skipped with one probe; no folder is ever
/// listed. Nothing when there is none.
std::optional<QString> FindPackPicture(host::FileSystem& files, const PackQuery& query,
                                       PackKind kind);

/// The most pixels a pack picture may have to be shown (2048 x 2048): packs hold pictures of
/// a few hundred pixels a side, and a larger one would hold the window while it is decoded.
inline constexpr qint64 MaxPackPicturePixels = qint64(2048) * 2048;
/// The largest pack picture file read, in bytes.
inline constexpr qint64 MaxPackPictureBytes = qint64(16) * 1024 * 1024;
/// How many bytes of a file PngSize needs.
inline constexpr qsizetype PngHeadSize = 24;

/// The width and height a PNG file says it has, from its first bytes `head` (the signature
/// and the IHDR chunk's start); nothing when `head` is not the start of a PNG or the size is 0.
std::optional<QSize> PngSize(QByteArrayView head);

/// The pack roots looked in beside the snapshot folder.
struct PackPlaces {
    QString userRoot;       ///< looked in first ($XDG_DATA_HOME/Vantro/thumbnails)
    QStringList otherRoots; ///< looked in after the snapshot folder, in order
};

/// Where packs are looked for: `userRoot` ($XDG_DATA_HOME/Vantro/thumbnails), the snapshot
/// folder `snapshotFolder` itself, then `otherRoots`; each given a final "/", empty ones and
/// repeats left out.
QStringList PackRoots(const QString& userRoot, const QString& snapshotFolder,
                      const QStringList& otherRoots);

} // namespace vantro
