/*
 * Polls a shown window every 10 ms until its frame is known, then runs the callback given to start
 * once. The callback is swapped out before it runs, so a later poll cannot run it a second time.
 */
#include "app/frame_watch.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace vantro {

namespace {

bool isPlatform(const char16_t* name) {
    return QGuiApplication::platformName().startsWith(QString::fromUtf16(name));
}

} // namespace

FrameWatch::FrameWatch(QWidget& window, int deadlineMs)
    : QObject(&window), m_window(window), m_deadlineMs(deadlineMs) {
    m_poll.setInterval(10);
    connect(&m_poll, &QTimer::timeout, this, &FrameWatch::check);
}

bool FrameWatch::platformReportsPosition() {
    return !isPlatform(u"wayland");
}

void FrameWatch::start(std::function<void()> known) {
    m_known = std::move(known);
    m_since.start();
    // Checked from the event loop, after the show has been handed to the platform.
    m_poll.start();
}

void FrameWatch::check() {
    const QWindow* handle = m_window.windowHandle();
    const bool framed = handle != nullptr && !handle->frameMargins().isNull();
    // The frame counts as known when the margins are nonzero, at once on platforms whose name
    // starts with offscreen or wayland, or once the deadline has passed since start.
    const bool noFrameToWaitFor = isPlatform(u"offscreen") || isPlatform(u"wayland");
    if (!framed && !noFrameToWaitFor && !m_since.hasExpired(m_deadlineMs))
        return;
    m_poll.stop();
    if (auto known = std::exchange(m_known, nullptr))
        known();
}

} // namespace vantro
