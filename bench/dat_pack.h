#pragma once

// A made-up DAT pack of the shape of a real one (92 systems, about 110,000 ROM entries in about
// 28 MB), for the benchmarks that load DATs: mostly the ClrMamePro form, a few in XML.

#include <QString>

namespace vantro::bench {

/// How large a made-up DAT pack is. The defaults are the real pack's shape.
struct DatPackShape {
    /// The number of DAT files.
    int files = 92;
    /// The number of ROM entries over all files; a few games hold two ROMs.
    int entries = 110'000;
    /// How many of the files are in the XML form (the last ones); the rest are ClrMamePro.
    int xmlFiles = 3;
    /// Whether games link to parents as parent/clone DATs do: about two games in five name the
    /// game written before them as their `cloneof`.
    bool clones = false;
};

/// Writes the DAT files of a made-up pack of `shape` into `folder` (created with its parents).
/// The files differ in size as a real pack's do (a few large systems, many small ones); games
/// have realistic names with regions and revisions, and every ROM has a name, size, CRC32, MD5
/// and SHA-1 (made-up, distinct). The same shape always gives the same bytes. Gives the number of
/// bytes written; exits the program with a message when it cannot write.
qint64 WriteDatPack(const QString& folder, const DatPackShape& shape = {});

} // namespace vantro::bench
