#pragma once

// A folder watch that tells of a change only when the test says so.

#include "host/folder_watch.h"

namespace vantro::testing {

class FakeFolderWatch final : public host::FolderWatch {
public:
    QString folder; ///< the folder watched now; empty: none

    void watch(const QString& watched) override { folder = watched; }
    /// Tells of a change, as the system would.
    void fire() { emit changed(); }
    /// Tells that a file of the folder was written and closed.
    void fireWritten() { emit filesWritten(); }
};

} // namespace vantro::testing
