#pragma once

#include "host/file_system.h"
#include "identify/dat_index.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace vantro {

/// The files taken for DATs in a DAT folder.
inline const QString DatFilePattern = QStringLiteral("*.dat;*.xml");

/// Reads the DATs (files matching DatFilePattern) in each of `folders` through `files`, folder
/// by folder in the order given and file by file in name order, and indexes their ROMs. A
/// folder that does not exist is skipped in silence. A folder or file that cannot be read, and
/// a DAT that cannot be read whole (including a file in neither form), is skipped with one
/// line to `warn`, e.g. "Skipped the DAT /dats/nes.dat, line 12: <why>". A DAT whose ROMs were
/// read but for some left out (DatContents::skipped) counts, with one line to `warn`, e.g.
/// "Skipped 2 ROMs of the DAT /dats/nes.dat, the first at line 12: <why>". A link named as a DAT
/// that leads nowhere or loops is skipped with "Skipped the DAT /dats/gone.dat: a link that
/// leads nowhere or loops". When `stop` is given
/// and becomes true, no further DAT is read and what was indexed so far is given.
DatIndex LoadDats(host::FileSystem& files, const QStringList& folders,
                  const std::function<void(const QString& warning)>& warn,
                  const std::atomic<bool>* stop = nullptr);

} // namespace vantro
