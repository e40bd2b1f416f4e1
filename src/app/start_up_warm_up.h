#pragma once

#include <QThreadPool>

namespace vantro {

/// Queues on `worker` the reading of the system's font configuration (on Linux, fontconfig's
/// configuration files and font caches: several milliseconds). It needs no application object,
/// so it runs while the toolkit starts; the toolkit reads it once, at the first text it measures,
/// and then finds it read. Does nothing where the toolkit does not use fontconfig.
void PreloadFontConfiguration(QThreadPool& worker);

/// Does on the start-up's worker thread what the window's creation would otherwise wait for on
/// its own thread: loading the toolkit's image format plugins (the menu bar's own icons, then the
/// snapshots) and the font the windows are drawn in (the font database is read at the first use
/// of any font). Made right after the application object, it queues that work on `worker`, which
/// does it beside the window's creation. Plugin loading and the font database are thread-safe;
/// what is loaded serves every thread.
/// The destructor waits for the worker: it must end before the application object is destroyed,
/// or it could still use the font database while the toolkit takes it down.
class ToolkitWarmUp {
public:
    explicit ToolkitWarmUp(QThreadPool& worker);
    ~ToolkitWarmUp();
    ToolkitWarmUp(const ToolkitWarmUp&) = delete;
    ToolkitWarmUp& operator=(const ToolkitWarmUp&) = delete;

private:
    QThreadPool& m_worker;
};

} // namespace vantro
