#pragma once

#include "host/native_settings_store.h"

#include <QStringList>
#include <QThreadPool>

#include <future>
#include <memory>

class QWidget;

namespace vantro {

/// What the start-up does ahead of time, or beside the window's creation, so that the window is
/// painted sooner. Each measure was kept for a gain measured in paired starts with
/// `bench/run.sh --startup-only`; the README's Performance section ("What went", under the
/// first-paint target) gives each one's figure.
class StartUpSpeedUps {
public:
    /// Made before the application object. The start-up's one worker thread, on a second
    /// processor, opens the settings store at `storeFile` (reading the file and parsing
    /// `sections`: 2.8 ms sooner) and then reads the system's font configuration (on Linux,
    /// fontconfig's files and caches, which need no application object: 3.4 ms sooner).
    StartUpSpeedUps(const QString& storeFile, const QStringList& sections);
    /// Waits for the worker.
    ~StartUpSpeedUps();
    StartUpSpeedUps(const StartUpSpeedUps&) = delete;
    StartUpSpeedUps& operator=(const StartUpSpeedUps&) = delete;

    /// Right after the application object is made: the worker loads the toolkit's image format
    /// plugins and the font database while the window is made, which the window's creation would
    /// otherwise wait for on its own thread. Both are thread-safe, and what is loaded serves
    /// every thread. The returned guard waits for the worker when it goes: it must go before the
    /// application object, which the worker's work uses.
    class ToolkitWarmUp {
    public:
        explicit ToolkitWarmUp(QThreadPool& worker);
        ~ToolkitWarmUp() { m_worker.waitForDone(); }
        ToolkitWarmUp(const ToolkitWarmUp&) = delete;
        ToolkitWarmUp& operator=(const ToolkitWarmUp&) = delete;

    private:
        QThreadPool& m_worker;
    };
    [[nodiscard]] ToolkitWarmUp warmUpToolkit() { return ToolkitWarmUp(m_worker); }

    /// The settings store opened on the worker; waits for it.
    std::unique_ptr<host::NativeSettingsStore> takeStore() { return m_store.get(); }

    /// Shows `window` with its icon sent to the window system once (2.0 ms sooner): Qt 6.4 sends
    /// a new window's icon twice, once as the application's and again as the window's own, when
    /// the application has one. Shown while the application has none, the window sends its own
    /// (the same pictures) once, before it is mapped.
    static void showWithIconSentOnce(QWidget& window);

private:
    QThreadPool m_worker;
    std::future<std::unique_ptr<host::NativeSettingsStore>> m_store;
};

} // namespace vantro
