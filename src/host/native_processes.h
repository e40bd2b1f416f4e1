#pragma once

#include "host/processes.h"

namespace vantro::host {

/// Starts programs through the operating system, detached and without a shell; on Linux the
/// arguments reach the program as the exact bytes of their names (in the toolkit-only form,
/// VANTRO_QT_ONLY_HOST, as UTF-8 text).
class NativeProcesses final : public Processes {
public:
    std::optional<QString> startDetached(const QString& program, const QStringList& arguments,
                                         const QString& workingFolder) override;
    void endAtOnce() override;
};

} // namespace vantro::host
